#pragma once

// One cleaning run over a snapshot of the chosen categories. The Trash's entries are listed and
// deleted for good first, before anything else moves there; every other item goes to the Trash. Each
// category folder is opened by descriptor and must still be the folder the scan saw, else nothing in it
// is touched; items are reached from it by descriptors, never through a link. Each item must lie inside
// its category's folders (or be one of its empty folders) and is re-checked right before it is touched:
// the same device, inode, size and modification time as listed, an empty folder still the folder the
// search found and still empty by its rule. Bytes count what was really removed, in allocated blocks as the
// category rows measure them (a file with several names once per run). Blocking; call on a worker.

#include "cleanup/CleanupCategory.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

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
        QString message; // why it stayed
        qint64 bytes = 0; // removed, also by an item of which a part stayed
    };

    struct Result {
        int categoryCount = 0;
        QStringList categoryNames;
        qint64 bytesRemoved = 0;
        int removedCount = 0;
        int failedCount = 0;
        QList<ItemOutcome> outcomes;
        bool success() const { return failedCount == 0; }
    };

    // Called after each item with the share of the run done, 0 to 1.
    using Progress = std::function<void(double done)>;

    static Result run(const Snapshot &snapshot, const Progress &progress = {});

    // The "Cleanup" log line (and an error line when items stayed) and one history entry.
    static void record(const Result &result);
    static QString historyTitle(int categoryCount);

    // Whether path lies strictly inside folder by its text, with no "." or ".." component.
    static bool liesInside(const QString &path, const QString &folder);
};
