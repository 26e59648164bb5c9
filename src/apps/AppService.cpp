#include "apps/AppService.h"

#include "apps/AppRemovalOutcomes.h"
#include "apps/BulkUninstall.h"
#include "apps/RemovalFolders.h"
#include "apps/GhostScanner.h"
#include "apps/InstalledAppScanner.h"
#include "apps/SaturatingSum.h"
#include "foundation/AppLog.h"
#include "foundation/DiskService.h"
#include "foundation/DisplayName.h"
#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"
#include "platform/RunningApplications.h"

#include <QDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <utility>

struct AppService::ScanRun {
    std::atomic<bool> stop{false};
    quint64 job = ProcessRegistry::newJobToken();
};

namespace {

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
    connect(&m_run, &FileRun::runningChanged, this, &AppService::removalChanged);
    connect(&m_run, &FileRun::progressChanged, this, &AppService::removalChanged);
    connect(&m_run, &FileRun::ended, this, &AppService::removalRunEnded);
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
        setIsLoading(true);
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
        setIsScanningGhosts(true);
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
    GhostApp *ghost = findGhost(ghostId);
    if (flipSelected(ghost)) {
        ghost->tickFilesWhenTicked();
        Q_EMIT ghostsChanged();
    }
}

void AppService::toggleAllGhosts(bool allSelected)
{
    if (!setAllSelected(m_ghosts, !allSelected))
        return;
    for (GhostApp &ghost : m_ghosts)
        ghost.tickFilesWhenTicked();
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

AppService::Removal AppService::removal() const
{
    if (!m_run.isRunning())
        return Removal::None;
    return m_adminStage ? Removal::AdminRetry : Removal(m_run.kind());
}

void AppService::showResult(const UninstallResult &result)
{
    m_result.set(result);
    Q_EMIT removalResultChanged();
}

void AppService::resultShown(quint64 serial)
{
    // Its delay counts from when someone could first read it, and only once.
    if (!m_result.isPending() || serial != m_result.serial() || m_resultClock == serial)
        return;
    m_resultClock = serial;
    QTimer::singleShot(m_result.value()->success ? SuccessClearMs : FailureClearMs, this, [this, serial] {
        if (m_result.acknowledge(serial))
            Q_EMIT removalResultChanged();
    });
}

void AppService::clearResult()
{
    if (!m_result.isPending())
        return;
    m_result.clear();
    Q_EMIT removalResultChanged();
}

bool AppService::showRefusal(const QString &name, const QString &again, const std::optional<RealInstalledApp> &retry)
{
    const QString line = m_run.refusalLine(again);
    if (line.isEmpty())
        return false;
    UninstallResult result = AppRemovalOutcomes::refused(name, line);
    result.retryableApp = retry;
    showResult(result);
    return true;
}

void AppService::supersedeScans()
{
    // The flags stay up: the scans run again once the removal has ended.
    if (m_installedRun) {
        stopRun(m_installedRun);
        m_installedRun.reset();
        m_loadAfterRemoval = true;
    }
    if (m_ghostRun) {
        stopRun(m_ghostRun);
        m_ghostRun.reset();
        m_scanGhostsAfterRemoval = true;
    }
}

void AppService::removalRunEnded()
{
    m_adminStage = false;
    // Once, whoever asked meanwhile; nothing when a quit stopped the removal and the process ends next.
    const bool quitting = RunTracker::shared().isStopping();
    if (std::exchange(m_loadAfterRemoval, false) && !quitting)
        loadInstalledApps();
    if (std::exchange(m_scanGhostsAfterRemoval, false) && !quitting)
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
    QStringList folders;
    RemovalFolders::addUninstall(chosen, chosen.associatedFiles, folders);
    const bool started = m_run.start(
        int(Removal::Uninstall), QStringLiteral("Uninstalling ") + DisplayName::of(chosen.name), 1,
        [this, chosen, locations = m_locations](RunControl &control) -> FileRun::Finish {
            control.setDone(0);
            if (control.stopRequested())
                return [this] { Q_EMIT removalEnded(Removal::Uninstall, false); };
            if (chosen.isFlatpak() && isAppRunning(chosen)) {
                return [this, chosen] {
                    showResult(AppRemovalOutcomes::running(chosen));
                    Q_EMIT removalEnded(Removal::Uninstall, false);
                };
            }
            const AppRemoval::UninstallReport report = AppRemoval::uninstall(chosen, chosen.associatedFiles, locations);
            return [this, chosen, report] { finishUninstall(chosen, report); };
        },
        folders);
    if (started) {
        supersedeScans();
    } else if (showRefusal(chosen.name, QStringLiteral("uninstall"))) {
        // The sheet closes, as for a running app, and the banner names the run that holds a folder.
        Q_EMIT removalEnded(Removal::Uninstall, false);
    }
    return started;
}

void AppService::finishUninstall(const RealInstalledApp &app, const AppRemoval::UninstallReport &report)
{
    if (report.appWasMoved)
        removeApps({app.id});
    if (report.appWasMoved || AppRemovalOutcomes::isChangedSinceScan(*report.appError))
        loadInstalledApps();
    if (const std::optional<UninstallResult> result = AppRemovalOutcomes::afterUninstall(app, report)) {
        showResult(*result);
        Q_EMIT removalEnded(Removal::Uninstall, report.appWasMoved);
        return;
    }
    // Refused: the first attempt is over (the sheet closes) and the same run goes on under the password
    // prompt, with no banner meanwhile; a quit asked by now keeps the prompt from coming up.
    clearResult();
    if (m_run.continueWith(QStringLiteral("Uninstalling %1 as administrator").arg(DisplayName::of(app.name)),
                           adminRetryWork(app, report.filesRemoved, report.freedSize))) {
        m_adminStage = true;
        Q_EMIT removalChanged();
    } else {
        AppLog::appManager().info(QStringLiteral("Uninstall %1 stopped before the administrator retry").arg(app.name));
        showResult(AppRemovalOutcomes::stoppedBeforeRetry(app, report.filesRemoved, report.freedSize));
    }
    Q_EMIT removalEnded(Removal::Uninstall, false);
}

bool AppService::startAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    if (isRemoving())
        return false;
    QStringList folders;
    RemovalFolders::addUninstall(app, app.associatedFiles, folders);
    if (!m_run.start(int(Removal::AdminRetry),
                     QStringLiteral("Uninstalling %1 as administrator").arg(DisplayName::of(app.name)), 1,
                     adminRetryWork(app, removed, freed), folders)) {
        // The banner keeps its retry for when the run it names has ended.
        showRefusal(app.name, QStringLiteral("uninstall"), app);
        return false;
    }
    clearResult();
    supersedeScans();
    return true;
}

FileRun::Work AppService::adminRetryWork(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    return [this, app, removed, freed, locations = m_locations](RunControl &control) -> FileRun::Finish {
        control.setDone(0);
        if (control.stopRequested()) {
            return [this, app, removed, freed] {
                AppLog::appManager().info(
                    QStringLiteral("Uninstall %1 stopped before the administrator retry").arg(app.name));
                showResult(AppRemovalOutcomes::stoppedBeforeRetry(app, removed, freed));
                Q_EMIT removalEnded(Removal::AdminRetry, false);
            };
        }
        const AppRemoval::AdminRetry retry = AppRemoval::retryAsAdmin(app, locations);
        return [this, app, removed, freed, retry] { finishAdminRetry(app, removed, freed, retry); };
    };
}

void AppService::finishAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed,
                                  const AppRemoval::AdminRetry &retry)
{
    if (retry.ok) {
        removeApps({app.id});
        loadInstalledApps();
    }
    if (const std::optional<UninstallResult> result = AppRemovalOutcomes::afterAdminRetry(app, removed, freed, retry))
        showResult(*result);
    Q_EMIT removalEnded(Removal::AdminRetry, retry.ok);
}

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
    QStringList folders;
    for (const RealInstalledApp &app : std::as_const(checked))
        RemovalFolders::addUninstall(app, app.associatedFiles, folders);
    const bool started = m_run.start(int(Removal::BulkUninstall), QStringLiteral("Uninstalling apps"), checked.size(),
                                     [this, checked, locations = m_locations](RunControl &control) -> FileRun::Finish {
                                         const BulkUninstall::Outcome outcome =
                                             BulkUninstall::run(checked, locations, &control);
                                         return [this, outcome] {
                                             removeApps(outcome.uninstalled);
                                             showResult(outcome.result);
                                             Q_EMIT removalEnded(Removal::BulkUninstall, true);
                                         };
                                     },
                                     folders);
    if (started)
        supersedeScans();
    else
        showRefusal(QStringLiteral("%1 apps").arg(checked.size()), QStringLiteral("uninstall"));
    return started;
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
    const bool started = m_run.start(
        int(Removal::GhostGroups), QStringLiteral("Removing ghost files"), AppRemoval::tickedFileCount(chosen),
        [this, chosen, locations = m_locations](RunControl &control) -> FileRun::Finish {
            const AppRemoval::AssociatedRemoval removal =
                AppRemoval::removeAssociatedFiles(chosen, locations, &control);
            return [this, groups = chosen.size(), removal] {
                removeGhostFiles(removal.goneFileIds);
                if (const std::optional<UninstallResult> result = AppRemovalOutcomes::afterGhostGroups(groups, removal))
                    showResult(*result);
                Q_EMIT removalEnded(Removal::GhostGroups, true);
            };
        },
        RemovalFolders::ofGhosts(chosen));
    if (started)
        supersedeScans();
    else
        showRefusal(QStringLiteral("%1 ghost groups").arg(chosen.size()), QStringLiteral("remove"));
    return started;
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
    const qint64 ticked = AppRemoval::tickedFileCount({*chosen});
    if (ticked < 1)
        return false;
    const bool started = m_run.start(
        int(Removal::GhostFiles), QStringLiteral("Removing ghost files of ") + DisplayName::of(chosen->inferredName),
        ticked, [this, ghost = *chosen, locations = m_locations](RunControl &control) -> FileRun::Finish {
            const AppRemoval::AssociatedRemoval removal =
                AppRemoval::removeAssociatedFiles({ghost}, locations, &control);
            return [this, ghost, removal] {
                removeGhostFiles(removal.goneFileIds);
                // The list is read again from the disk once the removal has ended.
                scanGhosts();
                showResult(AppRemovalOutcomes::afterGhostFiles(ghost, removal));
                Q_EMIT removalEnded(Removal::GhostFiles, true);
            };
        },
        RemovalFolders::ofGhosts({*chosen}));
    if (started)
        supersedeScans();
    else
        showRefusal(chosen->inferredName, QStringLiteral("remove"));
    return started;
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
