#pragma once

// Measures the category table. A row's figure is what a clean of the whole category removes: the items of each of its
// folders (CategoryFolder: the folder's entries, never a Trash, never another file system mounted below), measured
// side by side by one size walk per row that gives their `du` sizes and exact counts, a file with several names once
// for the row. An item holding nothing but readable folders counts nothing; the Trash's items are deleted for good,
// so there every item counts all its blocks as long as the Trash holds anything else than such folders. The rows are
// walked side by side under one job token, so a stop ends exactly this scan's walks. Then the rows that hold nothing a
// clean takes are dropped: a row of no bytes goes (but "empty-folders", which frees no bytes and is there only when
// folders were found, and a Trash that holds links or unreadable trees, which it can still empty), and the rest are
// sorted largest first, stably. Blocking; call on a worker.

#include "cleanup/CleanupCategory.h"
#include "platform/SizeWalk.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class CleanupCategoryScan
{
public:
    struct Figures {
        qint64 size = 0;  // allocated bytes a clean of the whole category removes, in whole KiB as `du -sk` gives them
        qint64 files = 0; // the regular files it removes (for "old-downloads" its old files); for the Trash every
                          // entry that is no folder, and each folder that could not be read
        QStringList elsewhere; // a line for each folder of the category it does not take there (CategoryFolder)
    };

    // Sizes and counts of every row but "empty-folders", whose figures come with it; "old-downloads" counts only the
    // files its preview lists, those modified 30 days or more before now. After recordFolders: only the folders it
    // found, while they still are the folders it found, are measured. trashFiles: the home Trash's files/ folder.
    static void measure(QList<CleanupCategory> &rows, const QDateTime &now, quint64 job, const QString &trashFiles);
    // Records what each folder of every row but "empty-folders" is now (scannedFolders); a folder's path that is a
    // link records the folder it leads to.
    static void recordFolders(QList<CleanupCategory> &rows);
    static QList<CleanupCategory> keepAndSort(const QList<CleanupCategory> &rows);

    // One recorded category's figures; 0 and 0 when it holds nothing a clean takes, on failure or when stopped.
    static Figures figures(const CleanupCategory &category, const QDateTime &now, quint64 job,
                           const QString &trashFiles);
    // The figures of one folder as a cache category's (moved to the Trash); with modifiedBefore as Old Downloads'.
    static Figures folderFigures(const QString &path, quint64 job,
                                 const std::optional<QDateTime> &modifiedBefore = std::nullopt);
    // What a walked item holds for a clean: nothing when it holds only folders that could all be read (`du` gives even
    // bare folders their own blocks), else its allocated bytes.
    static qint64 heldBytes(const SizeWalk::Totals &totals)
    {
        return totals.files == 0 && totals.others == 0 && totals.unreadable == 0 ? 0 : totals.bytes;
    }
};
