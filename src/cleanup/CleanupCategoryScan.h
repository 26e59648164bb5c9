#pragma once

// Measures the category table: every existing folder of every row by one size walk that gives its `du` size and its
// exact file count, the folders side by side, under one job token so a stop ends exactly this scan's walks; a folder
// that holds no file at any depth measures 0. Then drops the rows of size 0 (but "empty-folders", which frees no bytes
// and is there only when folders were found) and sorts the rest largest first, stably. Blocking; call on a worker.

#include "cleanup/CleanupCategory.h"
#include "platform/SizeWalk.h"

#include <QDateTime>
#include <QList>

#include <optional>

class CleanupCategoryScan
{
public:
    // Sizes and counts of every row but "empty-folders", whose figures come with it; "old-downloads" counts
    // only the files its preview lists, those modified 30 days or more before now. After recordFolders: the
    // folders it found are the ones measured.
    static void measure(QList<CleanupCategory> &rows, const QDateTime &now, quint64 job);
    // Records what each folder of every row but "empty-folders" is now (scannedFolders).
    static void recordFolders(QList<CleanupCategory> &rows);
    static QList<CleanupCategory> keepAndSort(const QList<CleanupCategory> &rows);
    struct Figures {
        qint64 size = 0; // allocated bytes as `du -sk` gives them
        qint64 files = 0; // regular files at any depth
    };
    // One folder's figures; 0 and 0 for a folder that holds no file at any depth, on failure or when stopped. With
    // modifiedBefore only the regular files modified before it count.
    static Figures folderFigures(const QString &path, quint64 job,
                                 const std::optional<QDateTime> &modifiedBefore = std::nullopt);
    // What a walked item holds for a clean: nothing when no file lies in it at any depth (`du` gives even bare
    // folders their own blocks), else its allocated bytes.
    static qint64 heldBytes(const SizeWalk::Totals &totals) { return totals.files == 0 ? 0 : totals.bytes; }
};
