#include "FileLock.h"

#include "platform/FileName.h"
#include "platform/LookedAtItem.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// flock(LOCK_EX) tried without blocking, again and again, for up to waitMs milliseconds: Locked, Busy, or
// Unavailable with the errno in error.
FileLock::State lockWithin(int descriptor, int waitMs, int *error)
{
    const QDeadlineTimer deadline(waitMs);
    int pauseMs = 1;
    for (;;) {
        if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0)
            return FileLock::State::Locked;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            *error = errno;
            return FileLock::State::Unavailable;
        }
        if (deadline.hasExpired())
            return FileLock::State::Busy;
        // A holder usually lets go within a write: look again soon, then less often.
        QThread::msleep(ulong(std::min<qint64>(pauseMs, std::max<qint64>(1, deadline.remainingTime()))));
        pauseMs = std::min(pauseMs * 2, 16);
    }
}

// The user may not open what is there (another user's file of mode 0600, left by a run as the administrator).
bool deniedToUser(int code)
{
    return code == EACCES || code == EPERM;
}

bool standsAt(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0;
}

// What stands at name can never be locked by this user: anything but a regular file, or a regular file the user may
// not open.
bool unusableAt(int folder, const QByteArray &name, const struct stat &status)
{
    if (!S_ISREG(status.st_mode))
        return true;
    const FileDescriptor file(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    return !file.isOpen() && deniedToUser(errno);
}

// How long setting a lock file aside waits for another process doing the same.
constexpr int SetAsideWaitMs = 2000;
// How often a lock file removed or replaced while it was being locked is opened anew.
constexpr int OpenAttempts = 8;
constexpr int AsideAttempts = 16;

} // namespace

FileLock::FileLock(const QString &path)
    : m_path(path)
{
}

FileLock::~FileLock()
{
    unlock();
}

FileLock::State FileLock::lock(int waitMs)
{
    if (m_state == State::Locked)
        return m_state;
    const QDeadlineTimer deadline(waitMs);
    const QByteArray encoded = FileName::encode(m_path);
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        if (!m_descriptor.isOpen()) {
            // Not through a link, and never a FIFO or device that could block or hand out a foreign lock.
            m_descriptor = FileDescriptor(
                ::open(encoded.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
            // The first error explains the failure: a read-only place refuses the create (EROFS), and the retry
            // below then finds no file (ENOENT), which says nothing of why.
            const int createError = m_descriptor.isOpen() ? 0 : errno;
            // A read-only file or place can still be locked; a folder opens only so.
            if (!m_descriptor.isOpen() && createError != ELOOP && createError != ENXIO)
                m_descriptor = FileDescriptor(
                    ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
            // A link (ELOOP under O_NOFOLLOW) or a socket (ENXIO) stands there.
            const int openError = m_descriptor.isOpen() ? 0 : createError;
            struct stat status
            {
            };
            const bool regular =
                m_descriptor.isOpen() && ::fstat(m_descriptor.get(), &status) == 0 && S_ISREG(status.st_mode);
            if (!regular) {
                const bool other = m_descriptor.isOpen() || openError == ELOOP || openError == ENXIO
                    || (deniedToUser(openError) && standsAt(encoded));
                unlock();
                m_error = openError != 0 ? openError : EINVAL;
                m_state = other ? State::Unusable : State::Unavailable;
                return m_state;
            }
        }
        m_state = lockWithin(m_descriptor.get(), int(std::max<qint64>(0, deadline.remainingTime())), &m_error);
        if (m_state != State::Locked)
            return m_state;
        // Held only while the path still names this file: a lock on a file removed or replaced meanwhile keeps
        // nobody else out.
        if (LookedAtItem::of(m_descriptor.get()).isAt(AT_FDCWD, encoded))
            return m_state;
        unlock();
    }
    m_error = EAGAIN;
    m_state = State::Busy;
    return m_state;
}

FileLock::State FileLock::lockSettingAside(int waitMs, QString *setAsideAs)
{
    State state = lock(waitMs);
    if (state != State::Unusable)
        return state;
    // Kept as an unusable file of the program's is: it may be someone's, and it can never be locked where it is.
    const QByteArray base = FileName::encode(QFileInfo(m_path).fileName()) + ".unusable-";
    for (int n = 1; n <= AsideAttempts; ++n) {
        const QString aside = FileName::decode(LookedAtItem::stampedName(base, n));
        if (setAside(aside)) {
            if (setAsideAs && m_error == 0 && m_setAside)
                *setAsideAs = aside;
            return lock(waitMs);
        }
        if (m_error != EEXIST)
            break;
    }
    m_state = State::Unusable;
    return m_state;
}

bool FileLock::setAside(const QString &asideName)
{
    unlock();
    m_setAside = false;
    const QByteArray path = FileName::encode(m_path);
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray folderPath = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    const QByteArray name = path.mid(slash + 1);
    const FileDescriptor folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        m_error = errno;
        return false;
    }
    m_error = 0;
    const State folderLock = lockWithin(folder.get(), SetAsideWaitMs, &m_error);
    if (folderLock == State::Busy)
        m_error = EWOULDBLOCK;
    if (folderLock == State::Locked) {
        // Looked at again under the folder's lock: another process may have set it aside and made a new one.
        const LookedAtItem item = LookedAtItem::at(folder.get(), name);
        if (!item.found()) {
            m_error = item.error() == ENOENT ? 0 : item.error();
        } else if (unusableAt(folder.get(), name, item.status())) {
            // Whatever took its place meanwhile stays where it is: the path is looked at again.
            m_error = item.moveAside(folder.get(), name, FileName::encode(asideName));
            m_setAside = m_error == 0;
            if (m_error == LookedAtItem::Replaced)
                m_error = 0;
        }
    }
    // The folder's lock goes with its descriptor.
    return folderLock == State::Locked && m_error == 0;
}

void FileLock::unlock()
{
    // Closing the only descriptor of this open file lets the lock go.
    m_descriptor.close();
    m_state = State::Unlocked;
}
