#pragma once

// Runs system tools as child processes: an explicit executable, separate arguments, never a shell.
// run() blocks its calling thread (a worker) until the output has been read to its end and the child
// has exited. Processes started with a tag are listed in ProcessRegistry while they run.

#include <QByteArray>
#include <QString>
#include <QStringList>

struct ProcessTag {
    // Empty: the process is not registered and cannot be terminated by context.
    QString context;
    // A per-job token from ProcessRegistry::newJobToken(); 0 for none.
    quint64 job = 0;
    // Bytes of standard error kept in ProcessResult::errorOutput (the rest is read and dropped);
    // 0 sends standard error to the null device.
    qsizetype errorOutputLimit = 0;
};

struct ProcessResult {
    bool started = false; // false: the program could not be launched (error says why) or its job was cancelled
    bool crashed = false; // ended by a signal, e.g. terminated
    int exitCode = -1;
    QByteArray output; // everything the child wrote to its standard output
    QByteArray errorOutput; // the start of its standard error, when the tag asked for it
    int launchError = 0; // errno of a launch that failed
    QString error;

    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

class ProcessRunner
{
public:
    virtual ~ProcessRunner() = default;

    // Standard input and standard error are the null device (unless the tag keeps standard error); the
    // environment and working folder are inherited. A child whose end cannot be learnt is a failure.
    virtual ProcessResult run(const QString &program, const QStringList &arguments, const ProcessTag &tag = {}) = 0;

    // Starts a program that outlives this one; an empty workingDirectory keeps the current one.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory = {}) = 0;

    // Puts SIGCHLD back to its default handling: a parent that started the program with it ignored
    // would make the system reap every child before its exit status could be read. Call at start-up.
    static void restoreChildSignal();

    static ProcessRunner &instance();
    // For tests; nullptr restores the system runner.
    static void setInstance(ProcessRunner *replacement);
};
