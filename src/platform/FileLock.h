#pragma once

// An advisory lock (flock) on a file of its own, which cooperating processes take around a change of a
// shared file; the shared file itself may be replaced by a rename meanwhile, the lock file never is. Held
// until released or destroyed. The wait is bounded: a caller on the GUI thread must never hang. One thread
// at a time.

#include <QString>

class FileLock
{
public:
    enum class State {
        Unlocked,
        Locked,
        Busy,        // another holder kept it for the whole wait
        Unavailable, // the lock file cannot be opened or locked (no folder, a read-only place)
    };

    // The lock file is made (mode 0600) when missing; nothing is locked yet.
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Tries without blocking, again and again, for up to waitMs milliseconds.
    State lock(int waitMs);
    void unlock();
    State state() const { return m_state; }
    int error() const { return m_error; } // errno when Unavailable

private:
    QString m_path;
    int m_descriptor = -1;
    State m_state = State::Unlocked;
    int m_error = 0;
};
