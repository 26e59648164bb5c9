#include "apps/AppRemoval.h"

#include "apps/AppRemovalOutcomes.h"
#include "apps/GhostScanner.h"
#include "apps/InstalledIdentifiers.h"
#include "apps/SaturatingSum.h"
#include "foundation/AppLog.h"
#include "foundation/DisplayName.h"
#include "foundation/FileRun.h"
#include "foundation/FileSystemService.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"
#include "platform/FileStatus.h"
#include "platform/FlatpakCommand.h"
#include "platform/FlatpakInstallation.h"

namespace {

enum class Recheck { Same, Gone, Changed };

// Right before a move: is the item at the path still the one the scan saw?
Recheck recheck(const QString &path, const ItemIdentity &identity)
{
    const FileStatus now = FileStatus::of(path);
    if (now.isMissing())
        return Recheck::Gone;
    return identity.matches(now) ? Recheck::Same : Recheck::Changed;
}

// The installation's current deployment of a Flatpak app, when it is still the scanned one.
std::optional<FlatpakDeployment> scannedDeployment(const RealInstalledApp &app)
{
    std::optional<FlatpakDeployment> deployed = FlatpakInstallation::app(app.installation, app.bundleID);
    if (!deployed || deployed->path != app.path)
        return std::nullopt;
    return deployed;
}

// A Flatpak app's deployment folder goes away on an update as well: only an app no longer deployed is gone,
// and one whose current deployment is another than the scanned one has changed.
Recheck recheckApp(const RealInstalledApp &app)
{
    const Recheck state = recheck(app.path, app.identity);
    if (!app.isFlatpak())
        return state;
    if (state == Recheck::Gone)
        return FlatpakInstallation::app(app.installation, app.bundleID) ? Recheck::Changed : Recheck::Gone;
    if (state == Recheck::Same && !scannedDeployment(app))
        return Recheck::Changed;
    return state;
}

FileError changedError(const QString &path)
{
    return FileError{QString::fromLatin1(AppRemoval::ErrorDomain), AppRemoval::ChangedSinceScanCode,
                     QStringLiteral("\"%1\" changed since it was scanned, so it was left in place.")
                         .arg(FileSystemService::lastPathComponent(path))};
}

FileError flatpakError(int code, const QString &message)
{
    return FileError{QString::fromLatin1(AppRemoval::FlatpakErrorDomain), code, message};
}

std::optional<FileError> uninstallFlatpak(const RealInstalledApp &app)
{
    const std::optional<FlatpakDeployment> deployed = scannedDeployment(app);
    if (!deployed)
        return changedError(app.path);
    const FlatpakCommand::Outcome outcome = FlatpakCommand::uninstall(
        *deployed, app.systemInstallation ? FlatpakCommand::Installation::System : FlatpakCommand::Installation::User);
    if (outcome.ok)
        return std::nullopt;
    const bool needsAdmin = app.systemInstallation && outcome.permissionDenied;
    return flatpakError(needsAdmin ? AppRemoval::FlatpakNeedsAdminCode : AppRemoval::FlatpakFailedCode,
                        outcome.message);
}

void logInUse(const QString &path)
{
    AppLog::appManager().info(QStringLiteral("Left %1 in place: another installed app uses it").arg(path));
}

// What the removals moved of the ticked items they tried.
struct MovedFiles {
    qint64 removed = 0;
    qint64 freed = 0;
    qint64 gone = 0; // already gone when their turn came: done, but never moved here
    QStringList failedPaths;
    FailureCauses causes; // of the failed
    qint64 inUse = 0;

    // One ticked item, re-checked against the scan right before it moves; one that another installed app
    // uses (usedByOther, asked only of an item still there) stays. True when it is no longer at its path:
    // moved now, or gone already.
    template<typename UsedByOther>
    bool move(const AssociatedFile &file, const UsedByOther &usedByOther)
    {
        const Recheck state = recheck(file.path, file.identity);
        if (state == Recheck::Gone) {
            ++gone;
            return true;
        }
        // Either is a reason of the removal's own, no cause the system gave.
        if (usedByOther(file.path)) {
            logInUse(file.path);
            ++inUse;
            failedPaths.append(file.path);
            causes.add(0);
            return false;
        }
        if (state == Recheck::Changed) {
            failedPaths.append(file.path);
            causes.add(0);
            return false;
        }
        bool wentMeanwhile = false;
        if (const std::optional<FileError> error =
                FileSystemService::shared().moveToTrash(file.path, file.identity, &wentMeanwhile)) {
            failedPaths.append(file.path);
            causes.add(*error);
            return false;
        }
        // Gone meanwhile: done, as when it was gone before, and nothing freed here.
        if (wentMeanwhile) {
            ++gone;
            return true;
        }
        ++removed;
        freed = saturatingAdd(freed, file.size);
        return true;
    }
};

// The ticked items of an app; one already gone is skipped.
MovedFiles moveTickedFiles(const RealInstalledApp &app, const QList<AssociatedFile> &files,
                           const AppLocations &locations)
{
    MovedFiles moved;
    const InstalledIdentifiers::Owner owner = InstalledIdentifiers::Owner::of(app);
    // Read once the app itself has gone, right before its items move: the apps installed now.
    std::optional<InstalledIdentifiers> installed;
    const auto usedByOther = [&](const QString &path) {
        if (!installed)
            installed = InstalledIdentifiers::read(locations);
        return installed->isOtherAppsItem(path, owner);
    };
    for (const AssociatedFile &file : files) {
        if (file.selected)
            moved.move(file, usedByOther);
    }
    return moved;
}

QStringList historyPaths(const RealInstalledApp &app, const QList<AssociatedFile> &files)
{
    QStringList paths{app.path};
    for (const AssociatedFile &file : files) {
        if (file.selected)
            paths.append(file.path);
    }
    return paths.mid(0, AppRemoval::HistoryPathLimit);
}

void logUninstalled(const QString &name, qint64 items, qint64 bytes)
{
    AppLog::appManager().info(QStringLiteral("Uninstalled %1: %2 items, %3 bytes").arg(name).arg(items).arg(bytes));
}

void logPartial(const QString &name, qint64 failed)
{
    AppLog::appManager().error(QStringLiteral("Uninstall %1 partial: %2 files failed").arg(name).arg(failed));
}

QString filesFailedDetail(const MovedFiles &moved)
{
    return AppRemovalOutcomes::withReasons(
        QStringLiteral("%1 associated file(s) couldn't be moved.").arg(moved.failedPaths.size()), moved.inUse,
        moved.causes);
}

// A history entry's detail of sentences, or none.
std::optional<QString> joinedDetail(const QStringList &details)
{
    if (details.isEmpty())
        return std::nullopt;
    return details.join(u' ');
}

void record(const HistoryEntry &entry, QList<HistoryEntry> *deferred)
{
    if (deferred)
        deferred->append(entry);
    else
        HistoryService::shared().record(entry);
}

HistoryEntry uninstallEntry(const RealInstalledApp &app, const QStringList &paths, qint64 freed, bool success,
                            const std::optional<QString> &detail)
{
    return HistoryEntry::make(HistoryEntry::Kind::Uninstall,
                              (success ? QStringLiteral("Uninstalled ") : QStringLiteral("Uninstall failed: ")) + app.name,
                              paths, freed, success, detail);
}

} // namespace

qint64 AppRemoval::tickedFileCount(const QList<GhostApp> &ghosts)
{
    qint64 count = 0;
    for (const GhostApp &ghost : ghosts) {
        if (!ghost.selected)
            continue;
        for (const AssociatedFile &file : ghost.files)
            count += file.selected ? 1 : 0;
    }
    return count;
}

AppRemoval::UninstallReport AppRemoval::uninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files,
                                                  const AppLocations &locations, QList<HistoryEntry> *deferredHistory)
{
    UninstallReport report;
    report.appPath = app.path;
    switch (recheckApp(app)) {
    case Recheck::Gone:
        // Someone removed it already: it counts as moved, and frees nothing now.
        report.appWasMoved = report.appWasGone = true;
        break;
    case Recheck::Changed:
        report.appError = changedError(app.path);
        break;
    case Recheck::Same: {
        bool gone = false;
        report.appError = app.isFlatpak() ? uninstallFlatpak(app)
                                          : FileSystemService::shared().moveToTrash(app.path, app.identity, &gone);
        report.appWasMoved = !report.appError;
        // One its own uninstaller removed meanwhile is moved too, and frees nothing now.
        if (report.appWasMoved) {
            report.freedSize = gone ? 0 : app.size;
            report.appWasGone = gone;
        } else if (!app.isFlatpak() && recheckApp(app) == Recheck::Gone) {
            // Its own uninstaller removed it meanwhile: moved, as when it was gone before, and frees nothing now.
            report.appError.reset();
            report.appWasMoved = report.appWasGone = true;
        }
        break;
    }
    }
    // A Flatpak app still installed keeps its data: moving it away would break the app.
    QString filesDetail;
    if (!(app.isFlatpak() && !report.appWasMoved)) {
        const MovedFiles moved = moveTickedFiles(app, files, locations);
        report.filesRemoved = moved.removed;
        report.filesGone = moved.gone;
        report.freedSize = saturatingAdd(report.freedSize, moved.freed);
        report.filesFailedCount = moved.failedPaths.size();
        report.failedPaths = moved.failedPaths;
        report.filesInUse = moved.inUse;
        report.fileCauses = moved.causes;
        filesDetail = filesFailedDetail(moved);
    }

    const bool success = report.appWasMoved && report.filesFailedCount == 0;
    QStringList details;
    if (report.appError) {
        AppLog::appManager().error(QStringLiteral("Uninstall %1 failed: %2").arg(app.name, report.appError->message));
        // The detail is read in the history, one line: a name in it in its display form.
        details.append(DisplayName::of(FailureCauses::reasonOf(*report.appError, FailureCauses::Target::Trash)));
    } else if (report.filesFailedCount > 0) {
        logPartial(app.name, report.filesFailedCount);
        details.append(filesDetail);
    } else {
        logUninstalled(app.name, report.filesRemoved + 1, report.freedSize);
    }
    if (const qint64 gone = report.filesGone + (report.appWasGone ? 1 : 0); gone > 0)
        details.append(FileRun::goneDetail(gone) + u'.');
    record(uninstallEntry(app, historyPaths(app, files), report.freedSize, success, joinedDetail(details)),
           deferredHistory);
    return report;
}

AppRemoval::AssociatedRemoval AppRemoval::removeAssociatedFiles(const QList<GhostApp> &ghosts,
                                                                const AppLocations &locations, RunControl *control)
{
    AssociatedRemoval removal;
    removal.left = tickedFileCount(ghosts);
    // An app installed since the scan may use some of these names now: asked once, before the first move.
    QStringList ticked;
    for (const GhostApp &ghost : ghosts) {
        for (const AssociatedFile &file : ghost.files) {
            if (ghost.selected && file.selected)
                ticked.append(file.path);
        }
    }
    const QSet<QString> claimed = ticked.isEmpty() ? QSet<QString>() : GhostScanner::claimedNow(ticked, locations);
    MovedFiles moved;
    QStringList paths;
    QStringList names;
    qint64 done = 0;
    bool stopped = false;
    for (const GhostApp &ghost : ghosts) {
        if (!ghost.selected || stopped)
            continue;
        bool tried = false;
        for (const AssociatedFile &file : ghost.files) {
            if (!file.selected)
                continue;
            if (control) {
                control->setDone(done);
                stopped = control->stopRequested();
                if (stopped)
                    break;
            }
            ++done;
            --removal.left;
            tried = true;
            paths.append(file.path);
            if (moved.move(file, [&claimed](const QString &path) { return claimed.contains(path); }))
                removal.goneFileIds.insert(file.id);
        }
        // A group with no file tried had nothing removed: it is not named.
        if (tried)
            names.append(ghost.inferredName);
    }
    if (control)
        control->setDone(done);
    removal.filesRemoved = moved.removed;
    removal.filesGone = moved.gone;
    removal.freedSize = moved.freed;
    removal.failedPaths = moved.failedPaths;
    removal.filesInUse = moved.inUse;
    removal.causes = moved.causes;
    if (names.isEmpty())
        return removal;
    // One record of the whole removal, as the Activity History's "Ghost Files Cleaned" filter shows it.
    const QString name = names.size() == 1 ? names.first() : QStringLiteral("%1 apps").arg(names.size());
    const bool noneFailed = removal.failedPaths.isEmpty();
    // A success only when every ticked file moved: a removal a quit stopped left some where they were.
    const bool success = noneFailed && removal.left == 0;
    QStringList details;
    if (noneFailed) {
        AppLog::appManager().info(QStringLiteral("Removed ghost files of %1: %2 items, %3 bytes")
                                      .arg(name)
                                      .arg(removal.filesRemoved)
                                      .arg(removal.freedSize));
    } else {
        details.append(AppRemovalOutcomes::filesNotMovedText(removal));
        AppLog::appManager().error(QStringLiteral("Ghost file removal %1 partial: %2 files failed")
                                       .arg(name)
                                       .arg(removal.failedPaths.size()));
    }
    if (removal.filesGone > 0)
        details.append(FileRun::goneDetail(removal.filesGone) + u'.');
    if (removal.left > 0) {
        details.append(FileRun::stoppedDetail(removal.left));
        AppLog::appManager().info(
            QStringLiteral("Ghost file removal %1 stopped: %2 files left").arg(name).arg(removal.left));
    }
    HistoryService::shared().record(HistoryEntry::make(
        HistoryEntry::Kind::GhostClean,
        (noneFailed ? QStringLiteral("Removed ghost files of ") : QStringLiteral("Ghost file removal failed: ")) + name,
        paths.mid(0, HistoryPathLimit), removal.freedSize, success, joinedDetail(details)));
    return removal;
}

AppRemoval::AdminRetry AppRemoval::retryAsAdmin(const RealInstalledApp &app, const AppLocations &locations,
                                                QList<HistoryEntry> *deferredHistory)
{
    AdminRetry retry;
    if (app.isFlatpak())
        return retryFlatpakAsAdmin(app, locations, deferredHistory);
    const Recheck state = recheck(app.path, app.identity);
    if (state == Recheck::Changed) {
        retry.error = changedError(app.path);
        return retry;
    }
    if (state == Recheck::Same) {
        retry.error = FileSystemService::shared().moveToTrashAsAdmin(app.path);
        if (retry.error)
            return retry;
        retry.freedSize = app.size;
    }
    retry.ok = true;
    retry.appWasGone = state == Recheck::Gone;
    logUninstalled(app.name, 1, retry.freedSize);
    record(uninstallEntry(app, {app.path}, retry.freedSize, true, std::nullopt), deferredHistory);
    return retry;
}

AppRemoval::AdminRetry AppRemoval::retryFlatpakAsAdmin(const RealInstalledApp &app, const AppLocations &locations,
                                                       QList<HistoryEntry> *deferredHistory)
{
    AdminRetry retry;
    if (!app.systemInstallation) {
        retry.error = flatpakError(FlatpakFailedCode, QStringLiteral("Apps of your own Flatpak installation need no "
                                                                     "administrator."));
        return retry;
    }
    const Recheck state = recheckApp(app);
    if (state == Recheck::Changed) {
        retry.error = changedError(app.path);
        return retry;
    }
    if (state == Recheck::Same) {
        const std::optional<FlatpakDeployment> deployed = scannedDeployment(app);
        if (!deployed) {
            retry.error = changedError(app.path);
            return retry;
        }
        const FlatpakCommand::Outcome outcome = FlatpakCommand::uninstallAsAdmin(*deployed);
        if (outcome.cancelled) {
            retry.error = FileError{QString::fromLatin1(FileError::AdminTrashDomain), AdminCancelledCode,
                                    QStringLiteral("Admin authorization was cancelled.")};
            return retry;
        }
        if (!outcome.ok) {
            retry.error = flatpakError(FlatpakFailedCode, outcome.message);
            return retry;
        }
        retry.freedSize = app.size;
    }
    retry.ok = true;
    retry.appWasGone = state == Recheck::Gone;
    // Only now that the app is gone may its data go: it would have broken the installed app.
    const MovedFiles moved = moveTickedFiles(app, app.associatedFiles, locations);
    retry.filesRemoved = moved.removed;
    retry.filesGone = moved.gone;
    retry.freedSize = saturatingAdd(retry.freedSize, moved.freed);
    retry.failedPaths = moved.failedPaths;
    retry.filesInUse = moved.inUse;
    retry.fileCauses = moved.causes;
    const bool success = retry.failedPaths.isEmpty();
    QStringList details;
    if (success) {
        logUninstalled(app.name, retry.filesRemoved + 1, retry.freedSize);
    } else {
        details.append(filesFailedDetail(moved));
        logPartial(app.name, retry.failedPaths.size());
    }
    if (const qint64 gone = retry.filesGone + (retry.appWasGone ? 1 : 0); gone > 0)
        details.append(FileRun::goneDetail(gone) + u'.');
    record(uninstallEntry(app, historyPaths(app, app.associatedFiles), retry.freedSize, success, joinedDetail(details)),
           deferredHistory);
    return retry;
}
