#pragma once

// The table of running child processes and in-process walks, keyed by context and job token, so a stop button can end
// exactly its own probes. Thread-safe: workers register, any thread may terminate.

#include <QMutex>
#include <QSet>
#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class ProcessRegistry
{
public:
    static ProcessRegistry &instance();

    // A fresh token, never 0, for one job's processes.
    static quint64 newJobToken();

    // Each returns how many running processes were signalled and walks were stopped. Terminating a job also cancels it:
    // a process or walk of that job that has not started yet never starts.
    int terminate(const QString &context);
    int terminate(const QString &context, quint64 job);
    int terminateAll();

    // Running processes only.
    int runningCount(const QString &context = {}) const;

    // An in-process walk, ended by setting its stop flag. registerStop sets the flag at once, and gives false, when the
    // job was cancelled already. The flag must stay alive until unregisterStop.
    bool registerStop(std::atomic<bool> *stop, const QString &context, quint64 job);
    void unregisterStop(std::atomic<bool> *stop);

    // Keeps a walk's stop flag registered while it lives.
    class StopRegistration
    {
    public:
        StopRegistration(std::atomic<bool> *stop, const QString &context, quint64 job)
            : m_stop(stop)
        {
            instance().registerStop(stop, context, job);
        }
        ~StopRegistration() { instance().unregisterStop(m_stop); }
        StopRegistration(const StopRegistration &) = delete;
        StopRegistration &operator=(const StopRegistration &) = delete;

    private:
        std::atomic<bool> *m_stop;
    };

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

    struct StopEntry {
        std::atomic<bool> *stop;
        QString context;
        quint64 job;
    };

    int terminateLocked(const QString *context, const quint64 *job);

    mutable QMutex m_mutex;
    std::vector<Entry> m_entries;
    std::vector<StopEntry> m_stops;
    QSet<quint64> m_cancelledJobs;
};
