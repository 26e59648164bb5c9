/*
 * Decides whether one marked duplicate copy may be moved. The copy is looked up on disk now and
 * compared with its scanned identity. It may move only if another kept copy of its group still is,
 * right now, the regular file the scan read. The verdict records why a copy stays: a system error,
 * its own change, or its group's kept copies. Refusals tallies those verdicts per reason.
 */
#include "DuplicateDeletionCheck.h"

#include "foundation/FileError.h"

namespace {

// Still the scanned file at its path (a link put in its place is a change).
bool isScannedFile(const DuplicateFileEntry &file, qint64 size, const FileStatus &status)
{
    // The identity check needs a regular file, so a symbolic link or folder placed at the path
    // never matches, even with equal numbers.
    return status.kind == FileStatus::Kind::Regular
        && DuplicateDeletionCheck::scannedIdentity(file, size).matches(status);
}

// Gone, or something else at its path. A look that failed otherwise (an unreadable folder) proves neither.
bool isOutdatedBy(const DuplicateFileEntry &file, qint64 size, const FileStatus &status)
{
    // A look that failed for another reason is neither missing nor existing, so it is not
    // outdated.
    return status.isMissing() || (status.exists && !isScannedFile(file, size, status));
}

} // namespace

ItemIdentity DuplicateDeletionCheck::scannedIdentity(const DuplicateFileEntry &file, qint64 size)
{
    // The size comes from the group rather than the entry: every copy of a group has one size.
    return ItemIdentity{
        .known = true, .device = file.device, .inode = file.inode, .size = size, .modified = file.modified};
}

bool DuplicateDeletionCheck::isOutdated(const DuplicateFileEntry &file, qint64 size)
{
    return isOutdatedBy(file, size, FileStatus::of(file.path));
}

qint64 DuplicateDeletionCheck::freeableBytes(const FileStatus &status)
{
    // A file with more than one name keeps its blocks after this name goes, so it frees nothing.
    return status.links > 1 ? 0 : status.allocated;
}

DuplicateDeletionCheck::Verdict DuplicateDeletionCheck::check(const DuplicateFileGroup &group,
                                                              const DuplicateFileEntry &copy)
{
    Verdict verdict;
    const FileStatus status = FileStatus::of(copy.path);
    if (status.isMissing()) {
        verdict.gone = true;
        verdict.outdated = true;
        return verdict;
    }
    // Either something else is at the path, or the look failed. Only the first case is the check's
    // own refusal (Changed, error 0). The second carries the system error and is not outdated.
    if (!isScannedFile(copy, group.size, status)) {
        const QString reason = status.exists ? QString(ChangedText) : FileError::posix(status.error).message;
        verdict.failureLine = copy.path + QStringLiteral(": ") + reason;
        verdict.error = status.exists ? 0 : status.error;
        verdict.refusal = status.exists ? Refusal::Changed : Refusal::None;
        verdict.outdated = isOutdatedBy(copy, group.size, status);
        return verdict;
    }
    bool keepsOne = false;
    // Each other kept copy is looked up now. The first one that still matches its scan lets this
    // copy move. A kept copy that is gone, changed or unreadable does not count.
    for (const DuplicateFileEntry &file : group.files) {
        if (!file.keep || file.id == copy.id)
            continue;
        keepsOne = true;
        if (isScannedFile(file, group.size, FileStatus::of(file.path))) {
            verdict.mayMove = true;
            verdict.status = status;
            return verdict;
        }
    }
    // No other kept copy at all gives EveryCopyMarked. Kept copies that all failed the look give
    // KeptCopyChanged.
    verdict.refusal = keepsOne ? Refusal::KeptCopyChanged : Refusal::EveryCopyMarked;
    verdict.failureLine = copy.path + QStringLiteral(": ") + NoKeptCopyText;
    return verdict;
}

void DuplicateDeletionCheck::Refusals::add(Refusal refusal)
{
    // None counts nothing, so verdicts refused for a system error leave every tally unchanged.
    switch (refusal) {
    case Refusal::None:
        break;
    case Refusal::Changed:
        ++changed;
        break;
    case Refusal::EveryCopyMarked:
        ++everyCopyMarked;
        break;
    case Refusal::KeptCopyChanged:
        ++keptCopyChanged;
        break;
    }
}
