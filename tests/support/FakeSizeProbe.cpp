/*
 * Wraps probe() in the std::function that DiskService uses as its size probe while this object
 * lives. The destructor calls PoolJobs::waitForAll before removing it. Each probe records its call
 * under the mutex, then answers from the handler, the size table or a blocking sleep.
 */
#include "FakeSizeProbe.h"

#include "PoolJobs.h"

FakeSizeProbe::FakeSizeProbe()
    : m_function([this](const QString &path, DiskService::ProbeContext context, quint64 job) {
        return probe(path, context, job);
    })
{
    DiskService::setSizeProbe(&m_function);
}

FakeSizeProbe::~FakeSizeProbe()
{
    PoolJobs::waitForAll();
    DiskService::setSizeProbe(nullptr);
}

void FakeSizeProbe::setSize(const QString &path, qint64 size)
{
    QMutexLocker locker(&m_mutex);
    m_sizes.insert(path, size);
}

void FakeSizeProbe::setHandler(Handler handler)
{
    QMutexLocker locker(&m_mutex);
    m_handler = std::move(handler);
}

void FakeSizeProbe::setBlocking(const QString &path, bool blocking)
{
    QMutexLocker locker(&m_mutex);
    if (blocking)
        m_blocking.insert(path);
    else
        m_blocking.remove(path);
}

QList<FakeSizeProbe::Call> FakeSizeProbe::calls() const
{
    QMutexLocker locker(&m_mutex);
    return m_calls;
}

QStringList FakeSizeProbe::probedPaths() const
{
    QStringList paths;
    for (const Call &call : calls())
        paths.append(call.path);
    return paths;
}

int FakeSizeProbe::probesOf(const QString &path) const
{
    return int(probedPaths().count(path));
}

void FakeSizeProbe::clearCalls()
{
    QMutexLocker locker(&m_mutex);
    m_calls.clear();
}

qint64 FakeSizeProbe::probe(const QString &path, DiskService::ProbeContext context, quint64 job)
{
    qint64 size = 0;
    bool blocking = false;
    Handler handler;
    {
        QMutexLocker locker(&m_mutex);
        m_calls.append({path, context, job});
        size = m_sizes.value(path, 0);
        blocking = m_blocking.contains(path);
        handler = m_handler;
    }
    // The handler wins over both the table and the blocking set.
    if (handler)
        return handler(path);
    if (!blocking)
        return size;
    // Runs a real 30-second sleep tagged with the probe's context name and job, so stopping that
    // job ends this process. The table size comes back only if the sleep succeeded.
    const ProcessResult result = m_runner.run(QStringLiteral("/bin/sleep"), {QStringLiteral("30")},
                                              ProcessTag{DiskService::probeContextName(context), job});
    return result.succeeded() ? size : 0;
}
