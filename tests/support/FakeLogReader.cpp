/*
 * Installs itself for its lifetime and answers reads, which may come from pool threads, under one
 * mutex, so tests can change the result or read the hours while reads run. The constructor marks
 * the default result as launched.
 */
#include "FakeLogReader.h"

#include "PoolJobs.h"

FakeLogReader::FakeLogReader()
{
    m_result.launched = true;
    LogReader::setInstance(this);
}

FakeLogReader::~FakeLogReader()
{
    // Waiting for pool jobs first keeps any read in flight from reaching a reader that is gone.
    PoolJobs::waitForAll();
    LogReader::setInstance(nullptr);
}

void FakeLogReader::setResult(const LogReadResult &result)
{
    QMutexLocker locker(&m_mutex);
    m_result = result;
}

QList<int> FakeLogReader::requestedHours() const
{
    QMutexLocker locker(&m_mutex);
    return m_requestedHours;
}

LogReadResult FakeLogReader::readRecent(int hours)
{
    QMutexLocker locker(&m_mutex);
    m_requestedHours.append(hours);
    return m_result;
}
