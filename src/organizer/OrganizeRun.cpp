#include "OrganizeRun.h"

#include "foundation/FileRun.h"
#include "foundation/RunControl.h"
#include "foundation/TildePath.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/NoReplaceMove.h"

#include <QHash>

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

} // namespace

OrganizeOutcome OrganizeRun::organize(const QList<OrganizeItem> &items, const QString &home, RunControl *control)
{
    OrganizeOutcome outcome;
    outcome.total = items.size();
    // One attempt per folder and run: a folder that could not be made fails its moves anyway.
    QHash<QString, bool> folderReady;
    for (const OrganizeItem &item : items) {
        if (control) {
            if (control->stopRequested())
                break;
            control->setDone(outcome.attempted);
        }
        ++outcome.attempted;
        const QString folder = TildePath::expand(item.rule.destination, home);
        // A relative folder would land wherever the program happens to run.
        if (!folder.startsWith(u'/'))
            continue;
        auto ready = folderReady.constFind(folder);
        if (ready == folderReady.constEnd())
            ready = folderReady.insert(folder, LocalFiles::makeFolderPath(folder) == 0);
        if (!*ready)
            continue;
        const QString target = joined(folder, item.file.name);
        const MoveOutcome moved = NoReplaceMove::move(item.file.path, target, control ? &control->stopFlag() : nullptr);
        if (!moved.ok) {
            // A copy the stop took back left the file where it was: it was not tried, it did not fail.
            if (moved.errorCode == ECANCELED) {
                --outcome.attempted;
                break;
            }
            continue;
        }
        ++outcome.moved;
        outcome.bytes += item.file.size;
        outcome.pairs.append({target, item.file.path, ItemIdentity::of(target)});
    }
    if (control)
        control->setDone(outcome.attempted);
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
        const bool movable = pair.moved.matches(FileStatus::of(pair.newPath)) && !NoReplaceMove::exists(pair.oldPath)
            && LocalFiles::makeFolderPath(parentFolder(pair.oldPath)) == 0;
        const MoveOutcome moved = movable
            ? NoReplaceMove::move(pair.newPath, pair.oldPath, control ? &control->stopFlag() : nullptr)
            : MoveOutcome{};
        // A copy the stop took back left the file where the organize put it: it stays in the record.
        if (moved.errorCode == ECANCELED)
            break;
        ++(moved.ok ? outcome.restored : outcome.notRestored);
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
    const bool complete = outcome.moved == outcome.total;
    const QString title = complete
        ? QStringLiteral("Organized %1 file%2").arg(outcome.total).arg(outcome.total == 1 ? "" : "s")
        : QStringLiteral("Organized %1 of %2 files").arg(outcome.moved).arg(outcome.total);
    QStringList paths;
    for (const MovePair &pair : outcome.pairs.mid(0, MaxHistoryPaths))
        paths.append(pair.oldPath);
    const qint64 failed = outcome.attempted - outcome.moved;
    QStringList details;
    if (failed > 0)
        details.append(QStringLiteral("%1 file(s) couldn't be moved (likely a name collision at the destination).")
                           .arg(failed));
    if (outcome.attempted < outcome.total)
        details.append(FileRun::stoppedDetail(outcome.total - outcome.attempted));
    std::optional<QString> detail;
    if (!details.isEmpty())
        detail = details.join(u' ');
    // A success only when every file moved: a run a quit stopped left some where they were.
    return HistoryEntry::make(HistoryEntry::Kind::Organize, title, paths, outcome.bytes, complete, detail);
}

QString OrganizeRun::undoMessage(const UndoOutcome &outcome)
{
    if (outcome.notRestored > 0)
        return QStringLiteral("Undid %1, %2 could not be restored").arg(outcome.restored).arg(outcome.notRestored);
    return QStringLiteral("Undid %1 moves").arg(outcome.restored);
}
