#include "DescriptorLimit.h"

#include "PoolJobs.h"
#include "platform/JobPools.h"

#include <QSemaphore>
#include <QThreadPool>

#include <dirent.h>

namespace {

// A thread started while no descriptor is left aborts the process (each new Qt thread makes its event loop's wakeup
// from one): every thread the blocking pool may run is started before the limit goes down, and stays for its expiry.
void startPoolThreads()
{
    QThreadPool &pool = JobPools::blocking();
    const int count = pool.maxThreadCount();
    QSemaphore started;
    QSemaphore go;
    QSemaphore done;
    for (int i = 0; i < count; ++i) {
        pool.start([&] {
            started.release();
            go.acquire();
            done.release();
        });
    }
    started.acquire(count);
    go.release(count);
    done.acquire(count);
}

} // namespace

DescriptorLimit::DescriptorLimit(rlim_t headroom)
{
    startPoolThreads();
    m_ok = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
    rlimit lowered = m_saved;
    lowered.rlim_cur = openNow() + headroom;
    m_ok = m_ok && lowered.rlim_cur < m_saved.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
}

DescriptorLimit::~DescriptorLimit()
{
    PoolJobs::waitForAll();
    if (m_ok)
        ::setrlimit(RLIMIT_NOFILE, &m_saved);
}

rlim_t DescriptorLimit::openNow()
{
    rlim_t count = 0;
    if (DIR *folder = ::opendir("/proc/self/fd")) {
        while (::readdir(folder))
            ++count;
        ::closedir(folder);
    }
    return count;
}
