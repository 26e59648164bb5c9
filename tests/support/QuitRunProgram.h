#pragma once

// One run of the whole program as tests/helpers/quit-run.cpp starts it, read line by line, told lines on its input,
// and ended from outside (a signal) when the test asks. Killed when it goes, should it still run.

#include <QByteArray>
#include <QByteArrayList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>

class QuitRunProgram
{
public:
    // what: "organize" or "idle"; stepMs: how long each item of a run takes at least.
    QuitRunProgram(const QProcessEnvironment &environment, const QString &what, int stepMs);
    ~QuitRunProgram();
    QuitRunProgram(const QuitRunProgram &) = delete;
    QuitRunProgram &operator=(const QuitRunProgram &) = delete;

    bool waitForLine(const QByteArray &line, int timeoutMs);
    // The first line said that starts with prefix and was not taken before, waiting for it; empty when none came.
    QByteArray waitForLineStarting(const QByteArray &prefix, int timeoutMs);
    bool hasSaid(const QByteArray &line);
    // A command on its input (see the helper).
    void tell(const QByteArray &line);
    // Only while it runs: false, sending nothing, once it has ended.
    bool signal(int signalNumber);
    bool waitForEnd(int timeoutMs);
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }
    // 0 once it has ended.
    qint64 processId() const;
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }

private:
    void readLines();

    QProcess m_process;
    QByteArrayList m_lines;
    QSet<qsizetype> m_taken;
};
