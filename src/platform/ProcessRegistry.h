#pragma once

// The table of running child processes, keyed by context and job token, so a stop button can
// terminate exactly its own processes. Thread-safe: workers register, any thread may terminate.

#include <QMutex>
#include <QSet>
#include <QString>

#include <cstdint>
#include <vector>

class ProcessRegistry
{
public:
    static ProcessRegistry &instance();

    // A fresh token, never 0, for one job's processes.
    static quint64 newJobToken();

    // Each returns how many running processes were signalled. Terminating a job also cancels it:
    // a process of that job that has not started yet never starts.
    int terminate(const QString &context);
    int terminate(const QString &context, quint64 job);
    int terminateAll();

    int runningCount(const QString &context = {}) const;

    // Used by the process runner. registerProcess fails (returns false) for a cancelled job; the caller
    // holds lock() across launching and registering so a terminate cannot slip in between.
    QMutex &lock() { return m_mutex; }
    bool isCancelledLocked(quint64 job) const;
    void registerProcessLocked(qint64 pid, const QString &context, quint64 job);
    void unregisterProcess(qint64 pid);

private:
    struct Entry {
        qint64 pid;
        QString context;
        quint64 job;
    };

    int terminateLocked(const QString *context, const quint64 *job);

    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    QSet<quint64> m_cancelledJobs;
};
