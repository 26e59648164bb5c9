#pragma once

// An advisory lock (flock) on a file of its own, which cooperating processes take around a change of a
// shared file; the shared file itself may be replaced by a rename meanwhile, the lock file never is. Held
// until released or destroyed. The wait is bounded: a caller on the GUI thread must never hang. One thread
// at a time.

#include "platform/FileDescriptor.h"

#include <QString>

class FileLock
{
public:
    enum class State {
        Unlocked,
        Locked,
        Busy, // another holder kept it for the whole wait
        Unavailable, // the lock file cannot be made or locked (no folder, a read-only place)
        // Something stands at the path that can never be locked here: a folder, a link, a FIFO, or a file the user
        // may not open (another user's, left by a run as the administrator).
        Unusable,
    };

    // The lock file is made (mode 0600) when missing; nothing is locked yet.
    explicit FileLock(const QString &path);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Tries without blocking, again and again, for up to waitMs milliseconds. Locked only while the path still names
    // the file locked (one removed or replaced meanwhile is opened anew).
    State lock(int waitMs);
    // The same, but a lock file that can never be locked (Unusable) is first set aside as
    // "NAME.unusable-<UTC stamp>" (its name in setAsideAs, when given) and a new one is made.
    State lockSettingAside(int waitMs, QString *setAsideAs = nullptr);
    void unlock();
    // Renames what stands at the path when it can never be locked (Unusable) to asideName in the same folder, never
    // over anything there, under a lock on the folder, so that two processes never move a lock file another one just
    // made; only the item looked at moves (LookedAtItem). True when the path is free for a lock file now (moved,
    // gone, or a regular file meanwhile); error() says why not.
    bool setAside(const QString &asideName);
    State state() const { return m_state; }
    // errno when Unavailable or Unusable: the first error that explains it (a read-only place, not the
    // missing file its read-only retry then found).
    int error() const { return m_error; }

private:
    QString m_path;
    FileDescriptor m_descriptor;
    State m_state = State::Unlocked;
    int m_error = 0;
    // setAside() moved what stood at the path.
    bool m_setAside = false;
};
