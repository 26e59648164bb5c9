#include "SystemInfo.h"

#include "LinuxSystemInfo.h"

#include <atomic>

namespace {
std::atomic<SystemInfo *> s_replacement{nullptr};
} // namespace

SystemInfo &SystemInfo::instance()
{
    if (SystemInfo *replacement = s_replacement.load())
        return *replacement;
    static SystemInfo *const machine = new LinuxSystemInfo;
    return *machine;
}

void SystemInfo::setInstance(SystemInfo *replacement)
{
    s_replacement.store(replacement);
}
