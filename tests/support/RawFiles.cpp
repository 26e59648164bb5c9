/*
 * Thin wrappers over POSIX calls on raw byte paths, going through LongPath for paths of any
 * length. snapshot builds on them: it walks a tree with names, which uses openFolder, and reads
 * contents with readFile, giving a map two moments of a fixture can be compared by.
 */
#include "RawFiles.h"

#include "platform/LongPath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

bool RawFiles::writeFile(const QByteArray &path, const QByteArray &contents, int mode)
{
    const int fd = LongPath::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode_t(mode));
    if (fd < 0)
        return false;
    const bool written = ::write(fd, contents.constData(), size_t(contents.size())) == ssize_t(contents.size());
    // fchmod after open, because open's mode is cut by the umask and ignored when the file already
    // exists.
    const bool moded = ::fchmod(fd, mode_t(mode)) == 0;
    return ::close(fd) == 0 && written && moded;
}

QByteArray RawFiles::readFile(const QByteArray &path)
{
    const int fd = LongPath::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    // Starts empty but not null, so an empty file reads as empty, apart from the null array of a
    // failure.
    QByteArray contents("");
    char buffer[65536];
    ssize_t count;
    while ((count = ::read(fd, buffer, sizeof buffer)) > 0)
        contents.append(buffer, count);
    ::close(fd);
    // count is 0 at end of file and negative when a read failed, which throws away what was read
    // before.
    return count < 0 ? QByteArray() : contents;
}

bool RawFiles::makeFolder(const QByteArray &path, int mode)
{
    return LongPath::at(AT_FDCWD, path.constData(),
                        [mode](int folder, const char *name) {
                            // fchmodat after mkdirat for the same reason as in writeFile: the
                            // umask may have taken bits from the mode.
                            return ::mkdirat(folder, name, mode_t(mode)) == 0
                                    && ::fchmodat(folder, name, mode_t(mode), 0) == 0
                                ? 0
                                : -1;
                        })
        == 0;
}

bool RawFiles::makeLink(const QByteArray &target, const QByteArray &path)
{
    return LongPath::at(
               AT_FDCWD, path.constData(),
               [&target](int folder, const char *name) { return ::symlinkat(target.constData(), folder, name); })
        == 0;
}

bool RawFiles::exists(const QByteArray &path)
{
    struct stat status;
    return LongPath::stat(AT_FDCWD, path.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

int RawFiles::mode(const QByteArray &path)
{
    struct stat status;
    return LongPath::stat(AT_FDCWD, path.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0 ? int(status.st_mode & 07777)
                                                                                         : -1;
}

DIR *RawFiles::openFolder(const QByteArray &path)
{
    const int fd = LongPath::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // On success fdopendir owns fd and closedir closes it; on failure fd is closed here.
    DIR *folder = fd < 0 ? nullptr : ::fdopendir(fd);
    if (fd >= 0 && !folder)
        ::close(fd);
    return folder;
}

QList<QByteArray> RawFiles::names(const QByteArray &folder)
{
    QList<QByteArray> result;
    DIR *dir = openFolder(folder);
    if (!dir)
        return result;
    while (const dirent *entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            result.append(QByteArray(entry->d_name));
    }
    ::closedir(dir);
    // readdir gives no order; sorting by bytes makes the list, and snapshot's walk, the same on
    // every run.
    std::sort(result.begin(), result.end());
    return result;
}

QMap<QByteArray, QByteArray> RawFiles::snapshot(const QByteArray &root)
{
    QMap<QByteArray, QByteArray> items;
    // Breadth-first from the root, whose relative path is the empty key.
    QList<QByteArray> pending{QByteArray("")};
    while (!pending.isEmpty()) {
        const QByteArray relative = pending.takeFirst();
        const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
        struct stat status;
        if (::lstat(path.constData(), &status) != 0)
            continue;
        // Permission bits in octal, so mode 0644 reads "644".
        const QByteArray mode = QByteArray::number(status.st_mode & 07777, 8);
        if (S_ISLNK(status.st_mode)) {
            char target[4096];
            const ssize_t length = ::readlink(path.constData(), target, sizeof target);
            // readlink does not end the text with a null, so length bounds it; a failed readlink
            // gives an empty target.
            items.insert(relative, "link " + QByteArray(target, length < 0 ? 0 : length));
        } else if (S_ISDIR(status.st_mode)) {
            items.insert(relative, "folder " + mode);
            for (const QByteArray &name : names(path))
                pending.append(relative.isEmpty() ? name : relative + '/' + name);
        } else {
            items.insert(relative, "file " + mode + ' ' + readFile(path));
        }
    }
    return items;
}
