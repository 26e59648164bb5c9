#pragma once

// Turns SIGTERM, SIGINT and SIGHUP (a closed terminal; a logout sends SIGTERM, then SIGHUP) into a signal on
// the GUI thread, where the quit can let a run end its item in progress first. The handler only writes one byte into a
// pipe; a thread of its own reads it and hands it to the GUI thread. A GUI thread that does not take it (it waits in
// a call that a signal does not cut short, or has no event loop yet) cannot hold the end back: once a signal waited
// GraceMs, or another one comes after it waited SecondSignalMs, that thread ends the process itself, as an exit()
// from any thread does (ProcessExit). One instance for the process, living on the GUI thread.

#include "platform/Pipe.h"

#include <QObject>

class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // How long a signal may wait for the GUI thread before the process ends without it.
    static constexpr int GraceMs = 5000;
    // A repeat of a signal the GUI thread has not taken after this long ends the process at once. Signals that come
    // together (a logout's SIGTERM and SIGHUP) are no repeat.
    static constexpr int SecondSignalMs = 500;

    static TerminationSignals &instance();

    // A write past the file size limit (RLIMIT_FSIZE) then fails with EFBIG, which its writer reports, instead of
    // SIGXFSZ ending the process with nothing recorded. Programs the process starts get the default back. Call at
    // start-up, before anything is written.
    static void ignoreFileSizeLimitSignal();

    // Installs the handlers once; later calls change nothing. False when the pipe or the thread cannot be made (the
    // default handling then stays).
    bool install();
    bool isInstalled() const { return m_installed; }

Q_SIGNALS:
    // SIGTERM, SIGINT or SIGHUP arrived; a repeat arrives again.
    void received(int signalNumber);

private:
    TerminationSignals() = default;
    void watch();
    void hand(int signalNumber);

    // Kept open for the life of the process: a handler may write to it until the end.
    Pipe m_pipe;
    bool m_installed = false;
};
