/*
 * Keeps a process-wide table, under one mutex, of child process ids and in-process stop flags,
 * each tagged with a context string and a job token, so a caller can end just the ones of one
 * context, one job, or all. Workers add entries with registerProcessLocked (while holding lock())
 * or registerStop, and remove them with unregisterProcess or unregisterStop. The three terminate
 * calls all go through terminateLocked, where a null filter means any value. Terminating a nonzero
 * job also records it as cancelled, so later registrations for that job are refused.
 */
#include "ProcessRegistry.h"

#include <atomic>
#include <csignal>
#include <sys/types.h>

ProcessRegistry &ProcessRegistry::instance()
{
    static ProcessRegistry registry;
    return registry;
}

quint64 ProcessRegistry::newJobToken()
{
    // Counting starts at 1 so that 0 stays free to mean no job; fetch_add gives concurrent callers
    // distinct tokens.
    static std::atomic<quint64> next{1};
    return next.fetch_add(1);
}

int ProcessRegistry::terminate(const QString &context)
{
    QMutexLocker locker(&m_mutex);
    return terminateLocked(&context, nullptr);
}

int ProcessRegistry::terminate(const QString &context, quint64 job)
{
    QMutexLocker locker(&m_mutex);
    // Job 0 is never recorded, since 0 tags untracked work; a nonzero job is recorded before
    // signalling, so anything of that job that registers later is refused.
    if (job != 0)
        m_cancelledJobs.insert(job);
    // For job 0 no job filter is passed, so terminate(context, 0) ends every entry of the context,
    // whatever its job.
    return terminateLocked(&context, job != 0 ? &job : nullptr);
}

int ProcessRegistry::terminateAll()
{
    QMutexLocker locker(&m_mutex);
    return terminateLocked(nullptr, nullptr);
}

int ProcessRegistry::runningCount(const QString &context) const
{
    QMutexLocker locker(&m_mutex);
    // An empty context counts every process, not those with an empty context; stop flags are never
    // counted.
    if (context.isEmpty())
        return int(m_entries.size());
    int count = 0;
    for (const Entry &entry : m_entries)
        count += entry.context == context ? 1 : 0;
    return count;
}

bool ProcessRegistry::isCancelledLocked(quint64 job) const
{
    return job != 0 && m_cancelledJobs.contains(job);
}

void ProcessRegistry::registerProcessLocked(qint64 pid, const QString &context, quint64 job)
{
    // The caller holds m_mutex, taken through lock().
    m_entries.push_back({pid, context, job});
}

void ProcessRegistry::unregisterProcess(qint64 pid)
{
    QMutexLocker locker(&m_mutex);
    // Removes every entry with this pid.
    std::erase_if(m_entries, [pid](const Entry &entry) { return entry.pid == pid; });
}

bool ProcessRegistry::registerStop(std::atomic<bool> *stop, const QString &context, quint64 job)
{
    QMutexLocker locker(&m_mutex);
    // The check and the push share the lock with terminate, so a terminate either finds this entry
    // or has already marked its job cancelled.
    if (isCancelledLocked(job)) {
        stop->store(true);
        return false;
    }
    m_stops.push_back({stop, context, job});
    return true;
}

void ProcessRegistry::unregisterStop(std::atomic<bool> *stop)
{
    QMutexLocker locker(&m_mutex);
    std::erase_if(m_stops, [stop](const StopEntry &entry) { return entry.stop == stop; });
}

// The result adds matching processes signalled and matching flags set: terminateAll passes two
// nulls and reaches every entry, terminate(context) filters by context only.
int ProcessRegistry::terminateLocked(const QString *context, const quint64 *job)
{
    // Entries leave the table before their child is reaped, so every pid here is still ours.
    int count = 0;
    for (const Entry &entry : m_entries) {
        if (context && entry.context != *context)
            continue;
        if (job && entry.job != *job)
            continue;
        // Each child leads its own process group: a pipeline under /bin/sh stops as a whole.
        ::kill(-pid_t(entry.pid), SIGTERM);
        ++count;
    }
    for (const StopEntry &entry : m_stops) {
        if ((context && entry.context != *context) || (job && entry.job != *job))
            continue;
        // The entry stays in the table after its flag is set, until unregisterStop removes it.
        entry.stop->store(true);
        ++count;
    }
    return count;
}
