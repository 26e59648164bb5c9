#pragma once

// A terminal launcher for tests: records the folders asked for and starts nothing.

#include "platform/TerminalLauncher.h"

#include <QMutex>
#include <QStringList>

class FakeTerminalLauncher : public TerminalLauncher
{
public:
    // Installs itself as TerminalLauncher::instance() for its lifetime.
    FakeTerminalLauncher();
    ~FakeTerminalLauncher() override;

    // What openTerminal() answers; true by default.
    void setSucceeds(bool succeeds);
    QStringList openedFolders() const;

    bool openTerminal(const QString &folder) override;

private:
    mutable QMutex m_mutex;
    bool m_succeeds = true;
    QStringList m_openedFolders;
};
