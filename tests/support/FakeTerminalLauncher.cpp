/*
 * Becomes the terminal launcher while it lives. openTerminal records each folder under the mutex
 * and returns the flag from setSucceeds. The destructor calls PoolJobs::waitForAll before
 * uninstalling.
 */
#include "FakeTerminalLauncher.h"

#include "PoolJobs.h"

FakeTerminalLauncher::FakeTerminalLauncher()
{
    TerminalLauncher::setInstance(this);
}

FakeTerminalLauncher::~FakeTerminalLauncher()
{
    PoolJobs::waitForAll();
    TerminalLauncher::setInstance(nullptr);
}

void FakeTerminalLauncher::setSucceeds(bool succeeds)
{
    QMutexLocker locker(&m_mutex);
    m_succeeds = succeeds;
}

QStringList FakeTerminalLauncher::openedFolders() const
{
    QMutexLocker locker(&m_mutex);
    return m_openedFolders;
}

bool FakeTerminalLauncher::openTerminal(const QString &folder)
{
    QMutexLocker locker(&m_mutex);
    m_openedFolders.append(folder);
    return m_succeeds;
}
