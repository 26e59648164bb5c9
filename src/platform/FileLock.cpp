#include "FileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (m_descriptor < 0) {
        // Not through a link, and never a FIFO or device that could block or hand out a foreign lock.
        const QByteArray encoded = QFile::encodeName(m_path);
        m_descriptor = ::open(encoded.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                              0600);
        if (m_descriptor < 0)
            m_descriptor = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        struct stat status {};
        if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
            m_error = m_descriptor < 0 ? errno : EINVAL;
            unlock();
            m_state = State::Unavailable;
            return m_state;
        }
    }
    const QDeadlineTimer deadline(waitMs);
    int pauseMs = 1;
    for (;;) {
        if (::flock(m_descriptor, LOCK_EX | LOCK_NB) == 0) {
            m_state = State::Locked;
            return m_state;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_error = errno;
            m_state = State::Unavailable;
            return m_state;
        }
        if (deadline.hasExpired()) {
            m_state = State::Busy;
            return m_state;
        }
        // A holder usually lets go within a write: look again soon, then less often.
        QThread::msleep(ulong(std::min<qint64>(pauseMs, std::max<qint64>(1, deadline.remainingTime()))));
        pauseMs = std::min(pauseMs * 2, 16);
    }
}

void FileLock::unlock()
{
    if (m_descriptor >= 0) {
        // Closing the only descriptor of this open file lets the lock go.
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    m_state = State::Unlocked;
}
