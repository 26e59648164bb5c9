#pragma once

// A folder's descriptor shared by the queued tasks of a size walk that open entries relative to it. A copy the walk
// took from the descriptor budget is closed, and given back to the budget, when the last task lets go of it; the
// caller's own is left open.

#include "platform/FileDescriptor.h"

#include <atomic>

class SharedFolder
{
public:
    // A copy taken from the descriptor budget. held: how many copies the walk holds, or nullptr.
    SharedFolder(FileDescriptor copy, std::atomic<int> *held);
    // The caller's own descriptor, which stays open.
    explicit SharedFolder(int callers);
    ~SharedFolder();
    SharedFolder(const SharedFolder &) = delete;
    SharedFolder &operator=(const SharedFolder &) = delete;

    const int descriptor;

private:
    FileDescriptor m_copy;
    std::atomic<int> *m_held = nullptr;
};
