#pragma once

// Stands in for `du` in every DiskService while it lives: sizes come from a table (0 for paths not in
// it), and every call is recorded. Probes of a "blocking" path run a real, long `sleep` under the probe's
// own context and job instead, so stopping them goes through the real process registry. Thread-safe.

#include "foundation/DiskService.h"
#include "platform/LinuxProcessRunner.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QSet>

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

    void setSize(const QString &path, qint64 size);
    // A blocking probe gives 0 when it is stopped, else its table size after 30 seconds.
    void setBlocking(const QString &path, bool blocking = true);

    QList<Call> calls() const;
    QStringList probedPaths() const;
    void clearCalls();

private:
    qint64 probe(const QString &path, DiskService::ProbeContext context, quint64 job);

    mutable QMutex m_mutex;
    QHash<QString, qint64> m_sizes;
    QSet<QString> m_blocking;
    QList<Call> m_calls;
    LinuxProcessRunner m_runner;
    DiskService::SizeProbe m_function;
};
