#pragma once

// One of the small programs of tests/helpers running in an environment of the test's, read as it says its lines. Its
// input closes when this goes, which ends a helper that stays until then, and it is waited for (killed after 30 s).
// Test's thread.

#include <QProcess>
#include <QString>
#include <QStringList>

class HelperSession
{
public:
    HelperSession(const QString &name, const QStringList &arguments, const QProcessEnvironment &environment);
    ~HelperSession();
    HelperSession(const HelperSession &) = delete;
    HelperSession &operator=(const HelperSession &) = delete;

    // Runs the event loop until the helper has said line, or has ended, or timeoutMs have gone; true when it said it.
    bool waitForLine(const QString &line, int timeoutMs);
    // What it said so far, a line each.
    QStringList lines() const { return m_said.split(u'\n', Qt::SkipEmptyParts); }
    // What it said and what it wrote on its error output, for a failure's message.
    QString transcript();

private:
    QProcess m_process;
    QString m_said;
};
