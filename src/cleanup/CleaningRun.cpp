#include "CleaningRun.h"

#include "cleanup/CategoryFolder.h"
#include "cleanup/CleanupCategoryScan.h"
#include "cleanup/EmptyFolderSearch.h"
#include "cleanup/TrashEntryRemover.h"
#include "foundation/AppLog.h"
#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/FileSystemService.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/HeldFolder.h"
#include "platform/ItemIdentity.h"
#include "platform/MountBoundary.h"
#include "platform/PathBytes.h"
#include "platform/SizeWalk.h"
#include "platform/SystemError.h"

#include <QByteArrayList>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>

namespace {

constexpr int MaxLoggedFailures = 20;

// A category folder opened for the run: refusal is set when it is not the folder the scan saw.
struct OpenedFolder
{
    QString path;
    CategoryFolder folder;
    QString refusal;
    int refusalError = 0; // the system error behind refusal, if any
    bool elsewhere = false; // refused as the path leads where the category takes nothing
    const FolderHandle &handle() const { return folder.handle(); }
};
using FolderRef = std::shared_ptr<const OpenedFolder>;

// One item the run will remove, with what it looked like when it was listed.
struct Action
{
    enum class Kind { ChosenFile, Entry, EmptyFolder };
    QString path;
    Kind kind = Kind::Entry;
    bool permanent = false;
    ItemIdentity listed; // as the item was listed; not known: nothing matches
    QString refusal; // non-empty: the item is not touched and counts as failed
    int refusalError = 0;
    bool gone = false; // its category folder is gone, and the item with it: done, freeing nothing
    FolderRef folder; // the category folder the item lies in
    QByteArrayList below; // the item's path components below that folder
};

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString changedSinceScan()
{
    return QStringLiteral("changed since the scan");
}

// The home Trash's own folder, which no category but the Trash's takes.
QString homeTrashFor(const CleanupCategory &category, const CleaningRun::Snapshot &snapshot)
{
    return category.isTrash() ? QString() : CategoryFolder::homeTrashOf(snapshot.trashFiles);
}

// The folder by descriptor, never through a link below its path, checked against what the scan saw; nullptr when
// nothing is there (and nothing was scanned there), so there is nothing to clean.
FolderRef openScanned(const CleanupCategory &category, const QString &path, const QString &homeTrash)
{
    auto folder = std::make_shared<OpenedFolder>();
    folder->path = withoutTrailingSlashes(path);
    folder->folder = CategoryFolder::open(folder->path, homeTrash, category.isTrash());
    const ItemIdentity scanned = category.scannedFolders.value(path);
    if (!folder->folder.elsewhere().isEmpty()) {
        // The row said so when the scan saw it lead there too; else it is no longer what the user saw.
        folder->elsewhere = scanned.isDirectory && scanned.matches(FileStatus::ofTarget(folder->path));
        folder->refusal = folder->elsewhere ? folder->folder.elsewhere() : changedSinceScan();
        return folder;
    }
    if (!folder->folder.isOpen()) {
        const int error = folder->folder.error();
        if (error == ENOENT)
            return nullptr;
        const bool changed = error == ELOOP || error == ENOTDIR;
        folder->refusal = changed ? changedSinceScan() : SystemError::text(error);
        folder->refusalError = changed ? 0 : error;
        return folder;
    }
    if (!scanned.isDirectory || !scanned.matches(folder->folder.status()))
        folder->refusal = changedSinceScan();
    return folder;
}

void planChosen(const CleanupCategory &category, const CleaningRun::Snapshot &snapshot, QList<Action> &plan)
{
    QHash<QString, const CleanupPreviewEntry *> listed;
    const QList<CleanupPreviewEntry> preview = snapshot.previews.value(category.id);
    for (const CleanupPreviewEntry &entry : preview)
        listed.insert(entry.path, &entry);

    QHash<QString, FolderRef> folders;
    QStringList chosen = snapshot.chosenPaths.value(category.id).values();
    chosen.sort();
    // Thousands of empty folders may be chosen among thousands: each is looked up, never searched for.
    const QSet<QString> emptyFolders =
        category.isEmptyFolders() ? QSet<QString>(category.paths.cbegin(), category.paths.cend()) : QSet<QString>();
    for (const QString &path : std::as_const(chosen)) {
        Action action;
        action.path = path;
        action.permanent = category.isTrash();
        if (category.isEmptyFolders()) {
            action.kind = Action::Kind::EmptyFolder;
            action.listed = category.scannedFolders.value(path);
            if (!emptyFolders.contains(path))
                action.refusal = QStringLiteral("not one of the category's empty folders");
            plan.append(action);
            continue;
        }
        action.kind = Action::Kind::ChosenFile;
        const auto base = std::find_if(category.paths.cbegin(), category.paths.cend(), [&path](const QString &folder) {
            return CleaningRun::liesInside(path, folder);
        });
        const CleanupPreviewEntry *entry = listed.value(path);
        if (base == category.paths.cend()) {
            action.refusal = QStringLiteral("outside the category's folders");
        } else if (!entry) {
            action.refusal = QStringLiteral("not in the category's file list");
        } else {
            auto folder = folders.constFind(*base);
            if (folder == folders.cend())
                folder = folders.insert(*base, openScanned(category, *base, homeTrashFor(category, snapshot)));
            action.folder = *folder;
            const QString inside = path.mid(withoutTrailingSlashes(*base).size() + 1);
            for (const QString &part : inside.split(u'/', Qt::SkipEmptyParts))
                action.below.append(FileName::encode(part));
            action.listed = ItemIdentity{.known = true,
                                         .device = entry->device,
                                         .inode = entry->inode,
                                         .size = entry->apparentSize,
                                         .modified = entry->modified};
            if (!action.folder) {
                action.gone = true;
            } else if (!action.folder->refusal.isEmpty()) {
                action.refusal = action.folder->refusal;
                action.refusalError = action.folder->refusalError;
            }
        }
        plan.append(action);
    }
}

void planWhole(const CleanupCategory &category, const CleaningRun::Snapshot &snapshot, QList<Action> &plan)
{
    if (category.isOldDownloads())
        return; // never the Downloads folder as a whole
    if (category.isEmptyFolders()) {
        for (const QString &path : category.paths) {
            Action action;
            action.path = path;
            action.kind = Action::Kind::EmptyFolder;
            action.listed = category.scannedFolders.value(path);
            plan.append(action);
        }
        return;
    }
    for (const QString &folderPath : CategoryFolder::distinctFolders(category.paths)) {
        const FolderRef folder = openScanned(category, folderPath, homeTrashFor(category, snapshot));
        // A folder that leads where the category takes nothing offers nothing: the row said so.
        if (!folder || folder->elsewhere)
            continue;
        if (!folder->refusal.isEmpty()) {
            // The whole folder stays: what is there now is not what the user saw.
            Action action;
            action.path = folder->path;
            action.refusal = folder->refusal;
            action.refusalError = folder->refusalError;
            plan.append(action);
            continue;
        }
        const QByteArray folderBytes = FileName::encode(folder->path);
        for (const CategoryFolder::Item &item : folder->folder.items()) {
            Action action;
            action.path = FileName::decode(folderBytes + '/' + item.below.join('/'));
            action.kind = Action::Kind::Entry;
            action.permanent = category.isTrash();
            // Listed right before its turn: a folder whose entries changed since is left too.
            action.listed = ItemIdentity::from(item.status, ItemIdentity::Match::Unchanged);
            action.folder = folder;
            action.below = item.below;
            plan.append(action);
        }
    }
}

void planCategory(const CleanupCategory &category, const CleaningRun::Snapshot &snapshot, QList<Action> &plan)
{
    const bool hasChoice = !snapshot.chosenPaths.value(category.id).isEmpty();
    if (hasChoice || category.isOldDownloads())
        planChosen(category, snapshot, plan);
    else
        planWhole(category, snapshot, plan);
}

// How many items the category's plan will hold, by names alone, for the run's progress and for what a stop
// leaves: the plan itself is made right before the category's turn.
qint64 countPlanned(const CleanupCategory &category, const CleaningRun::Snapshot &snapshot)
{
    const qsizetype chosen = snapshot.chosenPaths.value(category.id).size();
    if (chosen > 0 || category.isOldDownloads())
        return chosen;
    if (category.isEmptyFolders())
        return category.paths.size();
    qint64 count = 0;
    for (const QString &path : CategoryFolder::distinctFolders(category.paths))
        count += CategoryFolder::open(path, homeTrashFor(category, snapshot), category.isTrash()).items().size();
    return count;
}

// Right before the move, the folder the search found, still empty by its rule; the Trash checks once more
// that the path leads to it. One already gone needs no move.
CleaningRun::ItemOutcome performEmptyFolder(const Action &action)
{
    CleaningRun::ItemOutcome outcome;
    outcome.path = action.path;
    const FolderHandle folder = FolderHandle::open(action.path);
    if (!folder.isOpen()) {
        outcome.gone = outcome.ok = folder.error() == ENOENT;
        if (!outcome.ok)
            outcome.message = QStringLiteral("no longer an empty folder");
        // A link or a file in its place is no folder; anything else kept it from being looked at.
        if (folder.error() != ELOOP && folder.error() != ENOTDIR)
            outcome.error = folder.error();
        return outcome;
    }
    if (!action.listed.matches(folder.status())) {
        outcome.message = changedSinceScan();
        return outcome;
    }
    if (!EmptyFolderSearch::isEmptyFolder(folder)) {
        outcome.message = QStringLiteral("no longer an empty folder");
        return outcome;
    }
    bool gone = false;
    if (const std::optional<FileError> error =
            FileSystemService::shared().moveToTrash(action.path, action.listed, &gone)) {
        outcome.message = error->message;
        outcome.error = error->systemError();
        return outcome;
    }
    outcome.ok = true;
    outcome.gone = gone;
    return outcome;
}

// What moving a folder to the Trash took out of its category, as the row measures it: nothing for a folder that holds
// only readable folders. Measured where the folder went, through the descriptor that held it across the move: a move
// refused counts nothing, so another name of a file in it still counts in full when that name moves. Never through a
// link, however deep.
qint64 movedFolderBytes(const HeldFolder &held, SizeWalk &walk)
{
    const FileStatus moved = FileStatus::ofOpen(held.descriptor());
    const QByteArray now = MountBoundary::pathOf(held.descriptor());
    const qsizetype slash = now.lastIndexOf('/');
    if (moved.exists && slash >= 0 && slash + 1 < now.size()) {
        const FolderHandle parent = FolderHandle::open(FileName::decode(PathBytes::parentOf(now)));
        const QByteArray name = now.mid(slash + 1);
        const FileStatus there = parent.entryStatus(name);
        if (there.exists && there.device == moved.device && there.inode == moved.inode)
            return CleanupCategoryScan::heldBytes(walk.measureAt(parent.descriptor(), name));
    }
    // No path leads to it any more: through the folder itself, as far as it can be entered.
    return CleanupCategoryScan::heldBytes(walk.measureAt(held.descriptor(), "."));
}

CleaningRun::ItemOutcome perform(const Action &action, TrashEntryRemover &trashRemover, SizeWalk &walk,
                                 const TreeRemover::Progress &progress)
{
    CleaningRun::ItemOutcome outcome;
    outcome.path = action.path;
    if (!action.refusal.isEmpty()) {
        outcome.message = action.refusal;
        outcome.error = action.refusalError;
        return outcome;
    }
    // An item another program removed before its turn is done: no failure, and nothing freed here.
    if (action.gone) {
        outcome.ok = outcome.gone = true;
        return outcome;
    }
    if (action.kind == Action::Kind::EmptyFolder)
        return performEmptyFolder(action);

    // Down from the category folder by descriptors, so no component of the path can be swapped under the run.
    if (!action.folder || action.below.isEmpty()) {
        outcome.message = QStringLiteral("not in the category's folders");
        return outcome;
    }
    std::optional<FolderHandle> descended;
    for (qsizetype i = 0; i + 1 < action.below.size(); ++i) {
        FolderHandle next = (descended ? *descended : action.folder->handle()).child(action.below.at(i));
        if (!next.isOpen()) {
            const int error = next.error();
            outcome.gone = outcome.ok = error == ENOENT;
            if (outcome.ok)
                return outcome;
            // A link or a file in place of a folder on its way is a change; anything else kept the run out.
            const bool changed = error == ELOOP || error == ENOTDIR;
            outcome.message = changed ? QStringLiteral("changed since it was listed") : SystemError::text(error);
            outcome.error = changed ? 0 : error;
            return outcome;
        }
        descended = std::move(next);
    }
    const FolderHandle &parent = descended ? *descended : action.folder->handle();
    const QByteArray &name = action.below.constLast();

    // Right before acting: the item must still be the one that was listed; one gone meanwhile is done.
    const FileStatus now = parent.entryStatus(name);
    if (now.isMissing()) {
        outcome.ok = outcome.gone = true;
        return outcome;
    }
    if (!action.listed.matches(now)) {
        outcome.message = QStringLiteral("changed since it was listed");
        return outcome;
    }

    // A move to the Trash counts what it moves; deleting for good counts what it freed.
    qint64 bytes = 0;
    if (action.permanent) {
        const TreeRemover::Outcome removed = trashRemover.remove(parent.descriptor(), name, action.path,
                                                                 action.listed.device, action.listed.inode, progress);
        bytes = removed.freedBytes;
        // Another copy of the program emptying the same Trash may have taken it first.
        if (!removed.ok && !parent.entryStatus(name).isMissing()) {
            outcome.message = removed.message;
            outcome.error = removed.errorCode;
            outcome.bytes = bytes; // what went before it stopped
            outcome.stopped = removed.stopped;
            return outcome;
        }
        outcome.gone = !removed.ok && removed.removedEntries == 0;
    } else {
        // Allocated bytes, a file with several names once for the whole run, counted once it moved. The Trash moves
        // by path: it looks once more right before the move that the path still leads to this very item.
        const bool folder = now.kind == FileStatus::Kind::Directory;
        std::optional<HeldFolder> held;
        if (folder) {
            held.emplace(FileName::encode(action.path));
            const FileStatus opened = FileStatus::ofOpen(held->descriptor());
            if (held->descriptor() < 0 || !opened.exists || opened.device != now.device || opened.inode != now.inode) {
                // It cannot be followed into the Trash: measured where it is, as the next best thing.
                held.reset();
                bytes = CleanupCategoryScan::heldBytes(walk.measureAt(parent.descriptor(), name));
            }
        }
        bool gone = false;
        if (const std::optional<FileError> error =
                FileSystemService::shared().moveToTrash(action.path, action.listed, &gone)) {
            outcome.message = error->message;
            outcome.error = error->systemError();
            return outcome;
        }
        outcome.gone = gone;
        if (gone)
            bytes = 0;
        else if (!folder)
            bytes = walk.count(now);
        else if (held)
            bytes = movedFolderBytes(*held, walk);
    }
    outcome.ok = true;
    outcome.bytes = bytes;
    return outcome;
}

} // namespace

bool CleaningRun::liesInside(const QString &path, const QString &folder)
{
    const QString base = withoutTrailingSlashes(folder);
    if (base.isEmpty() || !path.startsWith(base + u'/') || path.size() <= base.size() + 1)
        return false;
    const QStringList parts = path.split(u'/');
    return std::none_of(parts.cbegin() + 1, parts.cend(),
                        [](const QString &part) { return part == QLatin1String(".") || part == QLatin1String(".."); });
}

CleaningRun::Result CleaningRun::run(const Snapshot &snapshot, RunControl *control)
{
    Result result;
    result.categoryCount = int(snapshot.categories.size());
    for (const CleanupCategory &category : snapshot.categories)
        result.categoryNames.append(category.name);
    // Should a library end the process on this worker in the middle of the run, what was removed until then is
    // recorded: every item not done yet, the one in progress among them, counts as left as it was.
    if (control)
        control->setExitRecord([&result, control] {
            Result sofar = result;
            sofar.leftCount = std::max<qint64>(0, control->total() - control->done());
            record(sofar);
        });

    // The Trash goes first, with the entries it held when the run started: never what this run puts there.
    // Every other category is listed right before its turn, so little can change between look and act.
    QList<const CleanupCategory *> order;
    for (const CleanupCategory &category : snapshot.categories) {
        if (category.isTrash())
            order.append(&category);
    }
    for (const CleanupCategory &category : snapshot.categories) {
        if (!category.isTrash())
            order.append(&category);
    }

    QList<qint64> counted;
    qint64 total = 0;
    if (control) {
        for (const CleanupCategory *category : std::as_const(order)) {
            counted.append(countPlanned(*category, snapshot));
            total += counted.constLast();
        }
        control->setTotal(total);
    }
    const auto countedFrom = [&counted](qsizetype first) {
        qint64 sum = 0;
        for (qsizetype c = first; c < counted.size(); ++c)
            sum += counted.at(c);
        return sum;
    };

    TrashEntryRemover trashRemover(snapshot.trashFiles, snapshot.trashInfo);
    // Stops at mounts: a move within one file system never takes what another one holds.
    SizeWalk walk(nullptr, SizeWalk::defaultThreads(), SizeWalk::Mounts::Stop);
    qint64 done = 0;
    bool stopped = false;
    // A trashed folder of many files is deleted one entry at a time: the progress moves within it, and a stop
    // comes between two of its entries instead of after the whole tree.
    qint64 foundWithin = 0;
    qint64 removedWithin = 0;
    TreeRemover::Progress progress;
    if (control) {
        progress.stop = &control->stopFlag();
        progress.counted = [&](qint64 found, qint64 removed) {
            foundWithin += found;
            removedWithin += removed;
            if (found > 0)
                control->setTotal(total + foundWithin);
            if (removed > 0)
                control->setDone(done + removedWithin);
        };
    }
    for (qsizetype c = 0; c < order.size() && !stopped; ++c) {
        if (control && control->stopRequested()) {
            result.leftCount = countedFrom(c);
            break;
        }
        QList<Action> plan;
        planCategory(*order.at(c), snapshot, plan);
        if (control) {
            total += plan.size() - counted.at(c);
            control->setTotal(total + foundWithin);
        }
        for (qsizetype i = 0; i < plan.size(); ++i) {
            if (control) {
                // Between items: the one before has ended whole, the next is not touched.
                if (control->stopRequested()) {
                    result.leftCount = plan.size() - i + countedFrom(c + 1);
                    stopped = true;
                    break;
                }
                control->setDone(done + removedWithin);
            }
            const ItemOutcome outcome = perform(plan.at(i), trashRemover, walk, progress);
            if (outcome.stopped) {
                // Neither removed nor failed: what remains of it stays in the Trash with its record.
                result.bytesRemoved += outcome.bytes;
                result.partlyRemoved = outcome.path;
                result.leftCount = plan.size() - i - 1 + countedFrom(c + 1);
                stopped = true;
                break;
            }
            if (outcome.gone) {
                ++result.goneCount;
            } else if (outcome.ok) {
                ++result.removedCount;
            } else {
                ++result.failedCount;
                result.causes.add(outcome.error, outcome.path);
            }
            result.bytesRemoved += outcome.bytes;
            result.outcomes.append(outcome);
            ++done;
        }
        // A Trash emptied whole keeps no record of an item it no longer holds: other Trash tools would list it.
        const CleanupCategory &category = *order.at(c);
        if (!stopped && !(control && control->stopRequested()) && category.isTrash()
            && snapshot.chosenPaths.value(category.id).isEmpty())
            trashRemover.removeRecordsWithoutItems(category.scannedFolders.value(snapshot.trashFiles));
    }
    trashRemover.finish();
    if (control) {
        control->setExitRecord({});
        control->setDone(done + removedWithin);
    }
    return result;
}

QStringList CleaningRun::changedFolders(const Snapshot &snapshot)
{
    QStringList folders;
    const auto addParents = [&folders](const auto &paths) {
        for (const QString &path : paths)
            folders.append(QFileInfo(withoutTrailingSlashes(path)).path());
    };
    for (const CleanupCategory &category : snapshot.categories) {
        // Its entries, their records and the folder sizes all live in the Trash's own folder.
        if (category.isTrash()) {
            folders.append(CategoryFolder::homeTrashOf(snapshot.trashFiles));
            continue;
        }
        const QSet<QString> chosen = snapshot.chosenPaths.value(category.id);
        if (!chosen.isEmpty() || category.isOldDownloads())
            addParents(chosen);
        else if (category.isEmptyFolders())
            addParents(category.paths);
        else
            folders.append(category.paths);
    }
    return folders;
}

QString CleaningRun::historyTitle(int categoryCount)
{
    return categoryCount == 1 ? QStringLiteral("Cleaned 1 category")
                              : QStringLiteral("Cleaned %1 categories").arg(categoryCount);
}

void CleaningRun::record(const Result &result)
{
    AppLog::cleanup().info(
        QStringLiteral("Smart Cleanup: %1 categories, %2 bytes").arg(result.categoryCount).arg(result.bytesRemoved));
    if (result.leftCount > 0)
        AppLog::cleanup().info(
            QStringLiteral("Smart Cleanup: stopped, %1 items left as they were").arg(result.leftCount));
    if (!result.partlyRemoved.isEmpty())
        AppLog::cleanup().info(QStringLiteral("Smart Cleanup: stopped within %1; the rest of it stays in the Trash")
                                   .arg(result.partlyRemoved));
    if (result.goneCount > 0)
        AppLog::cleanup().info(QStringLiteral("Smart Cleanup: %1 items were already gone").arg(result.goneCount));
    if (!result.success())
        AppLog::cleanup().error(result.causes.appendedTo(
            QStringLiteral("Smart Cleanup: %1 items could not be removed").arg(result.failedCount),
            FailureCauses::Target::Trash));
    // Each reason, so a diagnostics copy tells what stayed and why; a long run names its first few.
    int named = 0;
    for (const ItemOutcome &outcome : result.outcomes) {
        if (outcome.ok)
            continue;
        if (++named > MaxLoggedFailures)
            break;
        AppLog::cleanup().error(QStringLiteral("Smart Cleanup: %1: %2").arg(outcome.path, outcome.message));
    }
    QString detail = result.categoryNames.join(QLatin1String(", "));
    if (result.goneCount > 0)
        detail += QLatin1String(". ") + FileRun::goneDetail(result.goneCount);
    if (!result.success())
        detail += QLatin1String(". ")
            + result.causes.appendedTo(QStringLiteral("%1 could not be removed").arg(result.failedCount),
                                       FailureCauses::Target::Trash);
    if (!result.partlyRemoved.isEmpty())
        detail += QStringLiteral(". Part of %1 was removed before Quillmere quit; the rest of it stays in the Trash")
                      .arg(DisplayName::of(result.partlyRemoved));
    if (result.leftCount > 0)
        detail += QLatin1String(". ") + FileRun::stoppedDetail(result.leftCount);
    // A run a quit cut short is no success: some of what the user chose to remove is still there.
    HistoryService::shared().record(HistoryEntry::make(HistoryEntry::Kind::Cleanup, historyTitle(result.categoryCount),
                                                       {}, result.bytesRemoved, result.complete(), detail));
}
