#pragma once

// Running processes for tests: the ones it is given. Installs itself as RunningApplications::instance()
// for its lifetime; thread-safe.

#include "platform/RunningApplications.h"

#include <QMutex>

class FakeRunningApplications : public RunningApplications
{
public:
    FakeRunningApplications();
    ~FakeRunningApplications() override;

    // One process started from each path.
    void setBundlePaths(const QStringList &paths);
    void setProcesses(const QList<Process> &processes);
    QList<Process> processes() override;

private:
    mutable QMutex m_mutex;
    QList<Process> m_processes;
};
