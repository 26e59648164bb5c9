#include "CleanupCategoryScan.h"

#include "cleanup/CleanupFileCounter.h"
#include "foundation/DiskService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

#include <algorithm>
#include <thread>
#include <vector>

qint64 CleanupCategoryScan::folderSize(const QString &path, quint64 job)
{
    // `du` gives an empty folder its own 4 KB, which would keep an emptied Trash or cache listed.
    RawDirectory folder(FileName::encode(path));
    if (folder.isOpen()) {
        RawDirectory::Type type;
        qsizetype length = 0;
        if (!folder.nextEntry(&type, &length))
            return 0;
    }
    return DiskService::shared().duSize(path, DiskService::ProbeContext::Generic, job);
}

void CleanupCategoryScan::measure(QList<CleanupCategory> &rows, quint64 job)
{
    struct Probe {
        qsizetype row;
        QString path;
        qint64 size = 0;
        qint64 count = 0;
    };
    std::vector<Probe> probes;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEmptyFolders())
            continue;
        for (const QString &path : rows.at(i).paths) {
            if (FileStatus::of(path).exists)
                probes.push_back({i, path});
        }
    }

    const ProcessTag tag{DiskService::probeContextName(DiskService::ProbeContext::Generic), job};
    // Each folder's `du` and `find` run on threads of their own: a handful of folders, each waiting on a
    // child process, so the scan takes as long as its largest folder rather than the sum of all.
    std::vector<std::thread> threads;
    threads.reserve(probes.size() * 2);
    for (Probe &probe : probes) {
        threads.emplace_back([&probe, job] { probe.size = folderSize(probe.path, job); });
        threads.emplace_back([&probe, &tag] { probe.count = CleanupFileCounter::count(probe.path, tag); });
    }
    for (std::thread &thread : threads)
        thread.join();

    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isEmptyFolders())
            continue;
        rows[i].size = 0;
        rows[i].fileCount = 0;
    }
    for (const Probe &probe : probes) {
        rows[probe.row].size += probe.size;
        rows[probe.row].fileCount += probe.count;
    }
}

QList<CleanupCategory> CleanupCategoryScan::keepAndSort(const QList<CleanupCategory> &rows)
{
    QList<CleanupCategory> kept;
    for (const CleanupCategory &row : rows) {
        if (row.size > 0)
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
            const FileStatus status = FileStatus::of(path);
            if (status.exists)
                row.scannedFolders.insert(path, status);
        }
    }
}
