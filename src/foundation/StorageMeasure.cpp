#include "StorageMeasure.h"

#include "foundation/DiskService.h"
#include "foundation/HomeDisk.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"

#include <QFileInfo>
#include <QUuid>

#include <algorithm>

namespace {

using UserFolder = KnownFolders::UserFolder;

// Where a breakdown row's folders come from.
enum class RowFolders { Software, AppData, User };

struct StorageRow
{
    const char *name;
    const char *color;
    const char *icon;
    RowFolders folders;
    UserFolder userFolder;
};

// The breakdown rows in order.
constexpr StorageRow StorageRows[] = {
    {"Applications", "58a6ff", "app.fill", RowFolders::Software, UserFolder::Documents},
    {"Documents", "a371f7", "doc.fill", RowFolders::User, UserFolder::Documents},
    {"App Data", "3fb950", "books.vertical.fill", RowFolders::AppData, UserFolder::Documents},
    {"Downloads", "da3633", "arrow.down.circle.fill", RowFolders::User, UserFolder::Download},
    {"Pictures", "d29922", "photo.fill", RowFolders::User, UserFolder::Pictures},
    {"Music", "39d2c0", "music.note", RowFolders::User, UserFolder::Music},
    {"Desktop", "f778ba", "desktopcomputer", RowFolders::User, UserFolder::Desktop},
};

constexpr UserFolder LargestDirUserFolders[] = {UserFolder::Documents, UserFolder::Download, UserFolder::Pictures,
                                                UserFolder::Music,     UserFolder::Desktop,  UserFolder::Videos};

// An item is there when a look that follows links finds it: a dangling link is no candidate.
bool existsFollowingLinks(const QString &path)
{
    return FileStatus::ofTarget(path).exists;
}

// Each path with its links resolved; those that do not resolve are left out.
QStringList resolved(const QStringList &paths)
{
    QStringList result;
    for (const QString &path : paths) {
        const QByteArray real = LocalFiles::canonicalPath(FileName::encode(path));
        if (!real.isEmpty())
            result.append(FileName::decode(real));
    }
    return result;
}

// A folder measured for a row, with its whole size.
struct MeasuredFolder
{
    QString path;
    qint64 size = 0;
    qsizetype row = 0;
};

// Whether a walk of folder that stays on its disk reaches path, which lies inside it: no mount lies on the way.
bool reachedWithinDisk(const QString &folder, const QString &path)
{
    const QByteArrayList mounts = MountBoundary::mountPointsAtOrBelow(FileName::encode(folder));
    return std::none_of(mounts.cbegin(), mounts.cend(), [&folder, &path](const QByteArray &mount) {
        const QString point = FileName::decode(mount);
        return point != folder && KnownFolders::isSameOrInside(path, point);
    });
}

// What folder holds beyond the earlier rows' folders inside it: its size less theirs. Only the outermost
// of nested earlier folders is taken off, as its size already holds the inner ones; one behind a mount was never
// counted in it.
qint64 sizeBeyond(const QString &folder, qint64 size, const QList<MeasuredFolder> &earlier)
{
    QList<const MeasuredFolder *> inside;
    for (const MeasuredFolder &each : earlier) {
        if (each.path != folder && KnownFolders::isSameOrInside(each.path, folder)
            && reachedWithinDisk(folder, each.path))
            inside.append(&each);
    }
    for (const MeasuredFolder *each : inside) {
        const bool nested = std::any_of(inside.cbegin(), inside.cend(), [each](const MeasuredFolder *other) {
            return other != each && KnownFolders::isSameOrInside(each->path, other->path);
        });
        if (!nested)
            size -= each->size;
    }
    return std::max<qint64>(0, size);
}

// The bytes a file of the program's own takes on the disk, and the row whose walk counted them: the row of the
// innermost measured folder that holds it. Only a regular file of one link is the program's alone; nothing
// (allocated 0) when it is not there or is not that.
std::pair<qsizetype, qint64> countedOwnFile(const QString &path, const QList<MeasuredFolder> &measured)
{
    const QByteArray folder = LocalFiles::canonicalPath(FileName::encode(QFileInfo(path).path()));
    if (folder.isEmpty())
        return {-1, 0};
    const QString real = FileName::decode(folder) + u'/' + QFileInfo(path).fileName();
    const FileStatus status = FileStatus::of(real);
    if (!status.exists || status.kind != FileStatus::Kind::Regular || status.links != 1)
        return {-1, 0};
    const MeasuredFolder *holder = nullptr;
    for (const MeasuredFolder &each : measured) {
        if (KnownFolders::isSameOrInside(real, each.path) && (!holder || each.path.size() > holder->path.size()))
            holder = &each;
    }
    if (!holder || !reachedWithinDisk(holder->path, real))
        return {-1, 0};
    return {holder->row, status.allocated};
}

} // namespace

QList<QStringList> StorageMeasure::rowFolders(const KnownFolders &folders, const QStringList &softwareFolders)
{
    QList<QStringList> result;
    for (const StorageRow &row : StorageRows) {
        switch (row.folders) {
        case RowFolders::Software:
            result.append(softwareFolders);
            break;
        case RowFolders::AppData:
            result.append(folders.appDataFolders());
            break;
        case RowFolders::User:
            result.append(QStringList{folders.userFolder(row.userFolder)});
            break;
        }
    }
    return result;
}

QStringList StorageMeasure::largestRoots(const QString &applicationsRoot, const KnownFolders &folders)
{
    QStringList roots{applicationsRoot};
    roots.append(folders.appDataFolders());
    for (UserFolder folder : LargestDirUserFolders)
        roots.append(folders.userFolder(folder));
    return roots;
}

// Every folder is measured once, by the first row that names it: a row leaves out its folders that
// equal or lie inside an earlier row's folder, and takes off the earlier folders that lie inside its
// own. So the rows never add up to more than the disk holds, which is the home's: a folder on another disk counts
// nothing, nor does what is mounted below a folder (the storage probes stay on their disk). Links are resolved first:
// a walk does not follow a link it is given, and two paths to one folder must count as one.
QList<StorageCategory> StorageMeasure::breakdown(const QList<QStringList> &rowFolders, const QString &home,
                                                 const QStringList &ownFiles, quint64 job)
{
    QList<qint64> totals;
    QList<MeasuredFolder> measured;
    for (qsizetype i = 0; i < rowFolders.size(); ++i) {
        QStringList taken;
        for (const MeasuredFolder &each : std::as_const(measured))
            taken.append(each.path);
        const QStringList own =
            KnownFolders::notInside(KnownFolders::withoutOverlaps(resolved(rowFolders.at(i))), taken);
        qint64 total = 0;
        for (const QString &folder : own) {
            if (!HomeDisk::onSameDisk(folder, home))
                continue;
            const qint64 size = DiskService::shared().duSize(folder, DiskService::ProbeContext::Storage, job);
            total += sizeBeyond(folder, size, measured);
            measured.append({folder, size, i});
        }
        totals.append(total);
    }
    // The program's own files (its space reserve) are nobody's data: the disk's used space holds them, no row does.
    for (const QString &file : ownFiles) {
        const auto [row, bytes] = countedOwnFile(file, measured);
        if (row >= 0)
            totals[row] = std::max<qint64>(0, totals.at(row) - bytes);
    }
    QList<StorageCategory> rows;
    for (qsizetype i = 0; i < totals.size(); ++i) {
        const StorageRow &row = StorageRows[i];
        rows.append({QUuid::createUuid(),
                     QString::fromLatin1(row.name),
                     totals.at(i),
                     QString::fromLatin1(row.color),
                     QString::fromLatin1(row.icon),
                     {}});
    }
    return rows;
}

// Roots that are the same folder or lie inside an earlier root are listed once, by the earlier root;
// an entry that is itself another root is left to that root, which lists what is inside it.
QList<LargeDirectory> StorageMeasure::largest(const QStringList &roots, quint64 job)
{
    QStringList kept;
    QStringList keptResolved;
    for (const QString &root : roots) {
        const QStringList real = KnownFolders::withoutOverlaps(resolved({root}));
        if (real.isEmpty() || KnownFolders::notInside(real, keptResolved).isEmpty())
            continue;
        kept.append(root);
        keptResolved.append(real.first());
    }

    QList<LargeDirectory> found;
    for (qsizetype r = 0; r < kept.size(); ++r) {
        const QString &root = kept.at(r);
        const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(root, false);
        if (!entries)
            continue;
        for (const DirectoryEntry &entry : *entries) {
            const QString path = childPath(root, entry.name);
            if (!existsFollowingLinks(path))
                continue;
            if (keptResolved.contains(childPath(keptResolved.at(r), entry.name)))
                continue;
            const qint64 size = DiskService::shared().duSize(path, DiskService::ProbeContext::LargestDirs, job);
            if (size >= DiskService::LargestDirsFloor)
                found.append({QUuid::createUuid(), entry.name, path, size});
        }
    }
    return largestFirst(std::move(found), DiskService::LargestDirsLimit);
}

QList<LargeDirectory> StorageMeasure::largestFirst(QList<LargeDirectory> items, qsizetype limit)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const LargeDirectory &a, const LargeDirectory &b) { return a.size > b.size; });
    if (items.size() > limit)
        items.resize(limit);
    return items;
}

QString StorageMeasure::childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
