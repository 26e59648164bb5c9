#pragma once

// Moves items to the user's Trash, from where any file manager can put them back. Blocking: call it
// from a worker. instance() is the freedesktop Trash; tests install a fake.

#include "platform/ItemIdentity.h"

#include <QString>

#include <optional>

struct TrashOutcome {
    bool ok = false;
    QString trashedPath; // the item's new path inside the Trash's files/ folder
    QString infoPath;    // its .trashinfo
    int errorCode = 0;   // errno of the failure, 0 on success
    // Why it stayed, without naming the item ("it changed since the scan"): whoever shows it names the item.
    QString message;
};

// A fresh name in the Trash the item would go to (the home Trash, or the one at the top of the item's
// disk), claimed for an item that another process (an administrator move) puts there: its .trashinfo
// is written and nothing is at filesPath yet.
struct TrashReservation {
    bool ok = false;
    QString filesPath;
    QString infoPath;
    QString message; // why no name was claimed, without naming the item
    int errorCode = 0; // errno behind message, when a system call refused
};

class Trash
{
public:
    virtual ~Trash() = default;

    // Never deletes for good and never copies: when no Trash on the item's file system takes it, this fails.
    // Given expected, the item is looked at once more right before it moves and stays unless it is still
    // that item.
    virtual TrashOutcome moveToTrash(const QString &path, const std::optional<ItemIdentity> &expected) = 0;
    TrashOutcome moveToTrash(const QString &path) { return moveToTrash(path, std::nullopt); }

    virtual QString homeTrashFilesPath() const = 0;
    virtual QString homeTrashInfoPath() const = 0;

    virtual TrashReservation reserveTrashSlot(const QString &originalPath) = 0;
    // Gives a reserved name back (removes its .trashinfo) when the move into it did not happen; a name that
    // holds an item keeps its .trashinfo.
    virtual void releaseReservation(const TrashReservation &reservation) = 0;

    static Trash &instance();
    // For tests; nullptr restores the freedesktop Trash.
    static void setInstance(Trash *replacement);
};
