/*
 * Maps system error codes to causes, and causes to sentences and remedies a person can read. It
 * also folds failed items into one common cause. causeOf sharpens two codes that mean more than
 * one thing by looking at the disk that holds the given folder. sentence names the disk of the
 * program's own records when asked, and falls back to the plain wording for causes that have no
 * disk-specific form. add keeps the first item's cause and disk and marks the set mixed once any
 * item differs, so common() names a cause only when every item shared it on the same disk.
 */
#include "FailureCauses.h"

#include "foundation/TildePath.h"
#include "platform/FileName.h"
#include "platform/InFlightRecord.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"
#include "platform/Volume.h"

#include <cerrno>

namespace {

// The disk of the program's own records, as a sentence names it: that of the home, unless the state folder was
// put on another one.
QString ownRecordsDisk()
{
    const QString home = LocalFiles::homePath();
    const QString records = FileName::decode(InFlightRecord::runsFolder());
    const std::optional<quint64> recordsDevice = Volume::device(records);
    // Any doubt (no records folder, or its device unknown) falls back to naming the home's disk,
    // as does a device equal to the home's.
    if (records.isEmpty() || !recordsDevice || recordsDevice == Volume::device(home))
        return QStringLiteral("the disk of your home folder");
    // Otherwise the records folder itself is named, its path shortened against the home by
    // TildePath.
    return QStringLiteral("the disk that holds %1").arg(TildePath::collapse(records, home));
}

QString capitalized(QString text)
{
    // Only the first character is raised: "the disk of your home folder" becomes "The disk of your
    // home folder". An empty text is returned unchanged.
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// The sentence of a cause met on the disk of the program's own records; empty for a cause that is no disk's.
QString ownRecordsSentence(FailureCauses::Cause cause)
{
    using Cause = FailureCauses::Cause;
    const QString disk = ownRecordsDisk();
    QString said;
    // Causes that belong to no disk return empty, which tells sentence() to use its plain wording
    // instead.
    switch (cause) {
    case Cause::DiskFull:
        said = capitalized(disk) + QStringLiteral(" is full.");
        break;
    case Cause::NoInodes:
        said = capitalized(disk) + QStringLiteral(" has no room for new files.");
        break;
    case Cause::QuotaExceeded:
        said = QStringLiteral("Your disk quota on %1 is used up.").arg(disk);
        break;
    case Cause::ReadOnly:
        said = capitalized(disk) + QStringLiteral(" is mounted read-only.");
        break;
    case Cause::ReadOnlyPart:
        said = QStringLiteral("Quillmere's own folder lies in a read-only part of %1, such as a read-only snapshot.")
                   .arg(disk);
        break;
    case Cause::InputOutput:
        said = capitalized(disk) + QStringLiteral(" reported an input/output error.");
        break;
    case Cause::PermissionDenied:
        said = QStringLiteral("Permission denied in Quillmere's own folder on %1.").arg(disk);
        break;
    case Cause::NotPermitted:
        said = QStringLiteral("Operation not permitted in Quillmere's own folder on %1.").arg(disk);
        break;
    case Cause::None:
    case Cause::FileTooLarge:
    case Cause::NameTaken:
    case Cause::NameTooLong:
    case Cause::NameRefused:
    case Cause::SpecialFile:
    case Cause::RelativeFolder:
        return {};
    }
    // Every disk sentence ends by saying why a run needs that disk at all.
    return said + QStringLiteral(" Quillmere notes each copy to another disk there before it begins it.");
}

} // namespace

FailureCauses::Cause FailureCauses::causeOf(int errnoCode)
{
    // EEXIST and ENOTEMPTY both mean the name is already taken. Any other code, 0 included, gives
    // None.
    switch (errnoCode) {
    case ENOSPC:
        return Cause::DiskFull;
    case EDQUOT:
        return Cause::QuotaExceeded;
    case EFBIG:
        return Cause::FileTooLarge;
    case EACCES:
        return Cause::PermissionDenied;
    case EPERM:
        return Cause::NotPermitted;
    case EROFS:
        return Cause::ReadOnly;
    case EIO:
        return Cause::InputOutput;
    case EEXIST:
    case ENOTEMPTY:
        return Cause::NameTaken;
    case ENAMETOOLONG:
        return Cause::NameTooLong;
    default:
        return Cause::None;
    }
}

FailureCauses::Cause FailureCauses::causeOf(int errnoCode, const QString &folder)
{
    const Cause cause = causeOf(errnoCode);
    // With no folder the bare mapping stands, since both refinements below need a disk to look at.
    if (folder.isEmpty())
        return cause;
    // ENOSPC is both errors: no block left, or no inode for a new file while blocks are free.
    if (cause == Cause::DiskFull && Volume::isOutOfInodes(folder))
        return Cause::NoInodes;
    // EROFS too: a disk mounted read-only, or a part of a disk mounted for writing that refuses writing (a read-only
    // snapshot), which the mount table does not show.
    if (cause == Cause::ReadOnly) {
        // The mount is looked up by the encoded path. If that mount is writable, the refusal must
        // come from a part inside it. With no mount found, or a read-only mount, the cause stays
        // ReadOnly.
        const std::optional<MountBoundary::Mount> mount = MountBoundary().mountOf(FileName::encode(folder));
        if (mount && !mount->isReadOnly())
            return Cause::ReadOnlyPart;
    }
    return cause;
}

FailureCauses::Cause FailureCauses::causeOf(const FileError &error, const QString &folder)
{
    // Only the error's system code decides the cause here; its message is not looked at.
    return causeOf(error.systemError(), folder);
}

QString FailureCauses::sentence(Cause cause, Target target, Disk disk)
{
    // Moving to the Trash frees nothing, and a Trash on a full disk has no room for its records.
    const bool intoTrash = target == Target::Trash;
    const QString trashFreesSpace = intoTrash ? QStringLiteral(" Emptying the Trash frees space.") : QString();
    // The own-records wording is used only for causes that have one; the rest, None included, fall
    // through to the plain switch.
    if (disk == Disk::OwnRecords) {
        if (const QString own = ownRecordsSentence(cause); !own.isEmpty()) {
            // Only the room causes get the Trash hint. For example, ReadOnly on the records disk
            // with the Trash as target gives the disk sentence alone.
            const bool room = cause == Cause::DiskFull || cause == Cause::NoInodes || cause == Cause::QuotaExceeded;
            return room ? own + trashFreesSpace : own;
        }
    }
    switch (cause) {
    case Cause::None:
        break;
    case Cause::DiskFull:
        return QStringLiteral("The disk is full.") + trashFreesSpace;
    case Cause::NoInodes:
        // This is worded apart from trashFreesSpace: emptying the Trash is offered as making room
        // for new files.
        return QStringLiteral("The disk has no room for new files.")
            + (intoTrash ? QStringLiteral(" Emptying the Trash makes room.") : QString());
    case Cause::QuotaExceeded:
        return QStringLiteral("Your disk quota is used up.") + trashFreesSpace;
    case Cause::FileTooLarge:
        return QStringLiteral("A file size limit was reached.");
    case Cause::PermissionDenied:
        return QStringLiteral("Permission denied.");
    case Cause::NotPermitted:
        return QStringLiteral("Operation not permitted.");
    case Cause::ReadOnly:
        return QStringLiteral("The disk is mounted read-only.");
    case Cause::ReadOnlyPart:
        return QStringLiteral("This part of the disk is read-only, such as a read-only snapshot, though the disk is "
                              "mounted for writing.");
    case Cause::InputOutput:
        return QStringLiteral("The disk reported an input/output error.");
    case Cause::NameTaken:
        return QStringLiteral("An item with the same name is already there.");
    case Cause::NameTooLong:
        return QStringLiteral("A name is longer than 255 bytes.");
    case Cause::NameRefused:
        return QStringLiteral("A new name is empty, \".\" or \"..\", or holds \"/\".");
    case Cause::SpecialFile:
        return QStringLiteral("Sockets and devices can't be moved to another disk.");
    case Cause::RelativeFolder:
        return QStringLiteral("A destination folder doesn't start with \"/\" or \"~/\".");
    }
    // Reached only for None, which breaks out of the switch.
    return {};
}

QString FailureCauses::reasonOf(const FileError &error, Target target, const QString &folder)
{
    const QString cause = sentence(causeOf(error, folder), target);
    // A cause with no sentence (None) leaves the error's own message as the reason.
    return cause.isEmpty() ? error.message : cause;
}

QString FailureCauses::remedy(Cause cause)
{
    // Causes that no action on the disk lifts return empty. FileTooLarge explains instead why it
    // holds, which matches canRetry.
    switch (cause) {
    case Cause::DiskFull:
        return QStringLiteral("Free some space on the disk (emptying the Trash frees space)");
    case Cause::NoInodes:
        return QStringLiteral("The disk has no room for new files: remove some files (emptying the Trash makes room)");
    case Cause::QuotaExceeded:
        return QStringLiteral("Your disk quota is used up: remove some of your files (emptying the Trash frees space)");
    case Cause::ReadOnly:
        return QStringLiteral("The disk is mounted read-only: mount it for writing");
    case Cause::ReadOnlyPart:
        return QStringLiteral("The folder lies in a read-only part of the disk, such as a read-only snapshot, and "
                              "mounting the disk for writing does not change that: make that part writable");
    case Cause::PermissionDenied:
    case Cause::NotPermitted:
        return QStringLiteral("You may not write in the folder: give your user permission to write there");
    case Cause::InputOutput:
        return QStringLiteral("The disk reported an input/output error: check the disk");
    case Cause::FileTooLarge:
        return QStringLiteral("A file size limit set for Quillmere stops the write, and it holds as long as Quillmere "
                              "runs");
    case Cause::None:
    case Cause::NameTaken:
    case Cause::NameTooLong:
    case Cause::NameRefused:
    case Cause::SpecialFile:
    case Cause::RelativeFolder:
        break;
    }
    return {};
}

void FailureCauses::add(int errnoCode, const QString &folder, Disk disk)
{
    add(causeOf(errnoCode, folder), disk);
}

void FailureCauses::add(Cause cause, Disk disk)
{
    // A cause only for the disk it was met on: a full home is no full destination.
    const Disk on = cause == Cause::None ? Disk::Items : disk;
    // Post-increment: the first item sets the cause and disk. Any later item that differs in
    // either marks the set mixed for good; for example, DiskFull on Items followed by DiskFull on
    // OwnRecords makes common() None.
    if (m_count++ == 0) {
        m_cause = cause;
        m_disk = on;
    } else if (cause != m_cause || on != m_disk) {
        m_mixed = true;
    }
}

void FailureCauses::add(const FileError &error, const QString &folder)
{
    add(error.systemError(), folder);
}

void FailureCauses::add(const FailureCauses &other)
{
    if (other.m_count == 0)
        return;
    // An empty set takes the other's state whole, its mixed flag included.
    if (m_count == 0) {
        *this = other;
        return;
    }
    // The counts add up. The result is mixed if either side was, or if their causes or disks
    // differ.
    m_count += other.m_count;
    m_mixed = m_mixed || other.m_mixed || other.m_cause != m_cause || other.m_disk != m_disk;
}

QString FailureCauses::appendedTo(const QString &text, Target target) const
{
    return joined(text, sentence(target));
}

QString FailureCauses::joined(const QString &text, const QString &sentence)
{
    if (sentence.isEmpty())
        return text;
    if (text.isEmpty())
        return sentence;
    // A full stop is added only when the text lacks one: "Could not move 3 items" becomes "Could
    // not move 3 items. The disk is full."
    return text + (text.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + sentence;
}
