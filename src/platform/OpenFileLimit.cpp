/*
 * Raises the process's open-descriptor soft limit to the hard limit, or to the kernel's cap when
 * the hard limit is unlimited, and remembers the soft limit it found. A fork handler registered on
 * the first raise() puts that limit back in each child, and usualSoftLimit() reports it, or the
 * current limit before raise() has run.
 */
#include "OpenFileLimit.h"

#include "platform/FileDescriptor.h"

#include <QByteArray>

#include <atomic>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<rlim_t> s_usual{RLIM_INFINITY}; // RLIM_INFINITY: raise() has not run

// Runs in a fork() child before it runs another program: only plain system calls here.
void restoreInChild()
{
    const rlim_t usual = s_usual.load(std::memory_order_relaxed);
    rlimit limit{};
    // Only lowers: a child whose limit is already at or below the remembered one is left alone.
    if (usual == RLIM_INFINITY || ::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur <= usual)
        return;
    limit.rlim_cur = usual;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

// The most descriptors the kernel lets one process have.
rlim_t kernelCap()
{
    unsigned long long cap = 0;
    const FileDescriptor file(::open("/proc/sys/fs/nr_open", O_RDONLY | O_CLOEXEC));
    char text[32];
    const ssize_t length = file.isOpen() ? ::read(file.get(), text, sizeof text) : -1;
    if (length > 0) {
        bool ok = false;
        cap = QByteArray(text, length).trimmed().toULongLong(&ok);
        if (!ok)
            cap = 0;
    }
    // An unreadable or non-numeric file gives 1 << 20, that is 1048576.
    return cap > 0 ? rlim_t(cap) : rlim_t(1) << 20;
}

} // namespace

bool OpenFileLimit::raise()
{
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, &restoreInChild); });
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    const rlim_t target = limit.rlim_max == RLIM_INFINITY ? kernelCap() : limit.rlim_max;
    // Stored before the check, so a limit already at the target is still remembered.
    s_usual.store(limit.rlim_cur, std::memory_order_relaxed);
    if (limit.rlim_cur >= target)
        return true;
    limit.rlim_cur = target;
    return ::setrlimit(RLIMIT_NOFILE, &limit) == 0;
}

rlim_t OpenFileLimit::usualSoftLimit()
{
    const rlim_t usual = s_usual.load(std::memory_order_relaxed);
    if (usual != RLIM_INFINITY)
        return usual;
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : RLIM_INFINITY;
}
