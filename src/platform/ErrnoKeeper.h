#pragma once

// Puts errno back as it was when made, when it goes: a clean-up on the way out of a failure must not change the errno
// that failure left. Any thread (errno is the thread's own).

#include <cerrno>

class ErrnoKeeper
{
public:
    ErrnoKeeper() = default;
    ~ErrnoKeeper() { errno = m_saved; }
    ErrnoKeeper(const ErrnoKeeper &) = delete;
    ErrnoKeeper &operator=(const ErrnoKeeper &) = delete;

private:
    int m_saved = errno;
};
