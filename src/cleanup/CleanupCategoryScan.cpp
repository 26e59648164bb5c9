#include "CleanupCategoryScan.h"

#include "cleanup/CategoryFolder.h"
#include "cleanup/CleanupFileLister.h"
#include "foundation/DiskService.h"
#include "platform/FileStatus.h"
#include "platform/ProcessRegistry.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace {

qint64 wholeKibibytes(qint64 bytes)
{
    return (bytes + 1023) / 1024 * 1024;
}

} // namespace

CleanupCategoryScan::Figures CleanupCategoryScan::figures(const CleanupCategory &category, const QDateTime &now,
                                                          quint64 job, const QString &trashFiles)
{
    const bool oldOnly = category.isOldDownloads();
    const bool deletedForGood = category.isTrash();
    const QString homeTrash = deletedForGood ? QString() : CategoryFolder::homeTrashOf(trashFiles);
    std::optional<qint64> before;
    if (oldOnly)
        before = now.addSecs(-CleanupFileLister::OldAgeSeconds).toMSecsSinceEpoch();

    std::vector<SizeWalk::Item> items;
    std::vector<qsizetype> folderOf; // the measured folder each item lies in
    QStringList measured;
    QStringList elsewhere;
    for (const QString &path : CategoryFolder::distinctFolders(category.paths)) {
        const auto scanned = category.scannedFolders.constFind(path);
        if (scanned == category.scannedFolders.cend() || !scanned->isDirectory)
            continue;
        const CategoryFolder folder = CategoryFolder::open(path, homeTrash, deletedForGood);
        if (!folder.elsewhere().isEmpty())
            elsewhere.append(folder.elsewhere());
        // Only the folder recordFolders looked at a moment ago.
        if (!folder.isOpen() || !scanned->matches(folder.status()))
            continue;
        for (const CategoryFolder::Item &item : folder.items()) {
            items.push_back({folder.realPathOf(item.below), before});
            folderOf.push_back(measured.size());
        }
        measured.append(path);
    }
    if (items.empty())
        return Figures{0, 0, elsewhere};

    // Stops at mounts: a move within one file system never takes what another one holds.
    SizeWalk walk(nullptr, SizeWalk::defaultThreads(), SizeWalk::Mounts::Stop);
    const ProcessRegistry::StopRegistration registration(
        walk.stopFlag(), DiskService::probeContextName(DiskService::ProbeContext::Generic), job);
    const std::vector<SizeWalk::Totals> totals = walk.measure(items, SizeWalk::LinkScope::Shared);
    if (walk.isStopped())
        return {};

    qint64 held = 0;
    qint64 whole = 0;
    qint64 entries = 0; // what a clean takes that is no bare folder
    Figures figures;
    figures.elsewhere = elsewhere;
    QList<bool> holds(measured.size(), false);
    for (size_t i = 0; i < totals.size(); ++i) {
        const SizeWalk::Totals &each = totals[i];
        const qint64 counted = oldOnly ? each.files : each.files + each.others + each.unreadable;
        held += heldBytes(each);
        whole += each.bytes;
        entries += counted;
        figures.files += each.files;
        if (counted > 0)
            holds[folderOf[i]] = true;
    }
    // Deleting an item for good frees its bare folders too; moving it, they count nothing.
    figures.size = wholeKibibytes(deletedForGood && entries > 0 ? whole : held);
    // The Trash keeps a row for links or trees its owner cannot read: those are what its row counts then.
    if (deletedForGood)
        figures.files = entries;
    // A stand-in for the size walk (tests) gives each folder's bytes.
    if (DiskService::hasSizeProbe() && !oldOnly) {
        figures.size = 0;
        for (qsizetype i = 0; i < measured.size(); ++i) {
            if (holds.at(i))
                figures.size += DiskService::shared().duSize(measured.at(i), DiskService::ProbeContext::Generic, job);
        }
    }
    return figures;
}

CleanupCategoryScan::Figures CleanupCategoryScan::folderFigures(const QString &path, quint64 job,
                                                                const std::optional<QDateTime> &modifiedBefore)
{
    CleanupCategory category;
    category.id = modifiedBefore ? QString::fromLatin1(CleanupCategory::OldDownloadsId) : QStringLiteral("folder");
    category.paths = {path};
    QList<CleanupCategory> recorded{category};
    recordFolders(recorded);
    const QDateTime now =
        modifiedBefore ? modifiedBefore->addSecs(CleanupFileLister::OldAgeSeconds) : QDateTime::currentDateTimeUtc();
    return figures(recorded.constFirst(), now, job, {});
}

void CleanupCategoryScan::measure(QList<CleanupCategory> &rows, const QDateTime &now, quint64 job,
                                  const QString &trashFiles)
{
    // Each row's walk runs on a thread of its own, and a big one borrows helpers: the scan takes about as long as its
    // largest row rather than the sum of all.
    std::vector<Figures> found(size_t(rows.size()));
    std::vector<std::thread> threads;
    threads.reserve(size_t(rows.size()));
    const QList<CleanupCategory> &measured = rows;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (measured.at(i).isEmptyFolders())
            continue;
        threads.emplace_back([&found, &measured, i, &now, job, &trashFiles] {
            found[size_t(i)] = figures(measured.at(i), now, job, trashFiles);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEmptyFolders())
            continue;
        rows[i].size = found[size_t(i)].size;
        rows[i].fileCount = found[size_t(i)].files;
        rows[i].elsewhere = found[size_t(i)].elsewhere;
    }
}

QList<CleanupCategory> CleanupCategoryScan::keepAndSort(const QList<CleanupCategory> &rows)
{
    QList<CleanupCategory> kept;
    for (const CleanupCategory &row : rows) {
        // A Trash holding only a link frees next to nothing, yet it can be emptied here; any other row holding
        // nothing but links would read "0 B".
        // A row whose folder leads elsewhere stays to say so, though it offers nothing there.
        if (row.size > 0 || row.isEmptyFolders() || (row.isTrash() && row.fileCount > 0) || !row.elsewhere.isEmpty())
            kept.append(row);
    }
    std::stable_sort(kept.begin(), kept.end(),
                     [](const CleanupCategory &a, const CleanupCategory &b) { return a.size > b.size; });
    return kept;
}

void CleanupCategoryScan::recordFolders(QList<CleanupCategory> &rows)
{
    for (CleanupCategory &row : rows) {
        if (row.isEmptyFolders())
            continue;
        for (const QString &path : std::as_const(row.paths)) {
            const ItemIdentity identity = ItemIdentity::of(CategoryFolder::resolved(path));
            if (identity.known)
                row.scannedFolders.insert(path, identity);
        }
    }
}
