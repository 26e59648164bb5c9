#include "DuplicateDeletionCheck.h"

#include "platform/FileStatus.h"

ItemIdentity DuplicateDeletionCheck::scannedIdentity(const DuplicateFileEntry &file, qint64 size)
{
    return ItemIdentity{true, false, file.device, file.inode, size, file.modified};
}

bool DuplicateDeletionCheck::isUnchanged(const DuplicateFileEntry &file, qint64 size)
{
    const FileStatus status = FileStatus::of(file.path);
    return status.kind == FileStatus::Kind::Regular && scannedIdentity(file, size).matches(status);
}

DuplicateDeletionCheck::Verdict DuplicateDeletionCheck::check(const DuplicateFileGroup &group,
                                                              const DuplicateFileEntry &copy)
{
    Verdict verdict;
    if (!isUnchanged(copy, group.size)) {
        verdict.failureLine = copy.path + QStringLiteral(": ") + ChangedText;
        return verdict;
    }
    for (const DuplicateFileEntry &file : group.files) {
        if (file.keep && file.id != copy.id && isUnchanged(file, group.size)) {
            verdict.mayMove = true;
            return verdict;
        }
    }
    verdict.failureLine = copy.path + QStringLiteral(": ") + NoKeptCopyText;
    return verdict;
}
