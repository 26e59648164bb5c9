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
#include "platform/PathReach.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <functional>

namespace {

// Refused: the app's place cannot be acted on; an app missing from a disk that is not there is not known to be gone.
enum class Recheck { Same, Gone, Changed, Refused };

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

FileError placeRefused(const QString &message)
{
    return FileError{QString::fromLatin1(AppRemoval::ErrorDomain), AppRemoval::PlaceRefusedCode, message};
}

// "The Flatpak installation “sdcard”", "The system's Flatpak installation", "Your Flatpak installation".
QString installationText(const RealInstalledApp &app)
{
    if (!app.installationName.isEmpty())
        return QStringLiteral("The Flatpak installation ") + FlatpakCommand::shownName(app.installationName);
    return app.systemInstallation ? QStringLiteral("The system's Flatpak installation")
                                  : QStringLiteral("Your Flatpak installation");
}

QString lowerFirst(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toLower();
    return text;
}

// Why nothing was done to an app whose place cannot be looked at (error: as FlatpakInstallation::reach gives it).
// appAlone: only the bundle or AppImage was to move (an administrator retry), its files maybe moved before.
FileError unreachedError(const RealInstalledApp &app, int error, bool appAlone = false)
{
    const QString place = app.isFlatpak() ? installationText(app) : DisplayName::of(app.name);
    const QString path = DisplayName::of(app.isFlatpak() ? app.installation : app.path);
    const QString done = app.isFlatpak() ? QStringLiteral("nothing was uninstalled or moved")
        : appAlone                       ? QStringLiteral("it was left where it is")
                                         : QStringLiteral("nothing was moved");
    if (error == ENOMEDIUM || error == ENOENT)
        return placeRefused(QStringLiteral("The disk that holds %1 isn't there (%2), so %3.")
                                .arg(app.isFlatpak() ? lowerFirst(place) : place, path, done));
    return placeRefused(
        QStringLiteral("%1 can't be read (%2: %3), so %4.").arg(place, path, SystemError::text(error), done));
}

struct AppRecheck
{
    Recheck state = Recheck::Same;
    std::optional<FileError> refusal; // for Refused: why
    int error = 0; // for Refused, of a place that cannot be looked at: as FlatpakInstallation::reach gives it
};

// A Flatpak app's deployment folder goes away on an update as well: only an app no longer deployed is gone,
// and one whose current deployment is another than the scanned one has changed. An app whose place is no longer on
// the mount it was scanned on, or missing where its installation, or its file's disk, cannot be looked at, is not
// known to be gone.
AppRecheck recheckApp(const RealInstalledApp &app, const AppLocations &locations)
{
    // Its disk unmounted, or another one mounted in its place, wherever it was: what the path shows now is not the
    // place that was scanned.
    if (app.placeMount && !app.placeMount->isThere())
        return {Recheck::Refused, unreachedError(app, ENOMEDIUM), ENOMEDIUM};
    const Recheck state = recheck(app.path, app.identity);
    if (!app.isFlatpak()) {
        if (state != Recheck::Gone)
            return {state, std::nullopt};
        const PathReach::Result reach = PathReach::of(app.path, locations.mountFolders, false);
        if (reach.kind == PathReach::Kind::NotMounted)
            return {Recheck::Refused, unreachedError(app, ENOMEDIUM), ENOMEDIUM};
        if (reach.kind == PathReach::Kind::Unreadable)
            return {Recheck::Refused, unreachedError(app, reach.error), reach.error};
        return {Recheck::Gone, std::nullopt};
    }
    if (state == Recheck::Gone) {
        int error = 0;
        if (FlatpakInstallation::app(app.installation, app.bundleID, &error))
            return {Recheck::Changed, std::nullopt};
        if (error == 0)
            error =
                FlatpakInstallation::reach(app.installation, locations.mountFolders, !app.installationName.isEmpty());
        if (error != 0)
            return {Recheck::Refused, unreachedError(app, error), error};
        return {Recheck::Gone, std::nullopt};
    }
    if (state == Recheck::Same && !scannedDeployment(app))
        return {Recheck::Changed, std::nullopt};
    return {state, std::nullopt};
}

// Why the name of the app's installation cannot be given to flatpak for that installation alone, read from the
// declarations as they are now; nothing when it can, and for the user's and the system's own installations.
std::optional<FileError> nameRefused(const RealInstalledApp &app, const AppLocations &locations)
{
    if (!app.isFlatpak() || app.installationName.isEmpty())
        return std::nullopt;
    QString why = FlatpakCommand::nameRefusal(app.installationName);
    if (why.isEmpty()) {
        QStringList paths; // the folders that go by that name now
        for (const FlatpakInstallation::Declared &each :
             FlatpakInstallation::declarations(locations.flatpakInstallationsConfig)) {
            if (each.name == app.installationName && !paths.contains(each.path))
                paths.append(each.path);
        }
        const auto other = std::find_if(paths.cbegin(), paths.cend(),
                                        [&app](const QString &path) { return path != app.installation; });
        if (paths.isEmpty())
            why = QStringLiteral("no installation has that name now");
        else if (!paths.contains(app.installation))
            why = QStringLiteral("that name now stands for another folder (%1)").arg(DisplayName::of(*other));
        else if (other != paths.cend())
            why = QStringLiteral("another installation has the same name (%1)").arg(DisplayName::of(*other));
    }
    if (why.isEmpty())
        return std::nullopt;
    return placeRefused(QStringLiteral("%1 (%2) can't be named to flatpak: %3. Nothing was uninstalled or moved.")
                            .arg(installationText(app), DisplayName::of(app.installation), why));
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
        *deployed, app.systemInstallation ? FlatpakCommand::Installation::System : FlatpakCommand::Installation::User,
        app.installationName);
    if (outcome.ok)
        return std::nullopt;
    const bool needsAdmin = app.systemInstallation && outcome.permissionDenied;
    return flatpakError(needsAdmin ? AppRemoval::FlatpakNeedsAdminCode : AppRemoval::FlatpakFailedCode,
                        outcome.message);
}

qint64 tickedCount(const QList<AssociatedFile> &files)
{
    return std::count_if(files.cbegin(), files.cend(), [](const AssociatedFile &file) { return file.selected; });
}

// Who else may have an item that is still there: another installed app, or, for all anyone can tell, an app of a
// place that cannot be read.
struct Claim
{
    bool otherApp = false;
    std::optional<AppCatalog::UnreadablePlace> unreadable;
};

// What the removals moved of the ticked items they tried.
struct MovedFiles
{
    qint64 removed = 0;
    qint64 freed = 0;
    qint64 gone = 0; // already gone when their turn came: done, but never moved here
    QStringList failedPaths;
    FailureCauses causes; // of the failed
    AppRemoval::KeptItems kept; // of the failed, those kept for a reason of the removal's own
    // Items whose turn has ended, whatever became of them: the one in progress is not among them.
    qint64 tried = 0;

    // One ticked item, re-checked against the scan right before it moves; one that another app has or may have
    // (claimOf, asked only of an item still there) stays. True when it is no longer at its path: moved now, or gone
    // already.
    template<typename ClaimOf> bool move(const AssociatedFile &file, const ClaimOf &claimOf)
    {
        const bool notThere = moveUncounted(file, claimOf);
        ++tried;
        return notThere;
    }

private:
    template<typename ClaimOf> bool moveUncounted(const AssociatedFile &file, const ClaimOf &claimOf)
    {
        const Recheck state = recheck(file.path, file.identity);
        if (state == Recheck::Gone) {
            ++gone;
            return true;
        }
        // Each is a reason of the removal's own, no cause the system gave.
        if (const Claim claim = claimOf(file.path); claim.otherApp || claim.unreadable) {
            keep(file.path, claim);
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
            causes.add(*error, file.path);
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

    void keep(const QString &path, const Claim &claim)
    {
        if (claim.otherApp) {
            AppLog::appManager().info(QStringLiteral("Left %1 in place: another installed app uses it").arg(path));
            ++kept.inUse;
            return;
        }
        const QString place =
            QStringLiteral("%1: %2").arg(DisplayName::of(claim.unreadable->path), claim.unreadable->cause());
        AppLog::appManager().info(
            QStringLiteral("Left %1 in place: an app of %2 may use it").arg(path, claim.unreadable->path));
        ++kept.ownerUnknown;
        if (!kept.unreadablePlaces.contains(place))
            kept.unreadablePlaces.append(place);
    }
};

// The ticked items of an app, moved in order into moved, where an end of the process in the middle of them finds
// what had its turn. One already gone is skipped.
void moveTickedFiles(const RealInstalledApp &app, const QList<AssociatedFile> &files, const AppLocations &locations,
                     MovedFiles &moved)
{
    const InstalledIdentifiers::Owner owner = InstalledIdentifiers::Owner::of(app);
    // Read once the app itself has gone, right before its items move: the apps installed now.
    std::optional<InstalledIdentifiers> installed;
    const auto claimOf = [&](const QString &path) {
        if (!installed)
            installed = InstalledIdentifiers::read(locations);
        if (installed->isOtherAppsItem(path, owner))
            return Claim{true, std::nullopt};
        return Claim{false, installed->unreadableHolderOf(path, owner)};
    };
    for (const AssociatedFile &file : files) {
        if (file.selected)
            moved.move(file, claimOf);
    }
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
        QStringLiteral("%1 associated file(s) couldn't be moved.").arg(moved.failedPaths.size()), moved.kept,
        moved.causes);
}

// A history entry's detail of sentences, or none.
std::optional<QString> joinedDetail(const QStringList &details)
{
    if (details.isEmpty())
        return std::nullopt;
    return details.join(u' ');
}

// While it lives, an end of the process on the stage's worker (a library the work calls ends it with exit()) records
// the stage's entry as far as it got, after the entries a batch gathered so far. The stage records its own at its end,
// and never both.
class ExitRecord
{
public:
    using Entry = std::function<std::optional<HistoryEntry>()>;

    ExitRecord(RunControl *control, const QList<HistoryEntry> *gathered, Entry entry)
        : m_control(control)
    {
        if (!m_control)
            return;
        m_control->setExitRecord([gathered, entry = std::move(entry)] {
            QList<HistoryEntry> entries = gathered ? *gathered : QList<HistoryEntry>();
            if (const std::optional<HistoryEntry> own = entry())
                entries.append(*own);
            HistoryService::shared().recordAll(entries);
        });
    }
    ~ExitRecord() { dismiss(); }
    ExitRecord(const ExitRecord &) = delete;
    ExitRecord &operator=(const ExitRecord &) = delete;

    void dismiss()
    {
        if (m_control)
            m_control->setExitRecord({});
        m_control = nullptr;
    }

private:
    RunControl *m_control;
};

// The stage's entry at its end, once: into the batch's list when given, else the history.
void record(ExitRecord &atExit, const HistoryEntry &entry, QList<HistoryEntry> *deferred)
{
    atExit.dismiss();
    if (deferred)
        deferred->append(entry);
    else
        HistoryService::shared().record(entry);
}

// An uninstall stage (an uninstall, or its administrator retry) as far as it got: the app's own item first, then its
// ticked files. Its entry counts every item not done yet, the one in progress among them, as left as it was.
struct UninstallStage
{
    UninstallStage(const RealInstalledApp &app, const QList<AssociatedFile> &files)
        : app(app)
        , files(files)
    {
    }

    const RealInstalledApp &app;
    const QList<AssociatedFile> &files;
    // The app's own item has had its turn.
    bool appEnded = false;
    bool appMoved = false;
    // Of a moved app: it was gone already when its turn came, so it went nowhere and freed nothing.
    bool appGone = false;
    std::optional<FileError> appError;
    qint64 appFreed = 0;
    // A Flatpak app that stayed installed keeps its data: moving it away would break the app.
    bool keepsFiles = false;
    MovedFiles moved;

    qint64 left() const { return (appEnded ? 0 : 1) + (keepsFiles ? 0 : tickedCount(files) - moved.tried); }
    qint64 freed() const { return saturatingAdd(appFreed, moved.freed); }
    bool succeeded() const { return appMoved && moved.failedPaths.isEmpty() && left() == 0; }

    HistoryEntry entry() const
    {
        const qint64 left = this->left();
        QStringList details;
        if (appError) {
            // The detail is read in the history, one line: a name in it in its display form.
            details.append(DisplayName::of(FailureCauses::reasonOf(*appError, FailureCauses::Target::Trash, app.path)));
        } else if (!moved.failedPaths.isEmpty()) {
            details.append(filesFailedDetail(moved));
        }
        if (const qint64 gone = moved.gone + (appGone ? 1 : 0); gone > 0)
            details.append(FileRun::goneDetail(gone) + u'.');
        if (left > 0)
            details.append(FileRun::stoppedDetail(left));
        // Every ticked item, as the sheet listed them; of a stage cut short, those that had their turn.
        QStringList paths{app.path};
        qint64 listed = left > 0 ? moved.tried : tickedCount(files);
        for (qsizetype i = 0; i < files.size() && listed > 0 && paths.size() < AppRemoval::HistoryPathLimit; ++i) {
            if (files.at(i).selected) {
                paths.append(files.at(i).path);
                --listed;
            }
        }
        const bool success = succeeded();
        return HistoryEntry::make(HistoryEntry::Kind::Uninstall,
                                  (success ? QStringLiteral("Uninstalled ") : QStringLiteral("Uninstall failed: "))
                                      + app.name,
                                  paths, freed(), success, joinedDetail(details));
    }

    // What its files did, for a report.
    template<typename Report> void reportFiles(Report &report) const
    {
        report.filesRemoved = moved.removed;
        report.filesGone = moved.gone;
        report.failedPaths = moved.failedPaths;
        report.filesKept = moved.kept;
        report.fileCauses = moved.causes;
    }
};

// A removal of ghost files as far as it got: the files whose turn has ended are listed and their groups named, and
// every ticked file not done yet, the one in progress among them, is left as it was.
struct GhostStage
{
    MovedFiles moved;
    QStringList names;
    QStringList paths;
    QSet<QUuid> goneFileIds;
    qint64 left = 0;

    AppRemoval::AssociatedRemoval removal() const
    {
        AppRemoval::AssociatedRemoval removal;
        removal.filesRemoved = moved.removed;
        removal.filesGone = moved.gone;
        removal.freedSize = moved.freed;
        removal.failedPaths = moved.failedPaths;
        removal.filesKept = moved.kept;
        removal.causes = moved.causes;
        removal.goneFileIds = goneFileIds;
        removal.left = left;
        return removal;
    }

    QString name() const { return names.size() == 1 ? names.first() : QStringLiteral("%1 apps").arg(names.size()); }

    // One record of the whole removal, as the Activity History's "Ghost Files Cleaned" filter shows it; none when no
    // file had its turn.
    std::optional<HistoryEntry> entry() const
    {
        if (names.isEmpty())
            return std::nullopt;
        const bool noneFailed = moved.failedPaths.isEmpty();
        QStringList details;
        if (!noneFailed)
            details.append(AppRemovalOutcomes::filesNotMovedText(removal()));
        if (moved.gone > 0)
            details.append(FileRun::goneDetail(moved.gone) + u'.');
        if (left > 0)
            details.append(FileRun::stoppedDetail(left));
        // A success only when every ticked file moved: a removal a quit stopped left some where they were.
        return HistoryEntry::make(
            HistoryEntry::Kind::GhostClean,
            (noneFailed ? QStringLiteral("Removed ghost files of ") : QStringLiteral("Ghost file removal failed: "))
                + name(),
            paths.mid(0, AppRemoval::HistoryPathLimit), moved.freed, noneFailed && left == 0, joinedDetail(details));
    }
};

} // namespace

void AppRemoval::KeptItems::add(const KeptItems &other)
{
    inUse += other.inUse;
    ownerUnknown += other.ownerUnknown;
    for (const QString &place : other.unreadablePlaces) {
        if (!unreadablePlaces.contains(place))
            unreadablePlaces.append(place);
    }
}

qint64 AppRemoval::tickedFileCount(const QList<GhostApp> &ghosts)
{
    qint64 count = 0;
    for (const GhostApp &ghost : ghosts) {
        if (ghost.selected)
            count += tickedCount(ghost.files);
    }
    return count;
}

AppRemoval::UninstallReport AppRemoval::uninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files,
                                                  const AppLocations &locations, QList<HistoryEntry> *deferredHistory,
                                                  RunControl *control)
{
    UninstallStage stage(app, files);
    ExitRecord atExit(control, deferredHistory, [&stage] { return stage.entry(); });
    const std::optional<FileError> misnamed = nameRefused(app, locations);
    const AppRecheck checked = misnamed ? AppRecheck{Recheck::Refused, misnamed} : recheckApp(app, locations);
    bool refused = checked.state == Recheck::Refused;
    switch (checked.state) {
    case Recheck::Refused:
        stage.appError = checked.refusal;
        break;
    case Recheck::Gone:
        // Someone removed it already: it counts as moved, and frees nothing now.
        stage.appMoved = stage.appGone = true;
        break;
    case Recheck::Changed:
        stage.appError = changedError(app.path);
        break;
    case Recheck::Same: {
        bool gone = false;
        stage.appError = app.isFlatpak() ? uninstallFlatpak(app)
                                         : FileSystemService::shared().moveToTrash(app.path, app.identity, &gone);
        stage.appMoved = !stage.appError;
        // Gone meanwhile from a disk that went away with it is not known to be gone.
        if (stage.appMoved && gone) {
            if (AppRecheck now = recheckApp(app, locations); now.state == Recheck::Refused) {
                stage.appError = now.refusal;
                stage.appMoved = false;
                refused = true;
            }
        }
        // One its own uninstaller removed meanwhile is moved too, and frees nothing now.
        if (stage.appMoved) {
            stage.appFreed = gone ? 0 : app.size;
            stage.appGone = gone;
        } else if (!app.isFlatpak() && recheckApp(app, locations).state == Recheck::Gone) {
            // Its own uninstaller removed it meanwhile: moved, as when it was gone before, and frees nothing now.
            stage.appError.reset();
            stage.appMoved = stage.appGone = true;
        }
        break;
    }
    }
    stage.appEnded = true;
    stage.keepsFiles = !stage.appMoved && (app.isFlatpak() || refused);
    if (!stage.keepsFiles)
        moveTickedFiles(app, files, locations, stage.moved);

    if (stage.appError)
        AppLog::appManager().error(QStringLiteral("Uninstall %1 failed: %2").arg(app.name, stage.appError->message));
    else if (!stage.moved.failedPaths.isEmpty())
        logPartial(app.name, stage.moved.failedPaths.size());
    else
        logUninstalled(app.name, stage.moved.removed + 1, stage.freed());
    record(atExit, stage.entry(), deferredHistory);

    UninstallReport report;
    report.appPath = app.path;
    report.appWasMoved = stage.appMoved;
    report.appWasGone = stage.appGone;
    report.appError = stage.appError;
    report.freedSize = stage.freed();
    report.filesFailedCount = stage.moved.failedPaths.size();
    stage.reportFiles(report);
    return report;
}

AppRemoval::AssociatedRemoval AppRemoval::removeAssociatedFiles(const QList<GhostApp> &ghosts,
                                                                const AppLocations &locations, RunControl *control)
{
    GhostStage stage;
    stage.left = tickedFileCount(ghosts);
    ExitRecord atExit(control, nullptr, [&stage] { return stage.entry(); });
    // An app installed since the scan may use some of these names now: asked once, before the first move.
    QStringList ticked;
    for (const GhostApp &ghost : ghosts) {
        for (const AssociatedFile &file : ghost.files) {
            if (ghost.selected && file.selected)
                ticked.append(file.path);
        }
    }
    const GhostScanner::Claimed claimed =
        ticked.isEmpty() ? GhostScanner::Claimed() : GhostScanner::claimedNow(ticked, locations);
    const auto claimedNow = [&claimed](const QString &path) {
        if (claimed.byApps.contains(path))
            return Claim{true, std::nullopt};
        return Claim{false, claimed.unknown.contains(path) ? claimed.unreadable : std::nullopt};
    };
    bool stopped = false;
    for (const GhostApp &ghost : ghosts) {
        if (!ghost.selected || stopped)
            continue;
        bool named = false;
        for (const AssociatedFile &file : ghost.files) {
            if (!file.selected)
                continue;
            if (control) {
                control->setDone(stage.moved.tried);
                stopped = control->stopRequested();
                if (stopped)
                    break;
            }
            if (stage.moved.move(file, claimedNow))
                stage.goneFileIds.insert(file.id);
            stage.paths.append(file.path);
            --stage.left;
            // A group with no file tried had nothing removed: it is not named.
            if (!named)
                stage.names.append(ghost.inferredName);
            named = true;
        }
    }
    if (control)
        control->setDone(stage.moved.tried);
    const AssociatedRemoval removal = stage.removal();
    if (stage.names.isEmpty())
        return removal;
    const QString name = stage.name();
    if (removal.failedPaths.isEmpty()) {
        AppLog::appManager().info(QStringLiteral("Removed ghost files of %1: %2 items, %3 bytes")
                                      .arg(name)
                                      .arg(removal.filesRemoved)
                                      .arg(removal.freedSize));
    } else {
        AppLog::appManager().error(
            QStringLiteral("Ghost file removal %1 partial: %2 files failed").arg(name).arg(removal.failedPaths.size()));
    }
    if (removal.left > 0) {
        AppLog::appManager().info(
            QStringLiteral("Ghost file removal %1 stopped: %2 files left").arg(name).arg(removal.left));
    }
    atExit.dismiss();
    HistoryService::shared().record(*stage.entry());
    return removal;
}

AppRemoval::AdminRetry AppRemoval::retryAsAdmin(const RealInstalledApp &app, const AppLocations &locations,
                                                QList<HistoryEntry> *deferredHistory, RunControl *control)
{
    if (app.isFlatpak())
        return retryFlatpakAsAdmin(app, locations, deferredHistory, control);
    // The bundle alone goes, under the prompt.
    const QList<AssociatedFile> none;
    UninstallStage stage(app, none);
    ExitRecord atExit(control, deferredHistory, [&stage] { return stage.entry(); });
    AdminRetry retry;
    const AppRecheck checked = recheckApp(app, locations);
    const Recheck state = checked.state;
    if (state == Recheck::Refused) {
        retry.error = unreachedError(app, checked.error, true);
        return retry;
    }
    if (state == Recheck::Changed) {
        retry.error = changedError(app.path);
        return retry;
    }
    if (state == Recheck::Same) {
        retry.error = FileSystemService::shared().moveToTrashAsAdmin(app.path);
        if (retry.error)
            return retry;
        stage.appFreed = app.size;
    }
    stage.appEnded = stage.appMoved = true;
    stage.appGone = state == Recheck::Gone;
    retry.ok = true;
    retry.appWasGone = stage.appGone;
    retry.freedSize = stage.freed();
    logUninstalled(app.name, 1, retry.freedSize);
    record(atExit, stage.entry(), deferredHistory);
    return retry;
}

AppRemoval::AdminRetry AppRemoval::retryFlatpakAsAdmin(const RealInstalledApp &app, const AppLocations &locations,
                                                       QList<HistoryEntry> *deferredHistory, RunControl *control)
{
    AdminRetry retry;
    if (!app.systemInstallation) {
        retry.error = flatpakError(FlatpakFailedCode,
                                   QStringLiteral("Apps of your own Flatpak installation need no "
                                                  "administrator."));
        return retry;
    }
    UninstallStage stage(app, app.associatedFiles);
    ExitRecord atExit(control, deferredHistory, [&stage] { return stage.entry(); });
    if (const std::optional<FileError> refused = nameRefused(app, locations)) {
        retry.error = refused;
        return retry;
    }
    const AppRecheck checked = recheckApp(app, locations);
    const Recheck state = checked.state;
    if (state == Recheck::Refused) {
        retry.error = checked.refusal;
        return retry;
    }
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
        const FlatpakCommand::Outcome outcome = FlatpakCommand::uninstallAsAdmin(*deployed, app.installationName);
        if (outcome.cancelled) {
            retry.error = FileError{QString::fromLatin1(FileError::AdminTrashDomain), AdminCancelledCode,
                                    QStringLiteral("Admin authorization was cancelled.")};
            return retry;
        }
        if (!outcome.ok) {
            retry.error = flatpakError(FlatpakFailedCode, outcome.message);
            return retry;
        }
        stage.appFreed = app.size;
    }
    stage.appEnded = stage.appMoved = true;
    stage.appGone = state == Recheck::Gone;
    // Only now that the app is gone may its data go: it would have broken the installed app.
    moveTickedFiles(app, app.associatedFiles, locations, stage.moved);
    retry.ok = true;
    retry.appWasGone = stage.appGone;
    retry.freedSize = stage.freed();
    stage.reportFiles(retry);
    if (retry.failedPaths.isEmpty())
        logUninstalled(app.name, retry.filesRemoved + 1, retry.freedSize);
    else
        logPartial(app.name, retry.failedPaths.size());
    record(atExit, stage.entry(), deferredHistory);
    return retry;
}
