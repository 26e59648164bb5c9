#pragma once

// Turns SIGTERM, SIGINT and SIGHUP (a closed terminal; a logout sends SIGTERM, then SIGHUP) into a signal on
// the GUI thread, where the quit can let a run end its item in progress first. The handler only writes one byte into a
// pipe; a socket notifier reads it on the thread that installed it. One instance for the process, living on the GUI
// thread.

#include "platform/Pipe.h"

#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    static TerminationSignals &instance();

    // A write past the file size limit (RLIMIT_FSIZE) then fails with EFBIG, which its writer reports, instead of
    // SIGXFSZ ending the process with nothing recorded. Programs the process starts get the default back. Call at
    // start-up, before anything is written.
    static void ignoreFileSizeLimitSignal();

    // Installs the handlers once; later calls change nothing. False when the pipe cannot be made (the
    // default handling then stays).
    bool install();
    bool isInstalled() const { return m_notifier != nullptr; }

Q_SIGNALS:
    // SIGTERM, SIGINT or SIGHUP arrived; a repeat arrives again.
    void received(int signalNumber);

private:
    TerminationSignals() = default;
    void readPending();

    // Kept open for the life of the process: a handler may write to it until the end.
    Pipe m_pipe;
    QSocketNotifier *m_notifier = nullptr;
};
