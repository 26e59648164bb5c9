/*
 * Hands out the process's SystemInfo: the replacement setInstance stored, when there is one, else
 * a LinuxSystemInfo made on first use and never deleted.
 */
#include "SystemInfo.h"

#include "LinuxSystemInfo.h"

#include <atomic>

namespace {
std::atomic<SystemInfo *> s_systemInfoReplacement{nullptr};
} // namespace

SystemInfo &SystemInfo::instance()
{
    if (SystemInfo *replacement = s_systemInfoReplacement.load())
        return *replacement;
    static SystemInfo *const machine = new LinuxSystemInfo;
    return *machine;
}

void SystemInfo::setInstance(SystemInfo *replacement)
{
    s_systemInfoReplacement.store(replacement);
}
