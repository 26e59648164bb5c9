#pragma once

// A folder's descriptor shared by the queued tasks of a size walk that open entries relative to it. Closed, and its
// descriptor given back to the budget, when the last task lets go of it.

#include <atomic>

class SharedFolder
{
public:
    // held: how many copies the walk holds, or nullptr. owned: a copy taken from the descriptor budget; else the
    // caller's own, left open.
    SharedFolder(int descriptor, std::atomic<int> *held, bool owned);
    ~SharedFolder();
    SharedFolder(const SharedFolder &) = delete;
    SharedFolder &operator=(const SharedFolder &) = delete;

    const int descriptor;

private:
    std::atomic<int> *m_held;
    const bool m_owned;
};
