#pragma once

// Stands in for the size walk of whole items in every DiskService while it lives: sizes come from a table (0 for paths
// not in it) or from a handler, and every call is recorded. Probes of a "blocking" path run a real, long `sleep` under
// the probe's own context and job instead, so stopping them goes through the real process registry. Thread-safe; a
// handler may block (it runs outside the lock).

#include "foundation/DiskService.h"
#include "platform/LinuxProcessRunner.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

#include <functional>

class FakeSizeProbe
{
public:
    struct Call {
        QString path;
        DiskService::ProbeContext context;
        quint64 job;
    };

    FakeSizeProbe();
    ~FakeSizeProbe();
    FakeSizeProbe(const FakeSizeProbe &) = delete;
    FakeSizeProbe &operator=(const FakeSizeProbe &) = delete;

    using Handler = std::function<qint64(const QString &path)>;

    void setSize(const QString &path, qint64 size);
    // Answers every probe in place of the table.
    void setHandler(Handler handler);
    // A blocking probe gives 0 when it is stopped, else its table size after 30 seconds.
    void setBlocking(const QString &path, bool blocking = true);

    QList<Call> calls() const;
    QStringList probedPaths() const;
    int probesOf(const QString &path) const;
    void clearCalls();

private:
    qint64 probe(const QString &path, DiskService::ProbeContext context, quint64 job);

    mutable QMutex m_mutex;
    QHash<QString, qint64> m_sizes;
    QSet<QString> m_blocking;
    Handler m_handler;
    QList<Call> m_calls;
    LinuxProcessRunner m_runner;
    DiskService::SizeProbe m_function;
};
