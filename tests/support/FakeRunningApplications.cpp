/*
 * Becomes the running-applications source while it lives and answers from a process list that
 * setProcesses replaces under the mutex. setBundlePaths makes one process per path with no Flatpak
 * id.
 */
#include "FakeRunningApplications.h"

#include "PoolJobs.h"

FakeRunningApplications::FakeRunningApplications()
{
    RunningApplications::setInstance(this);
}

FakeRunningApplications::~FakeRunningApplications()
{
    PoolJobs::waitForAll();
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

QStringList FakeRunningApplications::executables()
{
    QMutexLocker locker(&m_mutex);
    QStringList found;
    for (const Process &process : std::as_const(m_processes)) {
        // Empty executables are skipped, so a process given only a Flatpak id adds nothing here.
        if (!process.executable.isEmpty())
            found.append(process.executable);
    }
    return found;
}

QStringList FakeRunningApplications::flatpakIds()
{
    QMutexLocker locker(&m_mutex);
    QStringList found;
    for (const Process &process : std::as_const(m_processes)) {
        // Each id is kept once, in first-seen order, while executables keep duplicates.
        if (!process.flatpakId.isEmpty() && !found.contains(process.flatpakId))
            found.append(process.flatpakId);
    }
    return found;
}
