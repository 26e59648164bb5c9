#include "JobPools.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Linux keeps a nice value per thread: this one alone goes down. Raising it back needs a privilege, so only threads
// that do nothing else are lowered.
void lowerThisThread()
{
    const auto thread = id_t(::gettid());
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && nice < JobPools::BackgroundNice)
        ::setpriority(PRIO_PROCESS, thread, JobPools::BackgroundNice);
}

std::function<void()> lowered(std::function<void()> work)
{
    return [work = std::move(work)] {
        lowerThisThread();
        work();
    };
}

// Its idle threads end after half a minute.
QThreadPool *newWorkerPool(const QString &name, int maxThreads)
{
    auto *created = new QThreadPool;
    created->setObjectName(name);
    created->setMaxThreadCount(maxThreads);
    created->setExpiryTimeout(30000);
    return created;
}

} // namespace

QThreadPool &JobPools::blocking()
{
    static QThreadPool *pool = newWorkerPool(QStringLiteral("blocking-jobs"), BlockingMaxThreads);
    return *pool;
}

QThreadPool &JobPools::utility()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setObjectName(QStringLiteral("utility-jobs"));
        created->setMaxThreadCount(UtilityMaxThreads);
        created->setThreadPriority(QThread::LowPriority);
        return created;
    }();
    return *pool;
}

QThreadPool &JobPools::background()
{
    static QThreadPool *pool = newWorkerPool(QStringLiteral("background-walks"), BackgroundMaxThreads);
    return *pool;
}

void JobPools::startInBackground(std::function<void()> work)
{
    background().start(lowered(std::move(work)));
}

bool JobPools::tryStart(Pool pool, std::function<void()> work)
{
    if (pool == Pool::Background)
        return background().tryStart(lowered(std::move(work)));
    return blocking().tryStart(std::move(work));
}

int JobPools::currentThreadNice()
{
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
    return errno == 0 ? nice : 0;
}

bool JobPools::waitForDone(int msecs)
{
    const QDeadlineTimer deadline = msecs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(msecs);
    // A job of one pool may start one on another: the pools are idle together only when a round finds all idle.
    for (;;) {
        bool waited = false;
        for (QThreadPool *pool : {&blocking(), &utility(), &background()}) {
            if (pool->waitForDone(0))
                continue;
            waited = true;
            if (!pool->waitForDone(int(deadline.remainingTime())))
                return false;
        }
        if (!waited)
            return true;
    }
}
