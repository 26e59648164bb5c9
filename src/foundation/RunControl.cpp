/*
 * Holds the one step hook that all RunControl objects share, behind a mutex.
 */
#include "RunControl.h"

#include <QMutex>

namespace {

QMutex hookLock;
std::function<void()> &stepHook()
{
    static std::function<void()> hook;
    return hook;
}

} // namespace

std::atomic<bool> RunControl::s_hasStepHook{false};

void RunControl::setStepHook(std::function<void()> hook)
{
    const QMutexLocker locker(&hookLock);
    s_hasStepHook.store(bool(hook));
    stepHook() = std::move(hook);
}

void RunControl::runStepHook()
{
    std::function<void()> hook;
    {
        const QMutexLocker locker(&hookLock);
        // The hook is copied under the lock and called outside it, so a hook that blocks never
        // holds up setStepHook.
        hook = stepHook();
    }
    if (hook)
        hook();
}
