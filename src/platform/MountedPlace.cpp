#include "platform/MountedPlace.h"

#include "platform/FileName.h"
#include "platform/LocalFiles.h"
#include "platform/PathBytes.h"

#include <QHash>
#include <QMutex>

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statfs.h>

namespace {

QMutex s_rememberedLock;
// Mount point → the place read on the mount there.
QHash<QByteArray, MountedPlace> s_remembered;

bool isSameMount(const MountBoundary::Mount &a, const MountBoundary::Mount &b)
{
    return a.id == b.id && a.fileSystem == b.fileSystem && a.root == b.root && a.point == b.point
        && a.source == b.source && a.type == b.type;
}

// The id the file system that shows path gives itself; 0 when it cannot be told. The kernel hands a mount's id and
// an anonymous device number to the next mount once they are free, so only this tells a fresh RAM disk, or a disk of
// another file system id, from the one that was there.
quint64 fileSystemIdOf(const QByteArray &path)
{
    struct statfs status
    {
    };
    if (::statfs(path.constData(), &status) != 0)
        return 0;
    quint64 id = 0;
    static_assert(sizeof status.f_fsid == sizeof id);
    std::memcpy(&id, &status.f_fsid, sizeof id);
    return id;
}

// Whether the place's mount still shows its point, by the mount the kernel names for it; without that answer, by the
// table.
bool showsItsPoint(const MountedPlace &place)
{
    const MountBoundary::Mount &mount = place.mount;
    struct statx status
    {
    };
    if (::statx(AT_FDCWD, mount.point.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_MNT_ID, &status) != 0)
        return false;
    if (status.stx_mask & STATX_MNT_ID) {
        if (status.stx_mnt_id != mount.id)
            return false;
    } else if (const std::optional<MountBoundary::Mount> now = MountBoundary().mountOf(mount.point);
               !now || !isSameMount(*now, mount)) {
        return false;
    }
    return fileSystemIdOf(mount.point) == place.fileSystemId;
}

} // namespace

std::optional<MountedPlace> MountedPlace::of(const QString &path, const MountBoundary &table)
{
    const QByteArray real = LocalFiles::canonicalPath(FileName::encode(path));
    if (real.isEmpty())
        return std::nullopt;
    std::optional<MountBoundary::Mount> mount = table.mountOf(real);
    if (!mount)
        return std::nullopt;
    const quint64 id = fileSystemIdOf(mount->point);
    return MountedPlace{real, std::move(*mount), id};
}

bool MountedPlace::isThere(const MountBoundary &now) const
{
    const std::optional<MountBoundary::Mount> mountNow = now.mountOf(realPath);
    return mountNow && isSameMount(*mountNow, mount) && fileSystemIdOf(mount.point) == fileSystemId;
}

bool MountedPlace::isThere() const
{
    return isThere(MountBoundary());
}

QString MountedPlace::point() const
{
    return FileName::decode(mount.point);
}

void MountedPlace::remember(const MountedPlace &place)
{
    if (place.mount.point == "/")
        return;
    const QMutexLocker locker(&s_rememberedLock);
    s_remembered.insert(place.mount.point, place);
}

QString MountedPlace::goneMountAbove(const QString &path)
{
    {
        const QMutexLocker locker(&s_rememberedLock);
        if (s_remembered.isEmpty())
            return {};
    }
    // Its folder as the table names it: reached through links, it lies where they lead.
    QByteArray real = FileName::encode(path);
    if (const QByteArray folder = LocalFiles::canonicalPath(PathBytes::parentOf(real)); !folder.isEmpty())
        real = PathBytes::joined(folder, real.mid(real.lastIndexOf('/') + 1));
    QList<MountedPlace> above;
    {
        const QMutexLocker locker(&s_rememberedLock);
        for (auto each = s_remembered.cbegin(); each != s_remembered.cend(); ++each) {
            if (PathBytes::liesIn(real, each.key()))
                above.append(each.value());
        }
    }
    for (const MountedPlace &place : std::as_const(above)) {
        if (!showsItsPoint(place))
            return place.point();
    }
    return {};
}
