/*
 * Makes a folder read-only for a test and undoes it. As root it bind-mounts the folder onto itself
 * and remounts that read-only; otherwise it sets mode 0555 and keeps the old mode for release. It
 * then proves the result by trying to create a probe file, and release undoes whichever step was
 * taken.
 */
#include "ReadOnlyFolder.h"

#include "PoolJobs.h"
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

ReadOnlyFolder::ReadOnlyFolder(const QByteArray &folder)
    : m_folder(folder)
{
    const char *path = m_folder.constData();
    if (::geteuid() == 0) {
        m_mounted = ::mount(path, path, nullptr, MS_BIND, nullptr) == 0;
        // A bind mount cannot be made read-only in the same call that makes it; that takes a
        // remount of the bind.
        if (!m_mounted || ::mount(nullptr, path, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
            m_error = QStringLiteral("no read-only bind mount: ") + QString::fromLocal8Bit(std::strerror(errno));
            release();
            return;
        }
    } else {
        struct stat status
        {
        };
        if (::stat(path, &status) == 0)
            m_mode = status.st_mode & 07777;
        m_moded = ::chmod(path, 0555) == 0;
    }
    // Asked of the folder itself: whatever made it read-only must refuse a new name.
    const QByteArray probe = m_folder + "/.read-only-probe";
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
        ::unlink(probe.constData());
        m_error = QStringLiteral("the folder still takes new names");
        release();
        return;
    }
    m_readOnly = true;
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // Jobs still working in the folder end before it becomes writable again.
    PoolJobs::waitForAll();
    release();
}

void ReadOnlyFolder::release()
{
    if (m_mounted)
        ::umount2(m_folder.constData(), MNT_DETACH);
    if (m_moded)
        ::chmod(m_folder.constData(), m_mode);
    m_mounted = m_moded = m_readOnly = false;
}
