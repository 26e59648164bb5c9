#include "platform/PathReach.h"

#include "platform/FileDescriptor.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/MountedPlace.h"

#include <QDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// A link's target is followed this many times when it leads to a link that leads nowhere.
constexpr int MaxLinkHops = 8;

QString parentOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

bool isAbsentError(int error)
{
    return error == ENOENT || error == ENOTDIR || error == ELOOP;
}

// Whether folder, or the folder it leads to, is one of the mount folders.
bool isMountFolder(const QString &folder, const QStringList &mountFolders)
{
    if (mountFolders.contains(folder))
        return true;
    const QByteArray real = LocalFiles::canonicalPath(FileName::encode(folder));
    return !real.isEmpty() && mountFolders.contains(FileName::decode(real));
}

bool isAtOrBelow(const QString &path, const QString &folder)
{
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/');
}

// Whether missing lies above a mount folder that path is at or below: /run/media missing for
// /run/media/USER/CARD/x.
bool holdsMountFolderOf(const QString &missing, const QString &path, const QStringList &mountFolders)
{
    return std::any_of(mountFolders.cbegin(), mountFolders.cend(), [&](const QString &folder) {
        return folder != missing && isAtOrBelow(folder, missing) && isAtOrBelow(path, folder);
    });
}

PathReach::Result judge(const QString &path, const QStringList &mountFolders, bool isFolder, int hops)
{
    using Kind = PathReach::Kind;
    const FileStatus target = FileStatus::ofTarget(path);
    if (target.exists)
        return {Kind::Reached, path, 0};
    if (!isAbsentError(target.error))
        return {Kind::Unreadable, path, target.error};
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString walked;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        walked += u'/' + parts.at(i);
        const bool last = i == parts.size() - 1;
        const FileStatus status = FileStatus::of(walked);
        if (!status.exists) {
            if (!isAbsentError(status.error))
                return {Kind::Unreadable, walked, status.error};
            if (status.error != ENOENT)
                return {Kind::Gone, walked, 0};
            // The first part that is missing: at or right under a mount folder, above the mount folder the path
            // goes through (nothing was ever mounted there since boot), or under an empty mount point.
            const QString parent = parentOf(walked);
            if (isMountFolder(walked, mountFolders) || isMountFolder(parent, mountFolders)
                || holdsMountFolderOf(walked, path, mountFolders))
                return {Kind::NotMounted, walked, 0};
            const QString grandparent = parentOf(parent);
            if (isMountFolder(grandparent, mountFolders)) {
                const FileStatus point = FileStatus::ofTarget(parent);
                const FileStatus above = FileStatus::ofTarget(grandparent);
                if (point.isDirectory() && above.exists && point.device == above.device)
                    return {Kind::NotMounted, parent, 0};
            }
            // Wherever a place was read on a disk that has gone since, what is missing below its mount point is on it.
            if (const QString point = MountedPlace::goneMountAbove(walked); !point.isEmpty())
                return {Kind::NotMounted, point, 0};
            return {Kind::Gone, walked, 0};
        }
        if (status.kind != FileStatus::Kind::SymbolicLink)
            continue;
        const FileStatus through = FileStatus::ofTarget(walked);
        if (through.exists)
            continue;
        if (!isAbsentError(through.error))
            return {Kind::Unreadable, walked, through.error};
        if (!last || isFolder)
            return {Kind::NotMounted, walked, 0};
        // A file that is a link leading nowhere: where it leads decides.
        const QByteArray resolved = LocalFiles::canonicalPath(FileName::encode(parentOf(walked)));
        const std::optional<QString> text = [&]() -> std::optional<QString> {
            QByteArray buffer(4096, '\0');
            const ssize_t length = ::readlink(FileName::encode(walked).constData(), buffer.data(), buffer.size());
            if (length <= 0 || length >= buffer.size())
                return std::nullopt;
            return FileName::decode(buffer.left(length));
        }();
        if (!text || hops >= MaxLinkHops || resolved.isEmpty())
            return {Kind::Gone, walked, 0};
        const QString next = text->startsWith(u'/') ? *text : FileName::decode(resolved) + u'/' + *text;
        return judge(QDir::cleanPath(next), mountFolders, false, hops + 1);
    }
    return {Kind::Gone, path, 0};
}

} // namespace

PathReach::Result PathReach::of(const QString &path, const QStringList &mountFolders, bool isFolder)
{
    if (!path.startsWith(u'/'))
        return {Kind::Gone, path, 0};
    const QString clean = QDir::cleanPath(path);
    Result result = judge(clean, mountFolders, isFolder, 0);
    // A folder that is there must also open to be listed.
    if (isFolder && result.kind == Kind::Reached && FileStatus::ofTarget(clean).isDirectory()) {
        const FileDescriptor folder(::open(FileName::encode(clean).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder.isOpen())
            return {Kind::Unreadable, clean, errno};
    }
    return result;
}

QStringList PathReach::systemMountFolders(const QString &user)
{
    QStringList folders{QStringLiteral("/media")};
    if (!user.isEmpty() && !user.contains(u'/')) {
        folders.append(QStringLiteral("/media/") + user);
        folders.append(QStringLiteral("/run/media/") + user);
    }
    folders.append(QStringLiteral("/mnt"));
    return folders;
}
