#pragma once

// One cleaning run over a snapshot of the chosen categories. The Trash's entries are listed and
// deleted for good first, before anything else moves there (emptied whole, it loses its records without
// an item too, which no figure counts); every other item goes to the Trash. Each
// category folder is opened by descriptor and must still be the folder the scan saw, else nothing in it
// is touched; items are reached from it by descriptors, never through a link. Each item must lie inside
// its category's folders (or be one of its empty folders) and is re-checked right before it is touched:
// the same device, inode, size and modification time as listed, an empty folder still the folder the
// search found and still empty by its rule; an item already gone from its path when its turn comes counts as
// done, though not as removed, freeing nothing. Bytes count what was really removed, in allocated blocks as the
// category rows measure them (a file with several names once per run). Given a RunControl, it counts its items there
// and stops before the next item once asked; a trashed folder being deleted for good counts its entries there too (the
// total grows as its folders are listed) and stops between them. Blocking; call on a worker.

#include "cleanup/CleanupCategory.h"
#include "foundation/FailureCauses.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class RunControl;

class CleaningRun
{
public:
    struct Snapshot {
        QList<CleanupCategory> categories; // the checked ones, in list order
        QHash<QString, QSet<QString>> chosenPaths;
        QHash<QString, QList<CleanupPreviewEntry>> previews;
        QString trashFiles;
        QString trashInfo;
    };

    struct ItemOutcome {
        QString path;
        bool ok = false;
        // Already gone from its path when its turn came: done, and neither removed nor freed here.
        bool gone = false;
        QString message; // why it stayed
        int error = 0; // the system error behind message, 0 for a reason of the run's own
        qint64 bytes = 0; // removed, also by an item of which a part stayed
        bool stopped = false; // a stop came while a trashed folder was being emptied: the rest of it stays
    };

    struct Result {
        int categoryCount = 0;
        QStringList categoryNames;
        qint64 bytesRemoved = 0;
        int removedCount = 0;
        int goneCount = 0; // items already gone when their turn came, not among the removed
        int failedCount = 0;
        FailureCauses causes; // of the items that stayed
        qint64 leftCount = 0; // items a stop left as they were, as far as they were listed or counted
        QString partlyRemoved; // the trashed folder a stop cut short, which stays in the Trash less what went
        QList<ItemOutcome> outcomes;
        // A stop is no failure: only an item that stayed when its turn came is one.
        bool success() const { return failedCount == 0; }
        // Every item the run meant to remove went: what the history calls a success.
        bool complete() const { return success() && leftCount == 0 && partlyRemoved.isEmpty(); }
    };

    static Result run(const Snapshot &snapshot, RunControl *control = nullptr);
    // The folders a run over snapshot changes: the parents of what it will move (the chosen items' folders, a whole
    // category's own folders, the folders holding its empty folders) and the home Trash its emptying changes.
    static QStringList changedFolders(const Snapshot &snapshot);

    // The "Cleanup" log line (and an error line when items stayed) and one history entry, which names
    // what a stop left and is a success only when the run was complete.
    static void record(const Result &result);
    static QString historyTitle(int categoryCount);

    // Whether path lies strictly inside folder by its text, with no "." or ".." component.
    static bool liesInside(const QString &path, const QString &folder);
};
