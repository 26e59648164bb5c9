#pragma once

// Holds every run that changes files between two items, once it has done a given number of them, until let
// go: for what a page or a service shows while a run is in flight, and for a stop at a known item. Removes
// its hook, and lets the run go, when it is gone.

#include <atomic>
#include <memory>
#include <vector>

class RunGate
{
public:
    // Holds the run when it has done that many items (0: before its first one).
    explicit RunGate(int holdWhenDone = 0);
    ~RunGate();
    RunGate(const RunGate &) = delete;
    RunGate &operator=(const RunGate &) = delete;

    // The run is held there now (or was, and has been let go).
    bool isReached() const { return m_state->reached.load(); }
    // Waits for the run to get there, handling events meanwhile; false when it did not within the time.
    bool waitUntilReached(int timeoutMs = 5000) const;
    void release() { m_state->hold.store(false); }
    // Lets every run held at any gate go: a fixture ends the runs its test left held before it goes.
    static void releaseAll();

private:
    // Shared with the hook: a worker may still be inside it when the gate goes.
    struct State
    {
        int holdAtStep = 1;
        std::atomic<int> steps{0};
        std::atomic<bool> hold{true};
        std::atomic<bool> reached{false};
    };
    static std::vector<std::weak_ptr<State>> &gates();

    std::shared_ptr<State> m_state;
};
