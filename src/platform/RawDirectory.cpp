/*
 * Opens folders as descriptors, each opening through DescriptorBudget so a lack of descriptors
 * waits for one rather than failing, and reads their entries through a FolderStream. A child opens
 * relative to its parent's descriptor, so a walk can go below paths too long to pass whole. Status
 * looks use statx relative to that same descriptor, asking only for type, size and inode and never
 * setting off an automount.
 */
#include "RawDirectory.h"

#include "platform/DescriptorBudget.h"
#include "platform/LongPath.h"
#include "platform/MountBoundary.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// O_DIRECTORY refuses anything that is not a folder; O_CLOEXEC keeps the descriptor out of
// programs started later.
constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;

// Devices, FIFOs and sockets all come out as Other.
RawDirectory::Type typeOfMode(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFREG:
        return RawDirectory::Type::Regular;
    case S_IFDIR:
        return RawDirectory::Type::Directory;
    case S_IFLNK:
        return RawDirectory::Type::SymbolicLink;
    default:
        return RawDirectory::Type::Other;
    }
}

constexpr unsigned StatusMask = STATX_TYPE | STATX_SIZE | STATX_INO;

RawDirectory::Status lookAt(int folder, const char *name, int flags)
{
    struct statx buffer
    {
    };
    // A failed look gives a default Status, whose exists is false.
    if (::statx(folder, name, flags | AT_NO_AUTOMOUNT, StatusMask, &buffer) != 0)
        return {};
    RawDirectory::Status status;
    status.exists = true;
    status.type = typeOfMode(buffer.stx_mode);
    status.size = qint64(buffer.stx_size);
    status.device = quint64(makedev(buffer.stx_dev_major, buffer.stx_dev_minor));
    status.inode = quint64(buffer.stx_ino);
    // True only where the kernel says it supports the mark and sets it; otherwise false.
    status.mountRoot =
        (buffer.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (buffer.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return status;
}

FileDescriptor openRetrying(int folder, const char *name, int extraFlags, const std::atomic<bool> *stop)
{
    const auto open = [folder, name, extraFlags] { return LongPath::open(folder, name, FolderOpenFlags | extraFlags); };
    if (!stop)
        return DescriptorBudget::openWaiting(open);
    // The stop flag only asks the wait to give up, so a relaxed load is enough.
    return DescriptorBudget::openWaiting(open, [stop] { return stop->load(std::memory_order_relaxed); });
}

} // namespace

RawDirectory::RawDirectory(const QByteArray &path, const std::atomic<bool> *stop)
    : m_stream(openRetrying(AT_FDCWD, path.constData(), 0, stop))
{
}

RawDirectory::RawDirectory(const RawDirectory &parent, const char *name, bool followLinks,
                           const std::atomic<bool> *stop)
{
    // A child of a folder that is not open stays closed; O_NOFOLLOW makes opening a symbolic link
    // fail.
    if (parent.isOpen())
        m_stream = FolderStream(openRetrying(parent.m_stream.descriptor(), name, followLinks ? 0 : O_NOFOLLOW, stop));
}

RawDirectory::Status RawDirectory::status() const
{
    if (!isOpen())
        return {};
    // An empty name with AT_EMPTY_PATH looks at the descriptor itself, so the status is the folder
    // after any links.
    return lookAt(m_stream.descriptor(), "", AT_EMPTY_PATH);
}

QByteArray RawDirectory::path() const
{
    return isOpen() ? MountBoundary::pathOf(m_stream.descriptor()) : QByteArray();
}

const char *RawDirectory::nextEntry(Type *type, qsizetype *nameLength)
{
    if (!isOpen())
        return nullptr;
    while (const dirent *entry = m_stream.next()) {
        const char *name = entry->d_name;
        // Skips exactly "." and "..", by bytes; names such as "..x" pass.
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
            continue;
        switch (entry->d_type) {
        case DT_REG:
            *type = Type::Regular;
            break;
        case DT_DIR:
            *type = Type::Directory;
            break;
        case DT_LNK:
            *type = Type::SymbolicLink;
            break;
        case DT_UNKNOWN:
            *type = Type::Unknown;
            break;
        default:
            *type = Type::Other;
            break;
        }
        *nameLength = qsizetype(std::strlen(name));
        return name;
    }
    return nullptr;
}

RawDirectory::Status RawDirectory::entryStatus(const char *name, bool followLinks) const
{
    if (!isOpen())
        return {};
    return lookAt(m_stream.descriptor(), name, followLinks ? 0 : AT_SYMLINK_NOFOLLOW);
}
