#include "RenameRun.h"

#include "foundation/FileRun.h"
#include "foundation/FileSystemService.h"
#include "foundation/RunControl.h"
#include "platform/FileStatus.h"

#include <cerrno>

namespace {

// Between items: counts what is done and says whether to go on.
bool goesOn(RunControl *control, const RenameRunResult &result)
{
    if (!control)
        return true;
    control->setDone(result.done + result.failed);
    return !control->stopRequested();
}

} // namespace

FailureCauses::Cause RenameRun::refusalCause(const QString &name)
{
    // A preview asks of every name: a short one (3 bytes at most per UTF-16 unit) without "/" or NUL that is no "."
    // or ".." needs no closer look.
    constexpr qsizetype SurelyShort = FileSystemService::MaxNameBytes / 3;
    if (!name.isEmpty() && name.size() <= SurelyShort && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(u'\0')))
        return FailureCauses::Cause::None;
    const std::optional<FileError> refused = FileSystemService::checkName(name);
    if (!refused)
        return FailureCauses::Cause::None;
    return refused->systemError() == ENAMETOOLONG ? FailureCauses::Cause::NameTooLong
                                                  : FailureCauses::Cause::NameRefused;
}

RenameRunResult RenameRun::rename(const QString &folder, const QList<RenamePair> &pairs,
                                  const CaseOnlyRename::Calls &calls, RunControl *control)
{
    RenameRunResult result;
    result.folder = folder;
    result.total = pairs.size();
    for (const RenamePair &pair : pairs) {
        if (!goesOn(control, result))
            break;
        // A name that cannot be one path component is the rule's doing, no cause of the file system's.
        if (const FailureCauses::Cause refused = refusalCause(pair.renamed); refused != FailureCauses::Cause::None) {
            ++result.failed;
            result.causes.add(refused);
            continue;
        }
        // Right before the rename: what stands at the name must be what the listing showed there.
        const QString from = join(folder, pair.original);
        if (pair.listed.known) {
            const FileStatus now = FileStatus::of(from);
            if (now.exists && !pair.listed.matches(now)) {
                ++result.failed;
                ++result.changed;
                continue;
            }
        }
        const MoveOutcome renamed = CaseOnlyRename::rename(from, join(folder, pair.renamed), calls);
        if (renamed.ok) {
            ++result.done;
            result.record.append({pair.renamed, pair.original, ItemIdentity::of(join(folder, pair.renamed))});
        } else {
            ++result.failed;
            result.causes.add(renamed.errorCode, folder);
        }
    }
    if (control)
        control->setDone(result.done + result.failed);
    return result;
}

RenameRunResult RenameRun::undo(const QString &folder, const QList<RenameRecordEntry> &record,
                                const CaseOnlyRename::Calls &calls, RunControl *control)
{
    RenameRunResult result;
    result.folder = folder;
    result.total = record.size();
    // Last first: a name a later rename took is freed before an earlier entry
    // wants it back.
    for (auto entry = record.crbegin(); entry != record.crend(); ++entry) {
        if (!goesOn(control, result))
            break;
        // Another item may carry the new name by now; it keeps it.
        const QString current = join(folder, entry->newName);
        const MoveOutcome renamed = entry->renamed.matches(FileStatus::of(current))
            ? CaseOnlyRename::rename(current, join(folder, entry->oldName), calls)
            : MoveOutcome{};
        if (renamed.ok) {
            ++result.done;
        } else {
            ++result.failed;
            result.causes.add(renamed.errorCode, folder);
        }
    }
    if (control)
        control->setDone(result.done + result.failed);
    return result;
}

QString RenameRun::runText(const RenameRunResult &result)
{
    // The items that changed since the listing are said apart from the system's causes.
    const auto withCause = [&result](const QString &text) {
        const QString caused = result.causes.appendedTo(text, FailureCauses::Target::Elsewhere);
        return result.changed > 0 ? FailureCauses::joined(caused, FileRun::changedDetail(result.changed, result.failed))
                                  : caused;
    };
    if (result.left() > 0) {
        QString text = QStringLiteral("Renamed %1 of %2 files").arg(result.done).arg(result.total);
        if (result.failed > 0)
            text = withCause(text + QStringLiteral(", %1 errors").arg(result.failed));
        return FailureCauses::joined(text, FileRun::stoppedDetail(result.left()));
    }
    if (result.failed == 0)
        return QStringLiteral("✓ Renamed %1 files successfully").arg(result.done);
    return withCause(QStringLiteral("Renamed %1, %2 errors").arg(result.done).arg(result.failed));
}

QString RenameRun::undoText(const RenameRunResult &result)
{
    const auto withCause = [&result](const QString &text) {
        return result.causes.appendedTo(text, FailureCauses::Target::Elsewhere);
    };
    if (result.left() > 0) {
        QString text = QStringLiteral("Undid %1 of %2 renames").arg(result.done).arg(result.total);
        if (result.failed > 0)
            text = withCause(text + QStringLiteral(", %1 could not be restored").arg(result.failed));
        return FailureCauses::joined(text, FileRun::stoppedDetail(result.left()));
    }
    if (result.failed == 0)
        return QStringLiteral("↩ Undid %1 renames").arg(result.done);
    return withCause(QStringLiteral("Undid %1, %2 could not be restored").arg(result.done).arg(result.failed));
}

QString RenameRun::join(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}
