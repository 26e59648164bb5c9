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
    QMutexLocker locker(&m_mutex);
    m_paths = paths;
}

QStringList FakeRunningApplications::bundlePaths()
{
    QMutexLocker locker(&m_mutex);
    return m_paths;
}
