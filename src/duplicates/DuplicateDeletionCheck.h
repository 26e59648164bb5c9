#pragma once

// The last stage before a marked duplicate copy moves to the Trash: the copy must still be the file the
// scan found (device, inode, size, modification time), and its group must still keep at least one
// unchanged copy, so a group never loses every copy. A copy already gone from its path needs no move.
// Plain values in and out; safe on any thread, so a worker can run it right before each move as the
// service does.

#include "duplicates/DuplicateFileGroup.h"
#include "platform/FileStatus.h"
#include "platform/ItemIdentity.h"

#include <QLatin1String>
#include <QString>

class DuplicateDeletionCheck
{
public:
    static constexpr QLatin1String ChangedText{"changed since the scan"};
    static constexpr QLatin1String NoKeptCopyText{"no unchanged copy is kept"};

    // Why the check keeps a copy by its own rule rather than for an error of the system's.
    enum class Refusal {
        None,
        Changed, // no longer the file the scan read
        EveryCopyMarked, // its group keeps no copy: moving it would leave none
        KeptCopyChanged, // the copies its group keeps are gone or changed since the scan
    };
    // How many copies the check kept for each of its reasons.
    struct Refusals
    {
        qint64 changed = 0;
        qint64 everyCopyMarked = 0;
        qint64 keptCopyChanged = 0;

        void add(Refusal refusal);
        bool operator==(const Refusals &) const = default;
    };

    struct Verdict {
        bool mayMove = false;
        // Nothing at its path any more: it counts as done, frees nothing and goes to no Trash.
        bool gone = false;
        QString failureLine; // "path: reason" when it may not
        int error = 0; // the system error behind that reason, 0 for a reason of the check's own
        Refusal refusal = Refusal::None; // that reason of its own
        FileStatus status;   // the copy as it was looked at, when it may move: what its move frees
        bool outdated = false; // the copy is gone, or something else is at its path
    };

    // For one marked copy of group, looked at now.
    static Verdict check(const DuplicateFileGroup &group, const DuplicateFileEntry &copy);
    // Gone from its path, or something else there: a look that fails otherwise proves neither.
    static bool isOutdated(const DuplicateFileEntry &file, qint64 size);
    // The file as the scan found it, its group's size being its own.
    static ItemIdentity scannedIdentity(const DuplicateFileEntry &file, qint64 size);
    // The disk space moving the file it looked at frees: its blocks, unless another name keeps them.
    static qint64 freeableBytes(const FileStatus &status);
};
