#include "FolderSizeProbes.h"

#include "foundation/DiskService.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"

#include <atomic>

// The probes of one listing. Workers hold it after the listing has been left or this object is gone.
struct FolderSizeProbes::Job {
    quint64 token = ProcessRegistry::newJobToken();
    std::atomic<bool> cancelled{false};
    std::atomic<int> running{0};
};

FolderSizeProbes::FolderSizeProbes(QObject *parent)
    : QObject(parent)
    , m_job(std::make_shared<Job>())
{
}

FolderSizeProbes::~FolderSizeProbes()
{
    endJob();
}

void FolderSizeProbes::startListing()
{
    endJob();
    m_job = std::make_shared<Job>();
    ++m_listing;
}

void FolderSizeProbes::endJob()
{
    if (m_job->running.load() > 0) {
        m_job->cancelled.store(true);
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, m_job->token);
    }
}

void FolderSizeProbes::measure(const QString &path)
{
    const std::shared_ptr<Job> job = m_job;
    const quint64 listing = m_listing;
    const QPointer<FolderSizeProbes> self = MainThread::guard(this);
    job->running.fetch_add(1);
    JobPools::blocking().start([job, path, listing, self] {
        const qint64 size = DiskService::shared().duSize(path, DiskService::ProbeContext::Generic, job->token);
        // After the listing was left its probes are terminated: their 0 is no measurement.
        const bool cancelled = job->cancelled.load();
        job->running.fetch_sub(1);
        if (cancelled)
            return;
        MainThread::post(self, [path, size, listing](FolderSizeProbes *probes) {
            Q_EMIT probes->measured(path, size, listing);
        });
    });
}

#include "moc_FolderSizeProbes.cpp"
