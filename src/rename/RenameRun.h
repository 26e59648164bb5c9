#pragma once

// The file-system stage of Bulk Rename: a run renames pairs in listing order,
// an undo replays a record last-first. Every step is a no-replace rename (a
// change of letter case alone goes through a temporary name), so no item is
// ever replaced. Plain values in and out; blocking, runs on a worker.

#include "foundation/FailureCauses.h"
#include "platform/CaseOnlyRename.h"
#include "platform/ItemIdentity.h"
#include "rename/RenamePair.h"

#include <QList>
#include <QString>

class RunControl;

struct RenameRecordEntry
{
    QString newName;
    QString oldName;
    ItemIdentity renamed{}; // the item under its new name: an undo renames back only that one
    bool operator==(const RenameRecordEntry &other) const = default;
};
Q_DECLARE_TYPEINFO(RenameRecordEntry, Q_RELOCATABLE_TYPE);

struct RenameRunResult
{
    QString folder;
    qint64 total = 0; // pairs, or record entries, it was given
    qint64 done = 0; // renames, or entries restored by an undo
    qint64 failed = 0; // errors, or entries that could not be restored
    qint64 changed = 0; // of failed: no longer the item listed under the name, left as it was
    QList<RenameRecordEntry> record; // the renames made, in order (empty after an undo)
    FailureCauses causes; // of the errors

    // Items a stop left as they were.
    qint64 left() const { return total - done - failed; }
};

class RenameRun
{
public:
    // A new name that cannot be one path component counts as an error without any
    // file-system call; an item that is no longer the one the listing found under its
    // name (another file, a folder or a link there now, or an edit) is left as it is.
    // Given a control, it counts the items done there and stops before the next item
    // once asked.
    static RenameRunResult rename(const QString &folder, const QList<RenamePair> &pairs,
                                  const CaseOnlyRename::Calls &calls, RunControl *control = nullptr);
    // A stopped undo has gone back over the record's last entries only.
    static RenameRunResult undo(const QString &folder, const QList<RenameRecordEntry> &record,
                                const CaseOnlyRename::Calls &calls, RunControl *control = nullptr);

    // What the page's result line says of a run or an undo; a stopped one says how far it got.
    static QString runText(const RenameRunResult &result);
    static QString undoText(const RenameRunResult &result);

    // folder + one "/" + name.
    static QString join(const QString &folder, const QString &name);
    // Why name cannot be a new name (None when it can): too long, or no single path component.
    static FailureCauses::Cause refusalCause(const QString &name);
};
