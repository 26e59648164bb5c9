#include "OrganizeRun.h"

#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"
#include "foundation/TildePath.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/InFlightRecord.h"
#include "platform/LocalFiles.h"
#include "platform/NoReplaceMove.h"

#include <QHash>
#include <QSet>

#include <cerrno>

namespace {

QString parentFolder(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString joined(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// A move that failed, on the disk it failed on: the destination's (folder), or the one of the run's own record, which
// a move to another disk needs first.
void addFailure(FailureCauses &causes, const MoveOutcome &moved, const QString &folder)
{
    if (moved.inRunRecord)
        causes.add(moved.errorCode, FileName::decode(InFlightRecord::runsFolder()), FailureCauses::Disk::OwnRecords);
    else if (moved.specialFile)
        causes.add(FailureCauses::Cause::SpecialFile);
    else
        causes.add(moved.errorCode, folder);
}

} // namespace

OrganizeOutcome OrganizeRun::organize(const QList<OrganizeItem> &items, const QString &home, RunControl *control)
{
    return organize(
        items.size(), [&items](qsizetype i) { return items.at(i); }, home, control);
}

OrganizeOutcome OrganizeRun::organize(qsizetype count, const std::function<OrganizeItem(qsizetype)> &itemAt,
                                      const QString &home, RunControl *control)
{
    OrganizeOutcome outcome;
    outcome.total = count;
    // Should a library end the process on this worker in the middle of the run, what moved until then is recorded;
    // the item in progress then is among those left as they were, never a failure.
    if (control)
        control->setExitRecord([&outcome] { HistoryService::shared().record(historyEntry(outcome)); });
    // One attempt per folder and run: a folder that could not be made fails its moves anyway. 0, or why it could not.
    QHash<QString, int> folderError;
    // One copy of each folder, shared by every pair it is in.
    QSet<QString> pairFolders;
    for (qsizetype i = 0; i < count; ++i) {
        if (control) {
            if (control->stopRequested())
                break;
            control->setDone(outcome.attempted);
        }
        const OrganizeItem item = itemAt(i);
        const QString folder = TildePath::expand(item.rule.destination, home);
        // A relative folder would land wherever the program happens to run.
        if (!folder.startsWith(u'/')) {
            ++outcome.attempted;
            outcome.causes.add(FailureCauses::Cause::RelativeFolder);
            continue;
        }
        auto made = folderError.constFind(folder);
        if (made == folderError.constEnd())
            made = folderError.insert(folder, LocalFiles::makeFolderPath(folder));
        if (*made != 0) {
            ++outcome.attempted;
            outcome.causes.add(*made, folder);
            continue;
        }
        // Right before the move: whatever stands at the name now must be the file the preview listed. A folder or a
        // link put in its place stays where it is.
        const FileStatus now = FileStatus::of(item.file.path);
        if (!item.file.identity.matches(now)) {
            ++outcome.attempted;
            // A look that failed (a folder that cannot be searched) proves neither a change nor an end.
            if (now.isMissing())
                ++outcome.gone;
            else if (now.exists)
                ++outcome.changed;
            else
                outcome.causes.add(now.error, parentFolder(item.file.path));
            continue;
        }
        const qsizetype slash = item.file.path.lastIndexOf(u'/');
        const QString name = item.file.path.mid(slash + 1);
        const QString target = joined(folder, name);
        const MoveOutcome moved = NoReplaceMove::move(item.file.path, target, control ? &control->stopFlag() : nullptr);
        // A copy the stop took back left the file where it was: it was not tried, it did not fail.
        if (!moved.ok && moved.errorCode == ECANCELED)
            break;
        // Counted only once its move has ended, whichever way: an end of the process in the middle of it finds the
        // item untried.
        ++outcome.attempted;
        if (!moved.ok) {
            // A name taken at the destination fails with EEXIST, and only then is it said.
            addFailure(outcome.causes, moved, folder);
            continue;
        }
        ++outcome.moved;
        outcome.bytes += item.file.size;
        outcome.pairs.append({*pairFolders.insert(folder), *pairFolders.insert(parentFolder(item.file.path)), name,
                              ItemIdentity::of(target)});
    }
    if (control) {
        control->setExitRecord({});
        control->setDone(outcome.attempted);
    }
    return outcome;
}

UndoOutcome OrganizeRun::undo(const QList<MovePair> &pairs, RunControl *control)
{
    UndoOutcome outcome;
    for (const MovePair &pair : pairs) {
        if (control) {
            if (control->stopRequested())
                break;
            control->setDone(outcome.restored + outcome.notRestored);
        }
        // Whatever has the name now may be another file: only the one that was moved goes back.
        MoveOutcome moved;
        if (!pair.moved.matches(FileStatus::of(pair.newPath())))
            moved.errorCode = 0;
        else if (NoReplaceMove::exists(pair.oldPath()))
            moved.errorCode = EEXIST;
        else if (const int made = LocalFiles::makeFolderPath(parentFolder(pair.oldPath())))
            moved.errorCode = made;
        else
            moved = NoReplaceMove::move(pair.newPath(), pair.oldPath(), control ? &control->stopFlag() : nullptr);
        // A copy the stop took back left the file where the organize put it: it stays in the record.
        if (moved.errorCode == ECANCELED)
            break;
        ++(moved.ok ? outcome.restored : outcome.notRestored);
        if (!moved.ok)
            addFailure(outcome.causes, moved, parentFolder(pair.oldPath()));
    }
    if (control)
        control->setDone(outcome.restored + outcome.notRestored);
    return outcome;
}

QString OrganizeRun::logLine(const OrganizeOutcome &outcome)
{
    return QStringLiteral("Organized %1 of %2 files (%3 bytes)")
        .arg(outcome.moved)
        .arg(outcome.total)
        .arg(outcome.bytes);
}

HistoryEntry OrganizeRun::historyEntry(const OrganizeOutcome &outcome)
{
    const bool complete = outcome.moved + outcome.gone == outcome.total;
    const QString title = complete
        ? QStringLiteral("Organized %1 file%2").arg(outcome.total).arg(outcome.total == 1 ? "" : "s")
        : QStringLiteral("Organized %1 of %2 files").arg(outcome.moved).arg(outcome.total);
    QStringList paths;
    for (const MovePair &pair : outcome.pairs.mid(0, MaxHistoryPaths))
        paths.append(pair.oldPath());
    QStringList details;
    if (const QString failure = failureText(outcome); !failure.isEmpty())
        details.append(failure);
    if (outcome.gone > 0)
        details.append(FileRun::goneDetail(outcome.gone) + u'.');
    if (outcome.attempted < outcome.total)
        details.append(FileRun::stoppedDetail(outcome.total - outcome.attempted));
    std::optional<QString> detail;
    if (!details.isEmpty())
        detail = details.join(u' ');
    // A success only when every file moved: a run a quit stopped left some where they were.
    return HistoryEntry::make(HistoryEntry::Kind::Organize, title, paths, outcome.bytes, complete, detail);
}

QString OrganizeRun::failureText(const OrganizeOutcome &outcome)
{
    const qint64 failed = outcome.attempted - outcome.moved - outcome.gone;
    if (failed < 1)
        return {};
    // The files that changed since the preview are said apart from the system's causes.
    const QString text = outcome.causes.appendedTo(QStringLiteral("%1 file(s) couldn't be moved.").arg(failed),
                                                   FailureCauses::Target::Elsewhere);
    return outcome.changed > 0 ? FailureCauses::joined(text, FileRun::changedDetail(outcome.changed, failed)) : text;
}

QString OrganizeRun::undoMessage(const UndoOutcome &outcome)
{
    if (outcome.notRestored > 0)
        return outcome.causes.appendedTo(
            QStringLiteral("Undid %1, %2 could not be restored").arg(outcome.restored).arg(outcome.notRestored),
            FailureCauses::Target::Elsewhere);
    return QStringLiteral("Undid %1 moves").arg(outcome.restored);
}
