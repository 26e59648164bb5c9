/*
 * Opens a folder as an O_PATH descriptor and finds its real path: a plain absolute path opened
 * without links is taken as it is, otherwise the kernel names the descriptor, and failing that the
 * path is canonicalized.
 */
#include "HeldFolder.h"

#include "platform/LocalFiles.h"
#include "platform/LongPath.h"
#include "platform/MountBoundary.h"
#include "platform/PathBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

HeldFolder::HeldFolder(const QByteArray &folder)
{
    if (PathBytes::isPlainAbsolute(folder)) {
        m_descriptor = FileDescriptor(LongPath::openFolderWithoutLinks(folder.constData()));
        if (m_descriptor.isOpen()) {
            m_path = folder;
            return;
        }
    }
    // Also reached when the link-free open fails, so a path through a link is still held.
    m_descriptor = FileDescriptor(LongPath::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_descriptor.isOpen()) {
        m_error = errno;
        return;
    }
    m_path = MountBoundary::pathOf(m_descriptor.get());
    if (m_path.isEmpty()) // no /proc: the slow way
        m_path = LocalFiles::canonicalPath(folder);
    // errno can be 0 here, so ENOENT is recorded instead.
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
