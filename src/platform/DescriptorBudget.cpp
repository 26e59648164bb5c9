#include "DescriptorBudget.h"

#include "platform/FolderStream.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <climits>
#include <sys/resource.h>

namespace {

// Descriptors the process holds now; -1 when they cannot be counted.
int countOpen()
{
    FolderStream folder = FolderStream::open("/proc/self/fd");
    if (!folder.isOpen())
        return -1;
    int count = 0;
    while (const dirent *entry = folder.next()) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    return count - 1; // the listing's own
}

} // namespace

DescriptorBudget &DescriptorBudget::shared()
{
    static DescriptorBudget budget;
    return budget;
}

bool DescriptorBudget::mayWait()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return !application || QThread::currentThread() != application->thread();
}

void DescriptorBudget::refresh()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    const long long soft = limit.rlim_cur == RLIM_INFINITY ? INT_MAX : (long long)(limit.rlim_cur);
    if (soft == m_limit.load(std::memory_order_relaxed) && !m_recount.load(std::memory_order_relaxed))
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (soft == m_limit.load(std::memory_order_relaxed) && !m_recount.load(std::memory_order_relaxed))
        return;
    const int held = m_held.load(std::memory_order_relaxed);
    const int open = countOpen();
    // Counting needs a descriptor too: without one, guess that the rest of the program holds what a window does.
    const long long others = open >= 0 ? std::max(0, open - held) : 64;
    // Each walking thread opens one or two more for a moment; many walks run at once only with a sizeable limit.
    const long long margin = std::clamp(soft / 8, 32LL, 256LL);
    m_capacity.store(int(std::clamp(soft - others - margin, 0LL, (long long)(INT_MAX / 2))), std::memory_order_relaxed);
    m_limit.store(soft, std::memory_order_relaxed);
    m_recount.store(false, std::memory_order_relaxed);
    m_returned.notify_all();
}

bool DescriptorBudget::tryTake(int count)
{
    if (m_limit.load(std::memory_order_relaxed) < 0)
        refresh();
    int held = m_held.load(std::memory_order_relaxed);
    do {
        if (held + count > m_capacity.load(std::memory_order_relaxed))
            return false;
    } while (!m_held.compare_exchange_weak(held, held + count, std::memory_order_relaxed));
    return true;
}

void DescriptorBudget::give(int count)
{
    m_held.fetch_sub(count, std::memory_order_relaxed);
    if (m_waiting.load(std::memory_order_relaxed) > 0) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_returned.notify_all();
    }
}

void DescriptorBudget::noteShortage()
{
    const int held = m_held.load(std::memory_order_relaxed);
    // Below what is held now, so what comes back first goes to the opens that ran short.
    const int capacity = std::max(0, held - std::max(4, held / 8));
    if (capacity < m_capacity.load(std::memory_order_relaxed))
        m_capacity.store(capacity, std::memory_order_relaxed);
    m_recount.store(true, std::memory_order_relaxed);
}

void DescriptorBudget::waitForOne()
{
    m_waiting.fetch_add(1, std::memory_order_relaxed);
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_returned.wait_for(lock, std::chrono::milliseconds(5));
    }
    m_waiting.fetch_sub(1, std::memory_order_relaxed);
}
