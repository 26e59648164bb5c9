/*
 * Sends signals only to a running child's own pid; an ended or unstarted process gives 0, and then
 * nothing is sent.
 */
#include "OwnChild.h"

#include <csignal>

qint64 OwnChild::pid(const QProcess &process)
{
    const qint64 id = process.processId();
    return process.state() == QProcess::Running && id > 0 ? id : 0;
}

bool OwnChild::signal(const QProcess &process, int signalNumber)
{
    const qint64 id = pid(process);
    return id > 0 && ::kill(pid_t(id), signalNumber) == 0;
}
