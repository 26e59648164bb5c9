#include "JobPools.h"

QThreadPool &JobPools::blocking()
{
    static QThreadPool *pool = [] {
        auto *created = new QThreadPool;
        created->setObjectName(QStringLiteral("blocking-jobs"));
        created->setMaxThreadCount(BlockingMaxThreads);
        created->setExpiryTimeout(30000);
        return created;
    }();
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
