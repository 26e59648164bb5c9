#pragma once

// Running applications for tests: the bundle paths it is given. Installs itself as
// RunningApplications::instance() for its lifetime; thread-safe.

#include "platform/RunningApplications.h"

#include <QMutex>

class FakeRunningApplications : public RunningApplications
{
public:
    FakeRunningApplications();
    ~FakeRunningApplications() override;

    void setBundlePaths(const QStringList &paths);
    QStringList bundlePaths() override;

private:
    mutable QMutex m_mutex;
    QStringList m_paths;
};
