#include "DuplicateDeletionCheck.h"

#include "platform/FileStatus.h"

bool DuplicateDeletionCheck::isUnchanged(const DuplicateFileEntry &file, qint64 size)
{
    const FileStatus status = FileStatus::of(file.path);
    return status.exists && status.kind == FileStatus::Kind::Regular && status.device == file.device
           && status.inode == file.inode && status.size == size && status.modified == file.modified;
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
