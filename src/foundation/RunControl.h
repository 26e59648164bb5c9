#pragma once

// What a run that changes files shares with the worker doing it: the request to stop before the next item,
// and how many items are done of how many planned. Thread-safe; the run and its worker each hold it.

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <utility>

class RunControl
{
public:
    bool stopRequested() const { return m_stop.load(std::memory_order_acquire); }
    void requestStop() { m_stop.store(true, std::memory_order_release); }
    // For a blocking stage that looks at the flag itself, such as a long copy that can be taken back.
    const std::atomic<bool> &stopFlag() const { return m_stop; }

    qint64 done() const { return m_done.load(std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    // Called by the worker between items; a long item (a trashed folder deleted for good) may count its own
    // entries too, growing the total as it finds them.
    void setDone(qint64 done)
    {
        m_done.store(done, std::memory_order_relaxed);
        step();
    }
    void addDone(qint64 count = 1)
    {
        m_done.fetch_add(count, std::memory_order_relaxed);
        step();
    }
    void setTotal(qint64 total) { m_total.store(total, std::memory_order_relaxed); }

    // What the run records should the process end on its own worker in the middle of the work (a library the work
    // calls ends it with exit()): the worker sets it while what it did so far is recorded nowhere else, and clears
    // it (an empty function) once it recorded it. The end calls it on that worker, the work's state as it was.
    void setExitRecord(std::function<void()> record) { m_exitRecord = std::move(record); }
    // Worker only: records what the run did, once.
    void recordAtExit()
    {
        if (const std::function<void()> record = std::exchange(m_exitRecord, {}))
            record();
    }

    // Tests: called on the worker each time a run counts its items, that is between items; it may block to hold
    // the run there. An empty hook removes it.
    static void setStepHook(std::function<void()> hook);

private:
    static void step()
    {
        if (s_hasStepHook.load(std::memory_order_relaxed))
            runStepHook();
    }
    static void runStepHook();

    static std::atomic<bool> s_hasStepHook;
    std::atomic<bool> m_stop{false};
    std::atomic<qint64> m_done{0};
    std::atomic<qint64> m_total{0};
    std::function<void()> m_exitRecord;
};
