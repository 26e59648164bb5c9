#pragma once

// Why the items a run could not change stayed, said only when one reason explains them all: each failed item is
// counted with the system error it met, or with a reason the run knows itself (a new name that cannot be one, a special
// file no copy can make; none for an item changed since the scan), and the disk it met it on, and the reason is named
// when every failure had that very cause there. Every run kind
// phrases its cause here, and so do the program's own writes (the history, the settings). A plain value; any thread.

#include "foundation/FileError.h"

#include <QMetaType>
#include <QString>

class FailureCauses
{
public:
    enum class Cause {
        None,
        DiskFull,
        NoInodes, // room for data but none for a new file: every inode is taken
        QuotaExceeded,
        FileTooLarge,
        PermissionDenied,
        NotPermitted,
        ReadOnly, // the file system is mounted read-only; a folder the user may not write in is PermissionDenied
        ReadOnlyPart, // a read-only part of a disk mounted for writing (a read-only snapshot): no mount lifts it
        InputOutput,
        NameTaken,
        NameTooLong, // longer than 255 bytes
        NameRefused, // empty, "." or "..", or holding "/" or a null character
        SpecialFile, // a socket or a device, which no copy to another disk can make
        RelativeFolder // a destination that is no full path
    };
    // Where the run moves items: a Trash on a full disk cannot take them until it is emptied.
    enum class Target { Trash, Elsewhere };
    // The disk a failure is about when a run spans two: the items' own (where they are or go), or the one that holds
    // the program's own records, where a run notes each copy to another disk before it begins it.
    enum class Disk { Items, OwnRecords };

    // The cause of a system error; None for an error that names no cause of its own (a missing item is done, not
    // failed).
    static Cause causeOf(int errnoCode);
    // The same for an error met on the disk that holds folder (or the nearest folder above it): a full disk that
    // still has room for data is out of inodes. Without a folder, as above.
    static Cause causeOf(int errnoCode, const QString &folder);
    // POSIX errors by their code; the program's own errors name no cause.
    static Cause causeOf(const FileError &error, const QString &folder = QString());
    // "The disk is full." or, moving to the Trash, "The disk is full. Emptying the Trash frees space."; empty for None.
    // On the disk of the program's own records, that disk is named and why a run needs it.
    static QString sentence(Cause cause, Target target, Disk disk = Disk::Items);
    // Why one item stayed: its cause's sentence, else the error's own message. folder: as for causeOf().
    static QString reasonOf(const FileError &error, Target target, const QString &folder = QString());
    // What a person can do so that a write of the program's own files (the history, the settings) succeeds, as the
    // start of a sentence: "Free some space on the disk (emptying the Trash frees space)"; for a cause nothing done
    // now lifts, why not. Empty when the cause names nothing.
    static QString remedy(Cause cause);
    // Whether the same write can succeed later in this process: a file size limit holds for its whole life.
    static bool canRetry(Cause cause) { return cause != Cause::FileTooLarge; }
    // A place that refuses every writer, the administrator too.
    static bool isReadOnly(Cause cause) { return cause == Cause::ReadOnly || cause == Cause::ReadOnlyPart; }

    // One failed item, with the system error it met (0: a reason of the run's own) on the disk that holds folder
    // (none: not looked at), which is disk.
    void add(int errnoCode, const QString &folder = QString(), Disk disk = Disk::Items);
    void add(const FileError &error, const QString &folder = QString());
    // One failed item, for a reason the run knows itself.
    void add(Cause cause, Disk disk = Disk::Items);
    void add(const FailureCauses &other);

    qint64 count() const { return m_count; }
    // The cause every failure had; None without failures, or when they had different or no causes.
    Cause common() const { return m_mixed ? Cause::None : m_cause; }
    // The disk of the common cause.
    Disk disk() const { return m_disk; }
    QString sentence(Target target) const { return sentence(common(), target, m_disk); }
    // text followed by the common cause's sentence, when there is one.
    QString appendedTo(const QString &text, Target target) const;
    // text, a full stop unless it ends with one, and sentence; either alone when the other is empty.
    static QString joined(const QString &text, const QString &sentence);

    bool operator==(const FailureCauses &other) const = default;

private:
    qint64 m_count = 0;
    Cause m_cause = Cause::None;
    Disk m_disk = Disk::Items;
    bool m_mixed = false;
};

Q_DECLARE_METATYPE(FailureCauses)
