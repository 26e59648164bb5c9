#pragma once

// The organize run and its undo as blocking stages for a worker: every move is a no-replace move, so
// nothing at a destination or an old place is ever replaced. Plain values in and out.

#include "foundation/FailureCauses.h"
#include "foundation/HistoryEntry.h"
#include "organizer/MovePair.h"
#include "organizer/OrganizeItem.h"

#include <QList>
#include <QString>

#include <functional>

class RunControl;

struct OrganizeOutcome
{
    qint64 total = 0;
    qint64 attempted = 0; // less than total when the run was stopped
    qint64 moved = 0;
    qint64 bytes = 0;
    // Files already gone from the folder when their turn came: done, never moved here.
    qint64 gone = 0;
    // Files that stayed because something else stands at their name now (another file, a folder, a link).
    qint64 changed = 0;
    QList<MovePair> pairs; // in move order
    FailureCauses causes; // of the other files tried that stayed
};

struct UndoOutcome
{
    qint64 restored = 0;
    qint64 notRestored = 0;
    FailureCauses causes; // of the files that stayed where the organize put them
};

class OrganizeRun
{
public:
    static constexpr int MaxHistoryPaths = 200;

    // Moves each item into its rule's destination ("~" expanded against home), making the folder with
    // its parents first, and only while it is still the file the preview listed (device, inode, size and
    // modification time): one replaced since stays, one gone counts as done. A failure leaves that file where
    // it was and goes on. Given a control, it counts the items done there and stops before the next item once
    // asked.
    static OrganizeOutcome organize(const QList<OrganizeItem> &items, const QString &home,
                                    RunControl *control = nullptr);
    // The same over count items, each made by itemAt as its turn comes.
    static OrganizeOutcome organize(qsizetype count, const std::function<OrganizeItem(qsizetype)> &itemAt,
                                    const QString &home, RunControl *control = nullptr);

    // Moves each pair back, in move order, only when the very item moved is still there unchanged and
    // nothing has taken its old place; the old folder is made again when it has gone. Stops as organize.
    static UndoOutcome undo(const QList<MovePair> &pairs, RunControl *control = nullptr);

    static QString logLine(const OrganizeOutcome &outcome);
    // How many files tried stayed, and their common cause or that they changed since the preview; empty when none
    // did.
    static QString failureText(const OrganizeOutcome &outcome);
    static HistoryEntry historyEntry(const OrganizeOutcome &outcome);
    static QString undoMessage(const UndoOutcome &outcome);
};
