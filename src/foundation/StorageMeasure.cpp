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

using Place = MountBoundary::Place;

// Where a folder lies in its file system, so that a folder a bind mount shows again is known as the same.
Place placeOf(const MountBoundary &mounts, const QString &path)
{
    return mounts.placeOrPath(FileName::encode(path));
}

// A folder measured for a row, with its whole size.
struct MeasuredFolder
{
    QString path;
    Place place;
    qint64 size = 0;
    qsizetype row = 0;
};

// Whether the walk of folder counts what lies at place: place is folder's own or lies inside it in their file system,
// and no mount hides it on the way down from folder.
bool reaches(const MountBoundary &mounts, const MeasuredFolder &folder, const Place &place)
{
    return mounts.reaches(FileName::encode(folder.path), folder.place, place);
}

// What folder holds beyond the earlier rows' folders its walk reaches: its size less theirs. Only the outermost
// of nested earlier folders is taken off, as its size already holds the inner ones; one behind a mount was never
// counted in it.
qint64 sizeBeyond(const MountBoundary &mounts, const MeasuredFolder &folder, const QList<MeasuredFolder> &earlier)
{
    QList<const MeasuredFolder *> inside;
    for (const MeasuredFolder &each : earlier) {
        if (each.place != folder.place && reaches(mounts, folder, each.place))
            inside.append(&each);
    }
    qint64 size = folder.size;
    for (const MeasuredFolder *each : inside) {
        const bool nested = std::any_of(inside.cbegin(), inside.cend(), [&](const MeasuredFolder *other) {
            return other != each && reaches(mounts, *other, each->place);
        });
        if (!nested)
            size -= each->size;
    }
    return std::max<qint64>(0, size);
}

// The bytes a file of the program's own takes on the disk, and the row whose walk counted them: the row of the
// innermost measured folder whose walk reaches it. Only a regular file of one link is the program's alone; nothing
// (allocated 0) when it is not there or is not that.
std::pair<qsizetype, qint64> countedOwnFile(const MountBoundary &mounts, const QString &path,
                                            const QList<MeasuredFolder> &measured)
{
    const QByteArray folder = LocalFiles::canonicalPath(FileName::encode(QFileInfo(path).path()));
    if (folder.isEmpty())
        return {-1, 0};
    const QString real = FileName::decode(folder) + u'/' + QFileInfo(path).fileName();
    const FileStatus status = FileStatus::of(real);
    if (!status.exists || status.kind != FileStatus::Kind::Regular || status.links != 1)
        return {-1, 0};
    const Place place = placeOf(mounts, real);
    const MeasuredFolder *holder = nullptr;
    for (const MeasuredFolder &each : measured) {
        if (reaches(mounts, each, place) && (!holder || each.place.path.size() > holder->place.path.size()))
            holder = &each;
    }
    if (!holder)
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

// Every folder is measured once, by the first row that names it: a row leaves out its folders that an earlier
// folder's walk reaches (the same folder, one inside it, or one a bind mount shows again elsewhere), and takes off the
// earlier folders its own walk reaches. So the rows never add up to more than the disk holds, which is the home's: a
// folder on another disk counts nothing, nor does what is mounted below a folder (the storage probes stay on their
// disk). Links are resolved first: a walk does not follow a link it is given, and two paths to one folder must count
// as one.
QList<StorageCategory> StorageMeasure::breakdown(const QList<QStringList> &rowFolders, const QString &home,
                                                 const QStringList &ownFiles, quint64 job)
{
    const MountBoundary mounts;
    QList<qint64> totals;
    QList<MeasuredFolder> measured;
    for (qsizetype i = 0; i < rowFolders.size(); ++i) {
        qint64 total = 0;
        for (const QString &folder : resolved(rowFolders.at(i))) {
            if (!FileStatus::of(folder).isDirectory() || !HomeDisk::onSameDisk(folder, home))
                continue;
            MeasuredFolder each{folder, placeOf(mounts, folder), 0, i};
            if (std::any_of(measured.cbegin(), measured.cend(),
                            [&](const MeasuredFolder &earlier) { return reaches(mounts, earlier, each.place); }))
                continue;
            each.size = DiskService::shared().duSize(folder, DiskService::ProbeContext::Storage, job);
            total += sizeBeyond(mounts, each, measured);
            measured.append(std::move(each));
        }
        totals.append(total);
    }
    // The program's own files (its space reserve) are nobody's data: the disk's used space holds them, no row does.
    for (const QString &file : ownFiles) {
        const auto [row, bytes] = countedOwnFile(mounts, file, measured);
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

// Roots that are the same folder or lie inside an earlier root (by path, or as a bind mount shows it again) are listed
// once, by the earlier root; an entry that is itself another root is left to that root, which lists what is inside it.
QList<LargeDirectory> StorageMeasure::largest(const QStringList &roots, quint64 job)
{
    const MountBoundary mounts;
    QStringList kept;
    QList<MeasuredFolder> keptResolved;
    for (const QString &root : roots) {
        const QStringList real = resolved({root});
        if (real.isEmpty() || !FileStatus::of(real.first()).isDirectory())
            continue;
        const MeasuredFolder folder{real.first(), placeOf(mounts, real.first())};
        if (std::any_of(keptResolved.cbegin(), keptResolved.cend(), [&](const MeasuredFolder &earlier) {
                return KnownFolders::isSameOrInside(folder.path, earlier.path)
                    || reaches(mounts, earlier, folder.place);
            }))
            continue;
        kept.append(root);
        keptResolved.append(folder);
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
            const Place place = placeOf(mounts, childPath(keptResolved.at(r).path, entry.name));
            if (std::any_of(keptResolved.cbegin(), keptResolved.cend(),
                            [&place](const MeasuredFolder &other) { return other.place == place; }))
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
