#include "AllocatedSize.h"

#include "platform/FileName.h"

#include <QByteArrayList>
#include <QSet>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

using InodeKey = std::pair<quint64, quint64>;

qint64 blocksOf(const struct stat &status)
{
    return qint64(status.st_blocks) * 512;
}

qint64 measureEntry(int parent, const char *name, QSet<InodeKey> &seenLinks)
{
    struct stat status {};
    if (::fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return 0;
    if (!S_ISDIR(status.st_mode)) {
        if (status.st_nlink > 1) {
            const InodeKey key{quint64(status.st_dev), quint64(status.st_ino)};
            if (seenLinks.contains(key))
                return 0;
            seenLinks.insert(key);
        }
        return blocksOf(status);
    }
    qint64 total = blocksOf(status);
    const int descriptor = ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return total;
    DIR *folder = ::fdopendir(descriptor);
    if (!folder) {
        ::close(descriptor);
        return total;
    }
    while (const dirent *entry = ::readdir(folder)) {
        const char *entryName = entry->d_name;
        if (entryName[0] == '.' && (entryName[1] == '\0' || (entryName[1] == '.' && entryName[2] == '\0')))
            continue;
        total += measureEntry(::dirfd(folder), entryName, seenLinks);
    }
    ::closedir(folder);
    return total;
}

} // namespace

qint64 AllocatedSize::of(const QString &path)
{
    QSet<InodeKey> seenLinks;
    return measureEntry(AT_FDCWD, FileName::encode(path).constData(), seenLinks);
}
