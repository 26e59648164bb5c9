#include "FakeRunningApplications.h"

FakeRunningApplications::FakeRunningApplications()
{
    RunningApplications::setInstance(this);
}

FakeRunningApplications::~FakeRunningApplications()
{
    RunningApplications::setInstance(nullptr);
}

void FakeRunningApplications::setBundlePaths(const QStringList &paths)
{
    QList<Process> processes;
    for (const QString &path : paths)
        processes.append({path, QString()});
    setProcesses(processes);
}

void FakeRunningApplications::setProcesses(const QList<Process> &processes)
{
    QMutexLocker locker(&m_mutex);
    m_processes = processes;
}

QList<RunningApplications::Process> FakeRunningApplications::processes()
{
    QMutexLocker locker(&m_mutex);
    return m_processes;
}
