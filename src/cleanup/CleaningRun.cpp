#include "CleaningRun.h"

#include "cleanup/EmptyFolderSearch.h"
#include "cleanup/TrashEntryRemover.h"
#include "foundation/AppLog.h"
#include "foundation/FileSystemService.h"
#include "foundation/HistoryService.h"
#include "platform/AllocatedSize.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

#include <algorithm>
#include <optional>

namespace {

// One item the run will remove, with what it looked like when it was listed.
struct Action {
    enum class Kind { ChosenFile, Entry, EmptyFolder };
    QString path;
    Kind kind = Kind::Entry;
    bool permanent = false;
    qint64 listedSize = 0; // a chosen file counts with its preview size
    std::optional<FileStatus> listed;
    QString refusal; // non-empty: the item is not touched and counts as failed
};

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool sameItem(const FileStatus &now, const FileStatus &listed)
{
    return now.exists && now.kind == listed.kind && now.device == listed.device && now.inode == listed.inode
           && now.size == listed.size && now.modified == listed.modified;
}

bool insideAny(const QString &path, const QStringList &folders)
{
    return std::any_of(folders.cbegin(), folders.cend(),
                       [&path](const QString &folder) { return CleaningRun::liesInside(path, folder); });
}

void planChosen(const CleanupCategory &category, const CleaningRun::Snapshot &snapshot, QList<Action> &plan)
{
    QHash<QString, const CleanupPreviewEntry *> listed;
    const QList<CleanupPreviewEntry> preview = snapshot.previews.value(category.id);
    for (const CleanupPreviewEntry &entry : preview)
        listed.insert(entry.path, &entry);

    QStringList chosen = snapshot.chosenPaths.value(category.id).values();
    chosen.sort();
    for (const QString &path : std::as_const(chosen)) {
        Action action;
        action.path = path;
        action.permanent = category.isTrash();
        if (category.isEmptyFolders()) {
            action.kind = Action::Kind::EmptyFolder;
            if (!category.paths.contains(path))
                action.refusal = QStringLiteral("not one of the category's empty folders");
        } else {
            action.kind = Action::Kind::ChosenFile;
            const CleanupPreviewEntry *entry = listed.value(path);
            if (!insideAny(path, category.paths))
                action.refusal = QStringLiteral("outside the category's folders");
            else if (!entry)
                action.refusal = QStringLiteral("not in the category's file list");
            else {
                action.listedSize = entry->size;
                FileStatus status;
                status.exists = true;
                status.kind = FileStatus::Kind::Regular;
                status.device = entry->device;
                status.inode = entry->inode;
                status.size = entry->size;
                status.modified = entry->modified;
                action.listed = status;
            }
        }
        plan.append(action);
    }
}

void planWhole(const CleanupCategory &category, QList<Action> &plan)
{
    if (category.isOldDownloads())
        return; // never the Downloads folder as a whole
    if (category.isEmptyFolders()) {
        for (const QString &path : category.paths) {
            Action action;
            action.path = path;
            action.kind = Action::Kind::EmptyFolder;
            plan.append(action);
        }
        return;
    }
    for (const QString &folderPath : category.paths) {
        const QByteArray folderBytes = FileName::encode(withoutTrailingSlashes(folderPath));
        RawDirectory folder(folderBytes);
        if (!folder.isOpen())
            continue;
        RawDirectory::Type type;
        qsizetype length = 0;
        while (const char *name = folder.nextEntry(&type, &length)) {
            Action action;
            action.path = FileName::decode(folderBytes + '/' + QByteArray(name, length));
            action.kind = Action::Kind::Entry;
            action.permanent = category.isTrash();
            action.listed = FileStatus::of(action.path);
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
        planWhole(category, plan);
}

CleaningRun::ItemOutcome perform(const Action &action, const TrashEntryRemover &trashRemover)
{
    CleaningRun::ItemOutcome outcome;
    outcome.path = action.path;
    if (!action.refusal.isEmpty()) {
        outcome.message = action.refusal;
        return outcome;
    }

    // Right before acting: the item must still be the one that was listed.
    const FileStatus now = FileStatus::of(action.path);
    if (action.kind == Action::Kind::EmptyFolder) {
        if (now.kind == FileStatus::Kind::SymbolicLink || !EmptyFolderSearch::isEmptyFolder(action.path)) {
            outcome.message = now.exists ? QStringLiteral("no longer an empty folder") : QStringLiteral("no longer there");
            return outcome;
        }
    } else if (!action.listed || !sameItem(now, *action.listed)) {
        outcome.message = now.exists ? QStringLiteral("changed since it was listed") : QStringLiteral("no longer there");
        return outcome;
    }

    const qint64 bytes = action.kind == Action::Kind::ChosenFile ? action.listedSize : AllocatedSize::of(action.path);
    if (action.permanent) {
        const TreeRemover::Outcome removed = trashRemover.remove(action.path);
        if (!removed.ok) {
            outcome.message = removed.message;
            return outcome;
        }
    } else if (const std::optional<FileError> error = FileSystemService::shared().moveToTrash(action.path)) {
        outcome.message = error->message;
        return outcome;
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
    return std::none_of(parts.cbegin() + 1, parts.cend(), [](const QString &part) {
        return part == QLatin1String(".") || part == QLatin1String("..");
    });
}

CleaningRun::Result CleaningRun::run(const Snapshot &snapshot, const Progress &progress)
{
    Result result;
    result.categoryCount = int(snapshot.categories.size());
    for (const CleanupCategory &category : snapshot.categories)
        result.categoryNames.append(category.name);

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

    const TrashEntryRemover trashRemover(snapshot.trashFiles, snapshot.trashInfo);
    for (qsizetype c = 0; c < order.size(); ++c) {
        QList<Action> plan;
        planCategory(*order.at(c), snapshot, plan);
        for (qsizetype i = 0; i < plan.size(); ++i) {
            const ItemOutcome outcome = perform(plan.at(i), trashRemover);
            if (outcome.ok) {
                ++result.removedCount;
                result.bytesRemoved += outcome.bytes;
            } else {
                ++result.failedCount;
            }
            result.outcomes.append(outcome);
            if (progress)
                progress((double(c) + double(i + 1) / double(plan.size())) / double(order.size()));
        }
    }
    if (progress)
        progress(1.0);
    return result;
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
    if (!result.success())
        AppLog::cleanup().error(QStringLiteral("Smart Cleanup: %1 items could not be removed").arg(result.failedCount));
    HistoryService::shared().record(HistoryEntry::make(HistoryEntry::Kind::Cleanup, historyTitle(result.categoryCount),
                                                       {}, result.bytesRemoved, result.success(),
                                                       result.categoryNames.join(QLatin1String(", "))));
}
