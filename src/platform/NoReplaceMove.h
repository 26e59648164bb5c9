#pragma once

// Moves an item without ever replacing what is at the target: a no-replace rename, and across file
// systems a copy that is verified before the source is removed. Blocking; call it from a worker.

#include <QByteArray>
#include <QString>

#include <atomic>

struct MoveOutcome
{
    bool ok = false;
    int errorCode = 0; // errno of the failure, 0 on success
    QString message;
    // The error was met in the run's own record (InFlightRecord), on the disk of the state folder, not on either
    // disk of the move: a copy to another disk is noted there first.
    bool inRunRecord = false;
    // The item is, or holds, a socket or a device, which no copy to another disk can make.
    bool specialFile = false;
};

class NoReplaceMove
{
public:
    // An existing target (even a dangling link or an empty folder) fails with EEXIST; nothing changes.
    // stop, when given, can cut a copy across file systems short (see copyThenRemove); a rename is never cut.
    static MoveOutcome move(const QString &from, const QString &to, const std::atomic<bool> *stop = nullptr);

    // The rename alone: another file system fails with EXDEV and nothing is copied.
    static MoveOutcome rename(const QString &from, const QString &to);
    // The same with names relative to open folders (AT_FDCWD: paths); 0 or the errno.
    static int renameAt(int fromFolder, const QByteArray &fromName, int toFolder, const QByteArray &toName);

    // The route rename() takes where the file system refuses RENAME_NOREPLACE (EINVAL: FUSE mounts,
    // some network file systems): link() then unlink() for anything but a folder, else a check that the
    // target is free followed by rename(). Public so tests can take it on any file system.
    static MoveOutcome renameWithoutFlag(const QString &from, const QString &to);

    // The route move() takes across file systems: copy (regular files, folders, links as links) under a
    // hidden partial name beside the target, verify, rename it into place without replacing, then remove the
    // source; a copy cut short never sits under the target's name. A failure while copying removes
    // everything copied again. stop is looked at between chunks of a file and between entries of a folder:
    // once it is set, everything copied is removed and the move fails with ECANCELED, the source whole.
    // Once the copy is verified it is kept, so a source that cannot be fully removed leaves both and fails.
    // Partial copies a crash left in the target's folder go first (see PartialCopies). Within a run (an
    // InFlightRecord), a copy whose name the run's record cannot take is refused, the source untouched.
    // Public so tests can take this route on a single file system.
    static MoveOutcome copyThenRemove(const QString &from, const QString &to, const std::atomic<bool> *stop = nullptr);

    // lstat, so a dangling symbolic link exists.
    static bool exists(const QString &path);

    // For tests: called each time a copy looks at its stop flag, so a test can stop or hold it there
    // (nullptr: none).
    using StepHook = void (*)();
    static void setStepHookForTesting(StepHook hook);
};
