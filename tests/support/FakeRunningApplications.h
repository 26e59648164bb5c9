#pragma once

// Running processes for tests: the ones it is given. Installs itself as RunningApplications::instance()
// for its lifetime; thread-safe.

#include "platform/RunningApplications.h"

#include <QList>
#include <QMutex>

class FakeRunningApplications : public RunningApplications
{
public:
    struct Process {
        QString executable;
        QString flatpakId; // empty outside a Flatpak sandbox
    };

    FakeRunningApplications();
    ~FakeRunningApplications() override;

    // One process started from each path.
    void setBundlePaths(const QStringList &paths);
    void setProcesses(const QList<Process> &processes);
    QStringList executables() override;
    QStringList flatpakIds() override;

private:
    mutable QMutex m_mutex;
    QList<Process> m_processes;
};
