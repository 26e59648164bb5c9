#pragma once

// Holds the worker of a run where it counts its items, at the given count (the first call is 1), until let go:
// a test asks for a stop there, between two items, and sees what the run did and left. Installs RunControl's
// step hook for its lifetime; the run must have ended before it goes.

#include "foundation/RunControl.h"

#include <QSemaphore>

#include <atomic>

class RunStepGate
{
public:
    explicit RunStepGate(int holdAt)
        : m_holdAt(holdAt)
    {
        RunControl::setStepHook([this] {
            if (++m_calls == m_holdAt) {
                m_reached.release();
                m_open.acquire();
            }
        });
    }
    ~RunStepGate()
    {
        open();
        RunControl::setStepHook({});
    }
    RunStepGate(const RunStepGate &) = delete;
    RunStepGate &operator=(const RunStepGate &) = delete;

    // Whether the worker got there within the time.
    bool reached(int timeoutMs = 5000) { return m_reached.tryAcquire(1, timeoutMs); }
    void open()
    {
        if (!m_opened.exchange(true))
            m_open.release();
    }

private:
    const int m_holdAt;
    std::atomic<int> m_calls{0};
    std::atomic<bool> m_opened{false};
    QSemaphore m_reached;
    QSemaphore m_open;
};
