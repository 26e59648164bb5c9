#pragma once

// The program's worker pools. Blocking file-system jobs (scans, hashing, size probes) share a
// large pool so long scans never starve short jobs; background chores use a small low-priority pool;
// walks of whole disks that nobody waits for (the Dashboard's storage breakdown) get a few threads of their own
// that run below everything else of the program, so the window stays smooth while they take the disk.

#include <QThreadPool>

#include <functional>

class JobPools
{
public:
    enum class Pool { Blocking, Background };

    static QThreadPool &blocking();
    static QThreadPool &utility();

    // Work on the background pool runs on a thread lowered first (a nice of BackgroundNice, as `nice` gives a
    // command); a lowered thread never runs anything else.
    static void startInBackground(std::function<void()> work);
    // Lets go of value on the background pool: a list of a million entries is freed there, never where the window
    // paints.
    template<typename T> static void release(T value)
    {
        startInBackground([held = std::move(value)]() mutable { T gone = std::move(held); });
    }
    // Starts work at once on a free thread of pool, else does nothing and says so.
    static bool tryStart(Pool pool, std::function<void()> work);
    // The calling thread's nice value (0 for the GUI thread and the blocking pool's).
    static int currentThreadNice();
    // True once no job of any pool runs or waits, within msecs (-1: however long it takes).
    static bool waitForDone(int msecs);

    static constexpr int BlockingMaxThreads = 32;
    static constexpr int UtilityMaxThreads = 2;
    static constexpr int BackgroundMaxThreads = 2;
    static constexpr int BackgroundNice = 10;

private:
    static QThreadPool &background();
};
