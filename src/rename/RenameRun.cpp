#include "RenameRun.h"

#include "foundation/FileSystemService.h"
#include "platform/FileStatus.h"

RenameRunResult RenameRun::rename(
        const QString &folder, const QList<RenamePair> &pairs, const CaseOnlyRename::Calls &calls)
{
    RenameRunResult result;
    result.folder = folder;
    for (const RenamePair &pair : pairs) {
        if (FileSystemService::checkName(pair.renamed)) {
            ++result.failed;
            continue;
        }
        if (CaseOnlyRename::rename(join(folder, pair.original), join(folder, pair.renamed), calls).ok) {
            ++result.done;
            result.record.append({pair.renamed, pair.original, ItemIdentity::of(join(folder, pair.renamed))});
        } else {
            ++result.failed;
        }
    }
    return result;
}

RenameRunResult RenameRun::undo(
        const QString &folder, const QList<RenameRecordEntry> &record, const CaseOnlyRename::Calls &calls)
{
    RenameRunResult result;
    result.folder = folder;
    // Last first: a name a later rename took is freed before an earlier entry
    // wants it back.
    for (auto entry = record.crbegin(); entry != record.crend(); ++entry) {
        // Another item may carry the new name by now; it keeps it.
        const QString current = join(folder, entry->newName);
        if (entry->renamed.matches(FileStatus::of(current))
            && CaseOnlyRename::rename(current, join(folder, entry->oldName), calls).ok)
            ++result.done;
        else
            ++result.failed;
    }
    return result;
}

QString RenameRun::join(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
