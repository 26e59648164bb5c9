#include "CleanupCategoryScan.h"

#include "cleanup/CleanupFileLister.h"
#include "foundation/DiskService.h"
#include "platform/FileStatus.h"

#include <algorithm>
#include <thread>
#include <vector>

CleanupCategoryScan::Figures CleanupCategoryScan::folderFigures(const QString &path, quint64 job,
                                                                const std::optional<QDateTime> &modifiedBefore)
{
    const std::optional<SizeWalk::Totals> totals =
        DiskService::shared().measure(path, DiskService::ProbeContext::Generic, job, modifiedBefore);
    // `du` gives a folder its own blocks: an emptied Trash, or the bare folders a clean of a category's files
    // leaves behind, would stay listed with nothing in them to clean.
    if (!totals || totals->files == 0)
        return {};
    return {heldBytes(*totals), totals->files};
}

void CleanupCategoryScan::measure(QList<CleanupCategory> &rows, const QDateTime &now, quint64 job)
{
    struct Probe {
        qsizetype row;
        QString path;
        std::optional<QDateTime> modifiedBefore;
        Figures figures;
    };
    const QDateTime cutoff = now.addSecs(-CleanupFileLister::OldAgeSeconds);
    std::vector<Probe> probes;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEmptyFolders())
            continue;
        for (const QString &path : rows.at(i).paths) {
            // recordFolders looked at every folder a moment ago: only those it found are measured.
            if (!rows.at(i).scannedFolders.contains(path))
                continue;
            // Old Downloads removes only its old files: its figures are theirs, not the whole folder's.
            std::optional<QDateTime> modifiedBefore;
            if (rows.at(i).isOldDownloads())
                modifiedBefore = cutoff;
            probes.push_back({i, path, modifiedBefore, {}});
        }
    }

    // Each folder's walk runs on a thread of its own, and a big one borrows helpers: the scan takes about as long as
    // its largest folder rather than the sum of all.
    std::vector<std::thread> threads;
    threads.reserve(probes.size());
    for (Probe &probe : probes)
        threads.emplace_back([&probe, job] { probe.figures = folderFigures(probe.path, job, probe.modifiedBefore); });
    for (std::thread &thread : threads)
        thread.join();

    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEmptyFolders())
            continue;
        rows[i].size = 0;
        rows[i].fileCount = 0;
    }
    for (const Probe &probe : probes) {
        rows[probe.row].size += probe.figures.size;
        rows[probe.row].fileCount += probe.figures.files;
    }
}

QList<CleanupCategory> CleanupCategoryScan::keepAndSort(const QList<CleanupCategory> &rows)
{
    QList<CleanupCategory> kept;
    for (const CleanupCategory &row : rows) {
        if (row.size > 0 || row.isEmptyFolders())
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
            const ItemIdentity identity = ItemIdentity::of(path);
            if (identity.known)
                row.scannedFolders.insert(path, identity);
        }
    }
}
