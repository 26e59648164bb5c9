#pragma once

// The File Browser's back and forward list: the folders visited in order and the place in it. A visit
// after going back drops the folders ahead; visiting the folder already last adds nothing.

#include <QString>
#include <QStringList>

#include <optional>

class BrowserHistory
{
public:
    QStringList paths() const { return m_paths; }
    int index() const { return m_index; }
    bool canGoBack() const { return m_index >= 1; }
    bool canGoForward() const { return m_index < m_paths.size() - 1; }

    void visit(const QString &path);
    // The folder one step back or forward; nothing at either end.
    std::optional<QString> back();
    std::optional<QString> forward();

private:
    QStringList m_paths;
    int m_index = -1;
};
