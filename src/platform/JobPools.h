#pragma once

// The program's two worker pools. Blocking file-system jobs (scans, hashing, size probes) share a
// large pool so long scans never starve short jobs; background chores use a small low-priority pool.

#include <QThreadPool>

class JobPools
{
public:
    static QThreadPool &blocking();
    static QThreadPool &utility();

    static constexpr int BlockingMaxThreads = 32;
    static constexpr int UtilityMaxThreads = 2;
};
