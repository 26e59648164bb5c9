/*
 * Lowers the soft file-size limit and ignores SIGXFSZ. The destructor calls PoolJobs::waitForAll,
 * restores the limit only if it was set, then restores the handler.
 */
#include "FileSizeLimit.h"

#include "PoolJobs.h"
#include <csignal>

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_ok = ::getrlimit(RLIMIT_FSIZE, &m_saved) == 0;
    rlimit lowered = m_saved;
    lowered.rlim_cur = bytes;
    m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    PoolJobs::waitForAll();
    if (m_ok)
        ::setrlimit(RLIMIT_FSIZE, &m_saved);
    std::signal(SIGXFSZ, m_savedHandler);
}
