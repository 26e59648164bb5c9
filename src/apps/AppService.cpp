#include "apps/AppService.h"

#include "apps/AppRemovalOutcomes.h"
#include "apps/GhostScanner.h"
#include "apps/InstalledAppScanner.h"
#include "apps/SaturatingSum.h"
#include "foundation/AppLog.h"
#include "foundation/DiskService.h"
#include "foundation/DisplayName.h"
#include "foundation/FileSystemService.h"
#include "foundation/HistoryService.h"
#include "platform/FileStatus.h"
#include "platform/FlatpakCommand.h"
#include "platform/FlatpakInstallation.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"
#include "platform/RunningApplications.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

struct AppService::ScanRun {
    std::atomic<bool> stop{false};
    quint64 job = ProcessRegistry::newJobToken();
};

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
    return FileError{QString::fromLatin1(AppService::ErrorDomain), AppService::ChangedSinceScanCode,
                     QStringLiteral("\"%1\" changed since it was scanned, so it was left in place.")
                         .arg(FileSystemService::lastPathComponent(path))};
}

FileError flatpakError(int code, const QString &message)
{
    return FileError{QString::fromLatin1(AppService::FlatpakErrorDomain), code, message};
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
    return flatpakError(needsAdmin ? AppService::FlatpakNeedsAdminCode : AppService::FlatpakFailedCode,
                        outcome.message);
}

struct MovedFiles {
    qint64 removed = 0;
    qint64 freed = 0;
    QStringList failedPaths;
};

// The ticked items, each re-checked against the scan right before it moves; one already gone is skipped.
MovedFiles moveTickedFiles(const QList<AssociatedFile> &files)
{
    MovedFiles moved;
    for (const AssociatedFile &file : files) {
        if (!file.selected)
            continue;
        const Recheck state = recheck(file.path, file.identity);
        if (state == Recheck::Gone)
            continue;
        if (state == Recheck::Same && !FileSystemService::shared().moveToTrash(file.path, file.identity)) {
            ++moved.removed;
            moved.freed = saturatingAdd(moved.freed, file.size);
            continue;
        }
        moved.failedPaths.append(file.path);
    }
    return moved;
}

void logUninstalled(const QString &name, qint64 items, qint64 bytes)
{
    AppLog::appManager().info(QStringLiteral("Uninstalled %1: %2 items, %3 bytes").arg(name).arg(items).arg(bytes));
}

void record(const HistoryEntry &entry, QList<HistoryEntry> *deferred)
{
    if (deferred)
        deferred->append(entry);
    else
        HistoryService::shared().record(entry);
}

template<typename Record>
Record *findById(QList<Record> &records, const QUuid &id)
{
    const auto found = std::find_if(records.begin(), records.end(), [&id](const Record &each) { return each.id == id; });
    return found == records.end() ? nullptr : &*found;
}

template<typename Record>
const Record *findById(const QList<Record> &records, const QUuid &id)
{
    const auto found =
        std::find_if(records.cbegin(), records.cend(), [&id](const Record &each) { return each.id == id; });
    return found == records.cend() ? nullptr : &*found;
}

template<typename Record>
bool flipSelected(Record *record)
{
    if (!record)
        return false;
    record->selected = !record->selected;
    return true;
}

template<typename Record>
bool setAllSelected(QList<Record> &records, bool selected)
{
    for (Record &each : records)
        each.selected = selected;
    return !records.isEmpty();
}

} // namespace

AppService &AppService::shared()
{
    static AppService *service = new AppService;
    return *service;
}

AppService::AppService(QObject *parent)
    : QObject(parent)
    , m_locations(AppLocations::fromEnvironment())
{
}

AppService::~AppService()
{
    stopRun(m_installedRun);
    stopRun(m_ghostRun);
}

void AppService::setOpenOnGhostsTab(bool open)
{
    if (m_openOnGhostsTab == open)
        return;
    m_openOnGhostsTab = open;
    Q_EMIT openOnGhostsTabChanged(open);
}

qint64 AppService::installedTotalSize() const
{
    qint64 total = 0;
    for (const RealInstalledApp &each : m_apps)
        total = saturatingAdd(total, each.size);
    return total;
}

qint64 AppService::ghostTotalSize() const
{
    qint64 total = 0;
    for (const GhostApp &each : m_ghosts)
        total = saturatingAdd(total, each.totalSize());
    return total;
}

QList<QString> AppService::findAppBundles(const QString &folder, int depth)
{
    return InstalledAppScanner::findAppBundles(folder, depth);
}

std::optional<RealInstalledApp> AppService::app(const QUuid &id) const
{
    if (const RealInstalledApp *found = findById(m_apps, id))
        return *found;
    return std::nullopt;
}

std::optional<GhostApp> AppService::ghost(const QUuid &id) const
{
    if (const GhostApp *found = findById(m_ghosts, id))
        return *found;
    return std::nullopt;
}

void AppService::stopRun(const std::shared_ptr<ScanRun> &run)
{
    if (!run)
        return;
    run->stop.store(true);
    DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, run->job);
}

void AppService::loadInstalledApps()
{
    if (isRemoving()) {
        m_loadAfterRemoval = true;
        return;
    }
    stopRun(m_installedRun);
    auto run = std::make_shared<ScanRun>();
    m_installedRun = run;
    setIsLoading(true);
    const AppLocations locations = m_locations;
    const QPointer<AppService> guard = MainThread::guard(this);
    JobPools::blocking().start([run, locations, guard] {
        const QList<RealInstalledApp> apps = InstalledAppScanner::scan(locations, run->job, run->stop);
        MainThread::post(guard, [run, apps](AppService *service) { service->finishInstalled(run, apps); });
    });
}

void AppService::finishInstalled(const std::shared_ptr<ScanRun> &run, const QList<RealInstalledApp> &apps)
{
    if (run != m_installedRun)
        return;
    m_installedRun.reset();
    m_apps = apps;
    Q_EMIT appsChanged();
    if (!m_hasLoadedApps) {
        m_hasLoadedApps = true;
        Q_EMIT hasLoadedAppsChanged(true);
    }
    setIsLoading(false);
}

void AppService::cancelInstalledScan()
{
    stopRun(m_installedRun);
}

void AppService::scanGhosts()
{
    if (isRemoving()) {
        m_scanGhostsAfterRemoval = true;
        return;
    }
    stopRun(m_ghostRun);
    auto run = std::make_shared<ScanRun>();
    m_ghostRun = run;
    setIsScanningGhosts(true);
    const QList<RealInstalledApp> installed = m_apps;
    const AppLocations locations = m_locations;
    const QPointer<AppService> guard = MainThread::guard(this);
    JobPools::blocking().start([run, installed, locations, guard] {
        const QList<GhostApp> ghosts = GhostScanner::findGhosts(installed, locations, run->job, run->stop);
        MainThread::post(guard, [run, ghosts](AppService *service) { service->finishGhosts(run, ghosts); });
    });
}

void AppService::finishGhosts(const std::shared_ptr<ScanRun> &run, const QList<GhostApp> &ghosts)
{
    if (run != m_ghostRun)
        return;
    m_ghostRun.reset();
    m_ghosts = ghosts;
    Q_EMIT ghostsChanged();
    setIsScanningGhosts(false);
    if (!m_hasScannedGhosts) {
        m_hasScannedGhosts = true;
        Q_EMIT hasScannedGhostsChanged(true);
    }
}

void AppService::cancelGhostScan()
{
    stopRun(m_ghostRun);
}

void AppService::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void AppService::setIsScanningGhosts(bool scanning)
{
    if (m_isScanningGhosts == scanning)
        return;
    m_isScanningGhosts = scanning;
    Q_EMIT isScanningGhostsChanged(scanning);
}

RealInstalledApp *AppService::findApp(const QUuid &id)
{
    return findById(m_apps, id);
}

GhostApp *AppService::findGhost(const QUuid &id)
{
    return findById(m_ghosts, id);
}

void AppService::toggleAppSelection(const QUuid &appId)
{
    if (flipSelected(findApp(appId)))
        Q_EMIT appsChanged();
}

void AppService::toggleAllApps(bool allSelected)
{
    if (setAllSelected(m_apps, !allSelected))
        Q_EMIT appsChanged();
}

void AppService::toggleGhostSelection(const QUuid &ghostId)
{
    if (flipSelected(findGhost(ghostId)))
        Q_EMIT ghostsChanged();
}

void AppService::toggleAllGhosts(bool allSelected)
{
    if (setAllSelected(m_ghosts, !allSelected))
        Q_EMIT ghostsChanged();
}

namespace {

bool toggleFile(QList<AssociatedFile> &files, const QUuid &fileId)
{
    return flipSelected(findById(files, fileId));
}

bool toggleCategory(QList<AssociatedFile> &files, const QString &category)
{
    bool all = true;
    bool any = false;
    for (const AssociatedFile &file : files) {
        if (file.category == category) {
            any = true;
            all = all && file.selected;
        }
    }
    if (!any)
        return false;
    for (AssociatedFile &file : files) {
        if (file.category == category)
            file.selected = !all;
    }
    return true;
}

} // namespace

void AppService::toggleAssociatedFile(const QUuid &appId, const QUuid &fileId)
{
    if (RealInstalledApp *found = findApp(appId); found && toggleFile(found->associatedFiles, fileId))
        Q_EMIT appsChanged();
}

void AppService::toggleAssociatedCategory(const QUuid &appId, const QString &category)
{
    if (RealInstalledApp *found = findApp(appId); found && toggleCategory(found->associatedFiles, category))
        Q_EMIT appsChanged();
}

void AppService::toggleGhostFile(const QUuid &ghostId, const QUuid &fileId)
{
    if (GhostApp *found = findGhost(ghostId); found && toggleFile(found->files, fileId))
        Q_EMIT ghostsChanged();
}

void AppService::toggleGhostCategory(const QUuid &ghostId, const QString &category)
{
    if (GhostApp *found = findGhost(ghostId); found && toggleCategory(found->files, category))
        Q_EMIT ghostsChanged();
}

void AppService::toggleAllGhostFiles(const QUuid &ghostId)
{
    GhostApp *found = findGhost(ghostId);
    if (!found)
        return;
    const bool all = std::all_of(found->files.cbegin(), found->files.cend(),
                                 [](const AssociatedFile &file) { return file.selected; });
    setAllSelected(found->files, !all);
    Q_EMIT ghostsChanged();
}

void AppService::removeApps(const QSet<QUuid> &appIds)
{
    if (m_apps.removeIf([&appIds](const RealInstalledApp &each) { return appIds.contains(each.id); }) > 0)
        Q_EMIT appsChanged();
}

void AppService::removeGhosts(const QSet<QUuid> &ghostIds)
{
    if (m_ghosts.removeIf([&ghostIds](const GhostApp &each) { return ghostIds.contains(each.id); }) > 0)
        Q_EMIT ghostsChanged();
}

void AppService::removeGhostFiles(const QSet<QUuid> &fileIds)
{
    bool changed = false;
    for (GhostApp &each : m_ghosts) {
        if (each.files.removeIf([&fileIds](const AssociatedFile &file) { return fileIds.contains(file.id); }) > 0)
            changed = true;
    }
    if (m_ghosts.removeIf([](const GhostApp &each) { return each.files.isEmpty(); }) > 0)
        changed = true;
    if (changed)
        Q_EMIT ghostsChanged();
}

bool AppService::isAppRunning(const RealInstalledApp &app)
{
    RunningApplications &running = RunningApplications::instance();
    if (app.isFlatpak())
        return running.flatpakIds().contains(app.bundleID);
    const QString target = QDir::cleanPath(app.path);
    for (const QString &executable : running.executables()) {
        if (app.kind == RealInstalledApp::Kind::AppImage) {
            if (QDir::cleanPath(executable) == target)
                return true;
            continue;
        }
        const QString bundle = RunningApplications::bundlePathOf(executable);
        if (bundle.isEmpty())
            continue;
        const QString runningBundle = QDir::cleanPath(bundle);
        if (runningBundle.startsWith(target) || target.startsWith(runningBundle))
            return true;
    }
    return false;
}

void AppService::showResult(const UninstallResult &result)
{
    m_removalResult = result;
    Q_EMIT removalResultChanged();
    QTimer::singleShot(result.success ? SuccessClearMs : FailureClearMs, this, &AppService::clearResult);
}

void AppService::clearResult()
{
    if (!m_removalResult)
        return;
    m_removalResult.reset();
    Q_EMIT removalResultChanged();
}

void AppService::beginRemoval(Removal removal, qint64 total)
{
    // A scan running now would publish what is about to go: it ends here and runs again afterwards.
    if (m_installedRun) {
        stopRun(m_installedRun);
        m_installedRun.reset();
        m_loadAfterRemoval = true;
        setIsLoading(false);
    }
    if (m_ghostRun) {
        stopRun(m_ghostRun);
        m_ghostRun.reset();
        m_scanGhostsAfterRemoval = true;
        setIsScanningGhosts(false);
    }
    m_removal = removal;
    m_removalProgress = {0, total};
    Q_EMIT removalChanged();
}

void AppService::endRemoval(Removal removal, bool removed)
{
    m_removal = Removal::None;
    m_removalProgress = {};
    Q_EMIT removalChanged();
    Q_EMIT removalEnded(removal, removed);
    // Once, whoever asked meanwhile.
    if (std::exchange(m_loadAfterRemoval, false))
        loadInstalledApps();
    if (std::exchange(m_scanGhostsAfterRemoval, false))
        scanGhosts();
}

bool AppService::startUninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files)
{
    if (isRemoving())
        return false;
    // The app as it is being removed, with the sheet's ticks: what a retry with a password removes too. A copy
    // before any signal goes out, since a page reacting to one may drop what app and files refer to.
    RealInstalledApp chosen = app;
    chosen.associatedFiles = files;
    // A Flatpak app's sandbox is found by looking into other processes: that check runs on the worker.
    if (!chosen.isFlatpak() && isAppRunning(chosen)) {
        showResult(AppRemovalOutcomes::running(chosen));
        Q_EMIT removalEnded(Removal::Uninstall, false);
        return true;
    }
    beginRemoval(Removal::Uninstall, 1);
    const QPointer<AppService> guard = MainThread::guard(this);
    JobPools::blocking().start([chosen, guard] {
        if (chosen.isFlatpak() && isAppRunning(chosen)) {
            MainThread::post(guard, [chosen](AppService *service) {
                service->showResult(AppRemovalOutcomes::running(chosen));
                service->endRemoval(Removal::Uninstall, false);
            });
            return;
        }
        const UninstallReport report = uninstall(chosen, chosen.associatedFiles);
        MainThread::post(guard, [chosen, report](AppService *service) { service->finishUninstall(chosen, report); });
    });
    return true;
}

void AppService::finishUninstall(const RealInstalledApp &app, const UninstallReport &report)
{
    if (report.appWasMoved) {
        removeApps({app.id});
        m_loadAfterRemoval = true;
    } else if (AppRemovalOutcomes::isChangedSinceScan(*report.appError)) {
        m_loadAfterRemoval = true;
    }
    const std::optional<UninstallResult> result = AppRemovalOutcomes::afterUninstall(app, report);
    if (!result) {
        // Refused by the system installation: the first attempt is over (the sheet closes); the removal goes on
        // under the password prompt, with no banner meanwhile.
        clearResult();
        m_removal = Removal::AdminRetry;
        Q_EMIT removalChanged();
        Q_EMIT removalEnded(Removal::Uninstall, false);
        runAdminRetry(app, report.filesRemoved, report.freedSize);
        return;
    }
    showResult(*result);
    endRemoval(Removal::Uninstall, report.appWasMoved);
}

bool AppService::startAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    if (isRemoving())
        return false;
    clearResult();
    beginRemoval(Removal::AdminRetry, 1);
    runAdminRetry(app, removed, freed);
    return true;
}

void AppService::runAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    const QPointer<AppService> guard = MainThread::guard(this);
    JobPools::blocking().start([app, removed, freed, guard] {
        const AdminRetry retry = retryBundleAsAdmin(app);
        MainThread::post(guard, [app, removed, freed, retry](AppService *service) {
            service->finishAdminRetry(app, removed, freed, retry);
        });
    });
}

void AppService::finishAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed, const AdminRetry &retry)
{
    if (retry.ok) {
        removeApps({app.id});
        m_loadAfterRemoval = true;
    }
    if (const std::optional<UninstallResult> result = AppRemovalOutcomes::afterAdminRetry(app, removed, freed, retry))
        showResult(*result);
    endRemoval(Removal::AdminRetry, retry.ok);
}

namespace {

// Uninstalls every app, then retries the refused ones under the prompt (a dismissed prompt ends the retries) and
// records the history of the whole run at once. progress(done) follows the first attempts. Blocking: on a worker.
struct BulkRun {
    QSet<QUuid> uninstalled;
    UninstallResult result;
};

BulkRun runBulkUninstall(const QList<RealInstalledApp> &checked, const std::function<void(qint64 done)> &progress)
{
    struct Retry {
        RealInstalledApp app;
        qint64 filesRemoved;
    };
    AppRemovalOutcomes::BulkTally tally;
    tally.total = checked.size();
    qint64 done = 0;
    QList<Retry> retries;
    QList<HistoryEntry> history;
    BulkRun run;
    for (const RealInstalledApp &app : checked) {
        const AppService::UninstallReport report = AppService::uninstall(app, app.associatedFiles, &history);
        if (progress)
            progress(++done);
        tally.freed = saturatingAdd(tally.freed, report.freedSize);
        tally.removed += report.filesRemoved + (report.appWasMoved ? 1 : 0);
        tally.filesFailed += report.filesFailedCount;
        tally.failedPaths.append(report.failedPaths);
        if (report.appWasMoved) {
            // The bundle is in the Trash: the app is gone, whatever happened to its files.
            ++tally.succeeded;
            tally.flatpaks += app.isFlatpak() ? 1 : 0;
            run.uninstalled.insert(app.id);
            continue;
        }
        // A Flatpak app goes to the password prompt only when its system installation refused the user.
        if (app.isFlatpak() && report.appError->code != AppService::FlatpakNeedsAdminCode) {
            tally.stayed.append(app.path);
            continue;
        }
        if (report.filesRemoved > 0)
            ++tally.partial;
        retries.append({app, report.filesRemoved});
    }
    for (qsizetype i = 0; i < retries.size(); ++i) {
        const Retry &entry = retries.at(i);
        const AppService::AdminRetry retry = AppService::retryBundleAsAdmin(entry.app, &history);
        if (retry.ok) {
            tally.freed = saturatingAdd(tally.freed, retry.freedSize);
            tally.removed += 1 + retry.filesRemoved;
            tally.filesFailed += retry.failedPaths.size();
            tally.failedPaths.append(retry.failedPaths);
            tally.flatpaks += entry.app.isFlatpak() ? 1 : 0;
            if (entry.filesRemoved > 0)
                tally.partial = std::max<qint64>(0, tally.partial - 1);
            ++tally.succeeded;
            run.uninstalled.insert(entry.app.id);
            continue;
        }
        tally.stayed.append(entry.app.path);
        if (retry.error && retry.error->code == AppService::AdminCancelledCode) {
            for (qsizetype j = i + 1; j < retries.size(); ++j)
                tally.stayed.append(retries.at(j).app.path);
            break;
        }
    }

    HistoryService::shared().recordAll(history);
    run.result = AppRemovalOutcomes::afterBulk(tally);
    return run;
}

} // namespace

bool AppService::startBulkUninstall()
{
    if (isRemoving())
        return false;
    QList<RealInstalledApp> checked;
    for (const RealInstalledApp &app : std::as_const(m_apps)) {
        if (app.selected)
            checked.append(app);
    }
    if (checked.isEmpty())
        return false;
    beginRemoval(Removal::BulkUninstall, checked.size());
    const QPointer<AppService> guard = MainThread::guard(this);
    JobPools::blocking().start([checked, guard] {
        QElapsedTimer sinceReport;
        sinceReport.start();
        const auto progress = [&sinceReport, guard, total = checked.size()](qint64 done) {
            // At most about ten updates a second, and the last one always.
            if (done < total && sinceReport.elapsed() < 100)
                return;
            sinceReport.restart();
            MainThread::post(guard, [done](AppService *service) { service->setRemovalProgress(done); });
        };
        const BulkRun run = runBulkUninstall(checked, progress);
        MainThread::post(guard, [run](AppService *service) {
            service->removeApps(run.uninstalled);
            service->showResult(run.result);
            service->endRemoval(Removal::BulkUninstall, true);
        });
    });
    return true;
}

void AppService::setRemovalProgress(qint64 done)
{
    if (m_removal == Removal::None || m_removalProgress.done == done)
        return;
    m_removalProgress.done = done;
    Q_EMIT removalChanged();
}

QList<GhostApp> AppService::removableGhosts() const
{
    QList<GhostApp> removable;
    for (const GhostApp &ghost : m_ghosts) {
        if (ghost.selected
            && std::any_of(ghost.files.cbegin(), ghost.files.cend(), [](const AssociatedFile &file) { return file.selected; }))
            removable.append(ghost);
    }
    return removable;
}

bool AppService::startGhostGroupRemoval()
{
    if (isRemoving())
        return false;
    const QList<GhostApp> chosen = removableGhosts();
    if (chosen.isEmpty())
        return false;
    beginRemoval(Removal::GhostGroups, chosen.size());
    const QPointer<AppService> guard = MainThread::guard(this);
    JobPools::blocking().start([chosen, guard] {
        const AssociatedRemoval removal = removeAssociatedFiles(chosen);
        MainThread::post(guard, [groups = chosen.size(), removal](AppService *service) {
            service->removeGhostFiles(removal.goneFileIds);
            if (const std::optional<UninstallResult> result = AppRemovalOutcomes::afterGhostGroups(groups, removal))
                service->showResult(*result);
            service->endRemoval(Removal::GhostGroups, true);
        });
    });
    return true;
}

bool AppService::startGhostFileRemoval(const QUuid &ghostId)
{
    if (isRemoving())
        return false;
    std::optional<GhostApp> chosen = ghost(ghostId);
    if (!chosen)
        return false;
    // Only the ghost's own ticks matter here, whatever its group check says.
    chosen->selected = true;
    if (std::none_of(chosen->files.cbegin(), chosen->files.cend(), [](const AssociatedFile &file) { return file.selected; }))
        return false;
    beginRemoval(Removal::GhostFiles, 1);
    const QPointer<AppService> guard = MainThread::guard(this);
    JobPools::blocking().start([ghost = *chosen, guard] {
        const AssociatedRemoval removal = removeAssociatedFiles({ghost});
        MainThread::post(guard, [ghost, removal](AppService *service) {
            service->removeGhostFiles(removal.goneFileIds);
            // The list is read again from the disk once the removal has ended.
            service->m_scanGhostsAfterRemoval = true;
            service->showResult(AppRemovalOutcomes::afterGhostFiles(ghost, removal));
            service->endRemoval(Removal::GhostFiles, true);
        });
    });
    return true;
}

AppService::UninstallReport AppService::uninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files,
                                                  QList<HistoryEntry> *deferredHistory)
{
    UninstallReport report;
    report.appPath = app.path;
    switch (recheckApp(app)) {
    case Recheck::Gone:
        // Someone removed it already: it counts as moved, and frees nothing now.
        report.appWasMoved = true;
        break;
    case Recheck::Changed:
        report.appError = changedError(app.path);
        break;
    case Recheck::Same:
        report.appError =
            app.isFlatpak() ? uninstallFlatpak(app) : FileSystemService::shared().moveToTrash(app.path, app.identity);
        report.appWasMoved = !report.appError;
        if (report.appWasMoved) {
            report.freedSize = app.size;
        } else if (!app.isFlatpak() && recheckApp(app) == Recheck::Gone) {
            // Its own uninstaller removed it meanwhile: moved, as when it was gone before, and frees nothing now.
            report.appError.reset();
            report.appWasMoved = true;
        }
        break;
    }
    // A Flatpak app still installed keeps its data: moving it away would break the app.
    const bool keepFiles = app.isFlatpak() && !report.appWasMoved;

    QStringList historyPaths{app.path};
    for (const AssociatedFile &file : files) {
        if (file.selected)
            historyPaths.append(file.path);
    }
    if (!keepFiles) {
        const MovedFiles moved = moveTickedFiles(files);
        report.filesRemoved = moved.removed;
        report.freedSize = saturatingAdd(report.freedSize, moved.freed);
        report.filesFailedCount = moved.failedPaths.size();
        report.failedPaths = moved.failedPaths;
    }

    const bool success = report.appWasMoved && report.filesFailedCount == 0;
    std::optional<QString> detail;
    if (report.appError) {
        AppLog::appManager().error(QStringLiteral("Uninstall %1 failed: %2").arg(app.name, report.appError->message));
        // The detail is read in the history, one line: a name in it in its display form.
        detail = DisplayName::of(report.appError->message);
    } else if (report.filesFailedCount > 0) {
        AppLog::appManager().error(
            QStringLiteral("Uninstall %1 partial: %2 files failed").arg(app.name).arg(report.filesFailedCount));
        detail = QStringLiteral("%1 associated file(s) couldn't be moved.").arg(report.filesFailedCount);
    } else {
        logUninstalled(app.name, report.filesRemoved + 1, report.freedSize);
    }
    record(HistoryEntry::make(HistoryEntry::Kind::Uninstall,
                              (success ? QStringLiteral("Uninstalled ") : QStringLiteral("Uninstall failed: ")) + app.name,
                              historyPaths.mid(0, HistoryPathLimit), report.freedSize, success, detail),
           deferredHistory);
    return report;
}

AppService::AssociatedRemoval AppService::removeAssociatedFiles(const QList<GhostApp> &ghosts)
{
    AssociatedRemoval removal;
    QStringList historyPaths;
    QStringList names;
    for (const GhostApp &ghost : ghosts) {
        if (!ghost.selected)
            continue;
        bool tried = false;
        for (const AssociatedFile &file : ghost.files) {
            if (!file.selected)
                continue;
            tried = true;
            historyPaths.append(file.path);
            const Recheck state = recheck(file.path, file.identity);
            if (state == Recheck::Gone) {
                removal.goneFileIds.insert(file.id);
                continue;
            }
            if (state == Recheck::Same && !FileSystemService::shared().moveToTrash(file.path, file.identity)) {
                ++removal.filesRemoved;
                removal.freedSize = saturatingAdd(removal.freedSize, file.size);
                removal.goneFileIds.insert(file.id);
                continue;
            }
            removal.failedPaths.append(file.path);
        }
        // A group with no ticked file had nothing to remove: it is not named.
        if (tried)
            names.append(ghost.inferredName);
    }
    if (names.isEmpty())
        return removal;
    // One record of the whole removal, as the Activity History's "Ghost Files Cleaned" filter shows it.
    const QString name = names.size() == 1 ? names.first() : QStringLiteral("%1 apps").arg(names.size());
    const bool success = removal.failedPaths.isEmpty();
    std::optional<QString> detail;
    if (success) {
        AppLog::appManager().info(QStringLiteral("Removed ghost files of %1: %2 items, %3 bytes")
                                      .arg(name)
                                      .arg(removal.filesRemoved)
                                      .arg(removal.freedSize));
    } else {
        detail = AppRemovalOutcomes::filesNotMovedText(removal.failedPaths.size());
        AppLog::appManager().error(QStringLiteral("Ghost file removal %1 partial: %2 files failed")
                                       .arg(name)
                                       .arg(removal.failedPaths.size()));
    }
    HistoryService::shared().record(HistoryEntry::make(
        HistoryEntry::Kind::GhostClean,
        (success ? QStringLiteral("Removed ghost files of ") : QStringLiteral("Ghost file removal failed: ")) + name,
        historyPaths.mid(0, HistoryPathLimit), removal.freedSize, success, detail));
    return removal;
}

AppService::AdminRetry AppService::retryBundleAsAdmin(const RealInstalledApp &app, QList<HistoryEntry> *deferredHistory)
{
    AdminRetry retry;
    if (app.isFlatpak())
        return retryFlatpakAsAdmin(app, deferredHistory);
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
    logUninstalled(app.name, 1, retry.freedSize);
    record(HistoryEntry::make(HistoryEntry::Kind::Uninstall, QStringLiteral("Uninstalled ") + app.name, {app.path},
                              retry.freedSize, true),
           deferredHistory);
    return retry;
}

AppService::AdminRetry AppService::retryFlatpakAsAdmin(const RealInstalledApp &app,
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
    // Only now that the app is gone may its data go: it would have broken the installed app.
    const MovedFiles moved = moveTickedFiles(app.associatedFiles);
    retry.filesRemoved = moved.removed;
    retry.freedSize = saturatingAdd(retry.freedSize, moved.freed);
    retry.failedPaths = moved.failedPaths;
    QStringList historyPaths{app.path};
    for (const AssociatedFile &file : app.associatedFiles) {
        if (file.selected)
            historyPaths.append(file.path);
    }
    const bool success = retry.failedPaths.isEmpty();
    std::optional<QString> detail;
    if (success) {
        logUninstalled(app.name, retry.filesRemoved + 1, retry.freedSize);
    } else {
        detail = QStringLiteral("%1 associated file(s) couldn't be moved.").arg(retry.failedPaths.size());
        AppLog::appManager().error(
            QStringLiteral("Uninstall %1 partial: %2 files failed").arg(app.name).arg(retry.failedPaths.size()));
    }
    record(HistoryEntry::make(HistoryEntry::Kind::Uninstall,
                              (success ? QStringLiteral("Uninstalled ") : QStringLiteral("Uninstall failed: ")) + app.name,
                              historyPaths.mid(0, HistoryPathLimit), retry.freedSize, success, detail),
           deferredHistory);
    return retry;
}

QString AppService::relativeDateText(const RealInstalledApp &app) const
{
    return relativeDateText(app.lastUsed, now());
}

QString AppService::relativeDateText(const std::optional<QDateTime> &lastUsed, const QDateTime &now)
{
    if (!lastUsed || !lastUsed->isValid())
        return QStringLiteral("Unknown");
    // Whole elapsed days: 23:00 yesterday to 08:00 today is still today.
    const qint64 days = lastUsed->secsTo(now) / 86400;
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days > 6) {
        if (days < 30)
            return QStringLiteral("%1 weeks ago").arg(days / 7);
        if (days < 365)
            return QStringLiteral("%1 months ago").arg(days / 30);
        return QStringLiteral("%1 years ago").arg(days / 365);
    }
    return QStringLiteral("%1 days ago").arg(days);
}

void AppService::setLocations(const AppLocations &locations)
{
    m_locations = locations;
}

void AppService::setHomePath(const QString &path)
{
    const QString oldHomeRoot = m_locations.home + QLatin1String("/Applications");
    AppLocations locations = AppLocations::underHome(path);
    QStringList roots;
    for (const QString &root : std::as_const(m_locations.bundleRoots)) {
        if (root != oldHomeRoot)
            roots.append(root);
    }
    m_locations = locations;
    setApplicationRoots(roots);
}

void AppService::setApplicationRoots(const QStringList &roots)
{
    QStringList bundleRoots = roots;
    const QString homeRoot = m_locations.home + QLatin1String("/Applications");
    if (!bundleRoots.contains(homeRoot))
        bundleRoots.append(homeRoot);
    m_locations.bundleRoots = bundleRoots;
}

void AppService::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime AppService::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

#include "moc_AppService.cpp"
