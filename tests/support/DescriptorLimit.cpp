#include "DescriptorLimit.h"

#include <dirent.h>

DescriptorLimit::DescriptorLimit(rlim_t headroom)
{
    m_ok = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
    rlimit lowered = m_saved;
    lowered.rlim_cur = openNow() + headroom;
    m_ok = m_ok && lowered.rlim_cur < m_saved.rlim_cur && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
}

DescriptorLimit::~DescriptorLimit()
{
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
