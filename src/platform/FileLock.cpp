#include "FileLock.h"

#include "platform/FileName.h"
#include "platform/NoReplaceMove.h"

#include <QDeadlineTimer>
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

// How long setting a lock file aside waits for another process doing the same.
constexpr int SetAsideWaitMs = 2000;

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
    if (!m_descriptor.isOpen()) {
        // Not through a link, and never a FIFO or device that could block or hand out a foreign lock.
        const QByteArray encoded = FileName::encode(m_path);
        m_descriptor = FileDescriptor(
            ::open(encoded.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
        // The first error explains the failure: a read-only place refuses the create (EROFS), and the retry
        // below then finds no file (ENOENT), which says nothing of why.
        const int createError = m_descriptor.isOpen() ? 0 : errno;
        // A read-only file or place can still be locked; a folder opens only so.
        if (!m_descriptor.isOpen() && createError != ELOOP && createError != ENXIO)
            m_descriptor =
                FileDescriptor(::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        // A link (ELOOP under O_NOFOLLOW) or a socket (ENXIO) stands there.
        const int openError = m_descriptor.isOpen() ? 0 : createError;
        struct stat status
        {
        };
        const bool regular =
            m_descriptor.isOpen() && ::fstat(m_descriptor.get(), &status) == 0 && S_ISREG(status.st_mode);
        if (!regular) {
            const bool other = m_descriptor.isOpen() || openError == ELOOP || openError == ENXIO;
            unlock();
            m_error = openError != 0 ? openError : EINVAL;
            m_state = other ? State::NotAFile : State::Unavailable;
            return m_state;
        }
    }
    m_state = lockWithin(m_descriptor.get(), waitMs, &m_error);
    return m_state;
}

bool FileLock::setAside(const QString &asideName)
{
    unlock();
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
        struct stat status;
        if (::fstatat(folder.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            m_error = errno == ENOENT ? 0 : errno;
        else if (!S_ISREG(status.st_mode))
            m_error = NoReplaceMove::renameAt(folder.get(), name, folder.get(), FileName::encode(asideName));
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
