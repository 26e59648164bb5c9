#include "LocalFiles.h"

#include "platform/ErrnoKeeper.h"
#include "platform/FileDescriptor.h"
#include "platform/FileName.h"
#include "platform/KnownFolders.h"
#include "platform/LongPath.h"
#include "platform/PathBytes.h"

#include <QHash>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// realpath gives up past PATH_MAX; a plain absolute path whose folders and item are no links is its own real path.
QByteArray plainLongPath(const QByteArray &path)
{
    const ErrnoKeeper keeper;
    if (!PathBytes::isPlainAbsolute(path) || path == "/")
        return {};
    const FileDescriptor folder(LongPath::openFolderWithoutLinks(PathBytes::parentOf(path).constData()));
    struct stat status;
    if (!folder.isOpen()
        || ::fstatat(folder.get(), path.mid(path.lastIndexOf('/') + 1).constData(), &status, AT_SYMLINK_NOFOLLOW) != 0
        || S_ISLNK(status.st_mode))
        return {};
    return path;
}

int makeFolderAt(const QByteArray &path)
{
    return LongPath::at(AT_FDCWD, path.constData(), [](int in, const char *rest) { return ::mkdirat(in, rest, 0777); });
}

} // namespace

int LocalFiles::makeFolder(const QString &path)
{
    return makeFolderAt(FileName::encode(path)) == 0 ? 0 : errno;
}

int LocalFiles::makeFolderPath(const QString &path)
{
    const QByteArray encoded = FileName::encode(path);
    struct stat status;
    if (LongPath::stat(AT_FDCWD, encoded.constData(), &status) == 0)
        return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    // Each prefix ending before a "/" is made first; a prefix that exists (a folder or a link to one) is fine.
    for (qsizetype slash = encoded.indexOf('/', 1); slash >= 0; slash = encoded.indexOf('/', slash + 1)) {
        const QByteArray prefix = encoded.left(slash);
        if (makeFolderAt(prefix) != 0 && errno != EEXIST)
            return errno;
    }
    if (makeFolderAt(encoded) == 0)
        return 0;
    const int code = errno;
    if (code == EEXIST && LongPath::stat(AT_FDCWD, encoded.constData(), &status) == 0 && S_ISDIR(status.st_mode))
        return 0;
    return code;
}

namespace {

// None unless path is a regular file; the descriptor is still non-blocking.
FileDescriptor openRegular(const QString &path, struct stat &status)
{
    const QByteArray encoded = FileName::encode(path);
    // Opening some devices has effects of its own, so anything but a regular file is not even opened.
    if (LongPath::stat(AT_FDCWD, encoded.constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileDescriptor();
    // Non-blocking and checked again on the descriptor: the item may have been swapped for a FIFO meanwhile.
    FileDescriptor file(LongPath::open(encoded.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return FileDescriptor();
    return file;
}

} // namespace

bool LocalFiles::openRegularFile(const QString &path, QFile &file)
{
    struct stat status
    {
    };
    FileDescriptor fd = openRegular(path, status);
    if (!fd.isOpen())
        return false;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0
        || !file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return false;
    // The file closes it now.
    fd.release();
    return true;
}

std::optional<QByteArray> LocalFiles::readRegularFilePrefix(const QString &path, qint64 maxBytes)
{
    struct stat status
    {
    };
    const FileDescriptor fd = openRegular(path, status);
    if (!fd.isOpen())
        return std::nullopt;

    QByteArray bytes;
    const qint64 wanted = std::max<qint64>(0, maxBytes);
    bytes.resize(qsizetype(std::min<qint64>(wanted, std::max<qint64>(status.st_size, 0))));
    qsizetype filled = 0;
    bool failed = false;
    while (filled < bytes.size()) {
        const ssize_t count = ::read(fd.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (count > 0) {
            filled += count;
        } else if (count == 0) {
            break;
        } else if (errno != EINTR) {
            failed = true;
            break;
        }
    }
    if (failed)
        return std::nullopt;
    bytes.truncate(filled);
    return bytes;
}

QByteArray LocalFiles::canonicalPath(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return errno == ENAMETOOLONG ? plainLongPath(path) : QByteArray();
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

QList<QByteArray> LocalFiles::canonicalPaths(const QList<QByteArray> &paths)
{
    QHash<QByteArray, QByteArray> folders; // as given, and resolved (empty when that failed)
    QList<QByteArray> resolved;
    resolved.reserve(paths.size());
    for (const QByteArray &path : paths) {
        const qsizetype slash = path.lastIndexOf('/');
        const QByteArray name = path.mid(slash + 1);
        struct stat status
        {
        };
        if (slash > 0 && !name.isEmpty() && name != "." && name != ".."
            && LongPath::stat(AT_FDCWD, path.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
            && !S_ISLNK(status.st_mode)) {
            const QByteArray folder = path.left(slash);
            auto found = folders.constFind(folder);
            if (found == folders.cend())
                found = folders.insert(folder, canonicalPath(folder));
            if (!found->isEmpty()) {
                resolved.append(*found == "/" ? '/' + name : *found + '/' + name);
                continue;
            }
        }
        resolved.append(canonicalPath(path));
    }
    return resolved;
}

QString LocalFiles::homePath()
{
    return KnownFolders::userHome();
}
