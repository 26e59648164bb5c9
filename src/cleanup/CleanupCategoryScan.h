#pragma once

// Measures the category table: for every existing folder of every row its `du` size and its file
// count, side by side, under one job token so a stop ends exactly this scan's processes; a folder with
// no entries measures 0. Then drops the rows of size 0 and sorts the rest largest first, stably.
// Blocking; call on a worker.

#include "cleanup/CleanupCategory.h"

#include <QList>

class CleanupCategoryScan
{
public:
    // Sizes and counts of every row but "empty-folders", whose figures come with it.
    static void measure(QList<CleanupCategory> &rows, quint64 job);
    // Records what each folder of every row but "empty-folders" is now (scannedFolders).
    static void recordFolders(QList<CleanupCategory> &rows);
    static QList<CleanupCategory> keepAndSort(const QList<CleanupCategory> &rows);
    // Allocated bytes of one folder as `du -sk` gives them; 0 for a folder without entries or on failure.
    static qint64 folderSize(const QString &path, quint64 job);
};
