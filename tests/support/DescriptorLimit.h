#pragma once

// Lowers how many descriptors the process may hold to a headroom beyond those open now, while it lives, so a test
// can show that a walk of a deep or wide tree never runs out of them. The blocking pool's threads are all started
// first: one started with no descriptor left would abort the process.

#include <sys/resource.h>

class DescriptorLimit
{
public:
    explicit DescriptorLimit(rlim_t headroom);
    ~DescriptorLimit();
    DescriptorLimit(const DescriptorLimit &) = delete;
    DescriptorLimit &operator=(const DescriptorLimit &) = delete;

    bool isSet() const { return m_ok; }

    static rlim_t openNow();

private:
    rlimit m_saved{};
    bool m_ok = false;
};
