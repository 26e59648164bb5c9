#pragma once

// The descriptors the process's folder walks may keep open together: one budget for every walk that runs at once,
// what the open-file limit leaves beyond the descriptors the rest of the program holds, less a margin for the one or
// two a walk's own thread opens for a moment (a helper thread takes those from the budget before it starts). A walk
// takes one before it keeps a folder open past its listing and gives it back when it closes it; refused, it finds
// its folders again by their names, holding no more. An open that
// fails all the same for want of descriptors (EMFILE, ENFILE) says nothing about the folder: the walk lets go of what
// it can, waits for a descriptor to come back and tries again. Thread-safe.

#include "platform/FileDescriptor.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>

class DescriptorBudget
{
public:
    static DescriptorBudget &shared();

    // Reads the open-file limit again, and shares it out anew when it changed or an open ran short since: a walk calls
    // this as it starts. Cheap when nothing changed.
    void refresh();

    bool tryTake(int count = 1);
    void give(int count = 1);

    // An open failed for want of descriptors: what the walks hold now is more than the process can spare, so no more
    // is handed out until some comes back, and the next refresh counts what the rest of the program holds again.
    void noteShortage();
    // Waits until a descriptor comes back to the budget or a few milliseconds have passed (one the rest of the program
    // closes is not announced).
    void waitForOne();

    static bool isShortage(int error) { return error == EMFILE || error == ENFILE; }

    // Opens through open (an openat or the like, giving a descriptor or a FileDescriptor) and again while that fails
    // for want of descriptors, waiting for one between tries, until stopped() answers true; then none with errno
    // EMFILE or ENFILE. Other failures end it at once.
    template<typename Open, typename Stopped>
    static FileDescriptor openWaiting(const Open &open, const Stopped &stopped)
    {
        for (;;) {
            FileDescriptor descriptor(open());
            if (descriptor.isOpen() || !isShortage(errno))
                return descriptor;
            const int error = errno;
            if (stopped()) {
                errno = error;
                return FileDescriptor();
            }
            shared().noteShortage();
            shared().waitForOne();
        }
    }

    // The same for a caller that cannot be stopped: it gives up after Patience of waiting, and at once on the GUI
    // thread, which must never stall.
    template<typename Open> static FileDescriptor openWaiting(const Open &open)
    {
        std::chrono::steady_clock::time_point deadline{};
        return openWaiting(open, [&deadline] {
            const auto now = std::chrono::steady_clock::now();
            if (deadline == std::chrono::steady_clock::time_point{})
                deadline = now + (mayWait() ? Patience : std::chrono::seconds(0));
            return now >= deadline;
        });
    }

    static constexpr std::chrono::seconds Patience{20};

    // False on the GUI thread.
    static bool mayWait();

    // For tests.
    int capacity() const { return m_capacity.load(std::memory_order_relaxed); }
    int held() const { return m_held.load(std::memory_order_relaxed); }
    int waiting() const { return m_waiting.load(std::memory_order_relaxed); }

private:
    DescriptorBudget() = default;

    std::atomic<int> m_capacity{0};
    std::atomic<int> m_held{0};
    std::atomic<long long> m_limit{-1}; // the soft limit the capacity was shared out from
    std::atomic<bool> m_recount{true};
    std::atomic<int> m_waiting{0};
    std::mutex m_mutex;
    std::condition_variable m_returned;
};
