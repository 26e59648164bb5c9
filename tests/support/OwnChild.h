#pragma once

// A test's child process, addressed by its pid only while it runs: once it has ended, QProcess gives 0, and a signal
// or a limit sent to 0 would reach the test itself or its whole process group (the other tests run beside it).

#include <QProcess>

class OwnChild
{
public:
    // The running child's pid; 0 once it has ended or before it started.
    static qint64 pid(const QProcess &process);
    // Sends signalNumber to the running child alone; false, sending nothing, when it does not run.
    static bool signal(const QProcess &process, int signalNumber);
};
