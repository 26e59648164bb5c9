#include "HeldFolder.h"

#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"
#include "platform/PathBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

HeldFolder::HeldFolder(const QByteArray &folder)
{
    if (PathBytes::isPlainAbsolute(folder)) {
        struct open_how how
        {
        };
        how.flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
        how.resolve = RESOLVE_NO_SYMLINKS;
        m_descriptor = FileDescriptor(int(::syscall(SYS_openat2, AT_FDCWD, folder.constData(), &how, sizeof how)));
        if (m_descriptor.isOpen()) {
            m_path = folder;
            return;
        }
    }
    m_descriptor = FileDescriptor(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_descriptor.isOpen()) {
        m_error = errno;
        return;
    }
    m_path = MountBoundary::pathOf(m_descriptor.get());
    if (m_path.isEmpty()) // no /proc: the slow way
        m_path = LocalFiles::canonicalPath(folder);
    if (m_path.isEmpty())
        m_error = errno ? errno : ENOENT;
}

QByteArray HeldFolder::canonicalPath(const QByteArray &folder)
{
    const HeldFolder held(folder);
    if (held.m_error)
        errno = held.m_error;
    return held.m_path;
}
