/*
 * Keeps the App Manager's lists of installed apps and ghosts, their unreadable places and the
 * AppLocations that scans and removals read through the lambdas passed to m_removals and m_scans.
 * Scan results replace a list wholesale. Removals edit the lists in place through appsGone and
 * ghostFilesGone, and they ask for rescans through further signals. Selection toggles change
 * records found by id and emit appsChanged or ghostsChanged only when something changed. A
 * removal's start supersedes running scans, and those scans run again after it ends.
 */
#include "apps/AppService.h"

#include "apps/InstalledAppScanner.h"
#include "apps/SaturatingSum.h"

#include <algorithm>

namespace {

// A linear search that returns the first record with the id, or nullptr. The pointer is valid only
// until the list is next changed.
template<typename Record> Record *findById(QList<Record> &records, const QUuid &id)
{
    const auto found =
        std::find_if(records.begin(), records.end(), [&id](const Record &each) { return each.id == id; });
    return found == records.end() ? nullptr : &*found;
}

template<typename Record> const Record *findById(const QList<Record> &records, const QUuid &id)
{
    const auto found =
        std::find_if(records.cbegin(), records.cend(), [&id](const Record &each) { return each.id == id; });
    return found == records.cend() ? nullptr : &*found;
}

template<typename Record> bool flipSelected(Record *record)
{
    if (!record)
        return false;
    record->selected = !record->selected;
    return true;
}

// It returns false on an empty list, so callers emit nothing.
template<typename Record> bool setAllSelected(QList<Record> &records, bool selected)
{
    for (Record &each : records)
        each.selected = selected;
    return !records.isEmpty();
}

} // namespace

AppService &AppService::shared()
{
    // Built on first call and never deleted.
    static AppService *service = new AppService;
    return *service;
}

// m_scans is given m_removals.run(), which relies on m_removals being declared, and so built,
// before m_scans. The lambdas read m_locations when a job starts, so later changes affect only
// later jobs.
AppService::AppService(QObject *parent)
    : QObject(parent)
    , m_locations(AppLocations::fromEnvironment())
    , m_removals([this] { return m_locations; })
    , m_scans(
          m_removals.run(), [this] { return m_locations; }, [this] { return m_apps; })
{
    connect(&m_scans, &AppScans::installedScanned, this, &AppService::finishInstalled);
    connect(&m_scans, &AppScans::ghostsScanned, this, &AppService::finishGhosts);
    connect(&m_scans, &AppScans::isLoadingChanged, this, &AppService::isLoadingChanged);
    connect(&m_scans, &AppScans::isScanningGhostsChanged, this, &AppService::isScanningGhostsChanged);
    connect(&m_removals, &AppRemovalRuns::changed, this, &AppService::removalChanged);
    connect(&m_removals, &AppRemovalRuns::resultChanged, this, &AppService::removalResultChanged);
    connect(&m_removals, &AppRemovalRuns::ended, this, &AppService::removalEnded);
    connect(&m_removals, &AppRemovalRuns::doneQuietly, this, &AppService::removalDoneQuietly);
    // A removal's start stops scans in flight and sets them to run again once it has ended.
    connect(&m_removals, &AppRemovalRuns::started, &m_scans, &AppScans::supersede);
    connect(&m_removals, &AppRemovalRuns::appsGone, this, &AppService::removeApps);
    connect(&m_removals, &AppRemovalRuns::ghostFilesGone, this, &AppService::removeGhostFiles);
    connect(&m_removals, &AppRemovalRuns::appsToReload, &m_scans, &AppScans::loadInstalledApps);
    connect(&m_removals, &AppRemovalRuns::ghostsToRescan, &m_scans, &AppScans::scanGhosts);
}

AppService::~AppService() = default;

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

void AppService::loadInstalledApps()
{
    m_scans.loadInstalledApps();
}

void AppService::finishInstalled(const InstalledAppScanner::Inventory &inventory)
{
    // The whole list is replaced, with the selection the scanner returned.
    m_apps = inventory.apps;
    m_appsUnreadablePlaces = inventory.unreadablePlaces;
    Q_EMIT appsChanged();
    // hasLoadedAppsChanged goes out only for the first inventory.
    if (!m_hasLoadedApps) {
        m_hasLoadedApps = true;
        Q_EMIT hasLoadedAppsChanged(true);
    }
}

void AppService::cancelInstalledScan()
{
    m_scans.cancelInstalledScan();
}

void AppService::scanGhosts()
{
    m_scans.scanGhosts();
}

void AppService::finishGhosts(const GhostScanner::Scan &scan)
{
    m_ghosts = scan.ghosts;
    m_ghostsUnreadablePlaces = scan.unreadablePlaces;
    Q_EMIT ghostsChanged();
    if (!m_hasScannedGhosts) {
        m_hasScannedGhosts = true;
        Q_EMIT hasScannedGhostsChanged(true);
    }
}

void AppService::cancelGhostScan()
{
    m_scans.cancelGhostScan();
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
    // The argument is the current all-ticked state, and every app gets the opposite. For example,
    // true clears every tick.
    if (setAllSelected(m_apps, !allSelected))
        Q_EMIT appsChanged();
}

void AppService::toggleGhostSelection(const QUuid &ghostId)
{
    GhostApp *ghost = findGhost(ghostId);
    if (flipSelected(ghost)) {
        // The ghost adjusts its files' ticks to its new state.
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

// When every file of the category is ticked they are all unticked, and otherwise all are ticked.
// For example, 2 of 3 ticked gives 3 ticked. A category with no files returns false.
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
    // An empty file list counts as all ticked.
    const bool all = std::all_of(found->files.cbegin(), found->files.cend(),
                                 [](const AssociatedFile &file) { return file.selected; });
    setAllSelected(found->files, !all);
    Q_EMIT ghostsChanged();
}

void AppService::removeApps(const QSet<QUuid> &appIds)
{
    // Only a removal that matched something emits appsChanged.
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
    // A ghost left with no files is dropped from the list.
    if (m_ghosts.removeIf([](const GhostApp &each) { return each.files.isEmpty(); }) > 0)
        changed = true;
    if (changed)
        Q_EMIT ghostsChanged();
}

bool AppService::startUninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files)
{
    return m_removals.startUninstall(app, files);
}

bool AppService::startAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    return m_removals.startAdminRetry(app, removed, freed);
}

bool AppService::startBulkUninstall()
{
    QList<RealInstalledApp> checked;
    // A snapshot of the ticked apps, copied so that the run does not depend on m_apps.
    for (const RealInstalledApp &app : std::as_const(m_apps)) {
        if (app.selected)
            checked.append(app);
    }
    return m_removals.startBulkUninstall(checked);
}

QList<GhostApp> AppService::removableGhosts() const
{
    QList<GhostApp> removable;
    for (const GhostApp &ghost : m_ghosts) {
        // A ghost counts only when it is ticked and also has at least one ticked file.
        if (ghost.selected && std::any_of(ghost.files.cbegin(), ghost.files.cend(), [](const AssociatedFile &file) {
                return file.selected;
            }))
            removable.append(ghost);
    }
    return removable;
}

bool AppService::startGhostGroupRemoval()
{
    return m_removals.startGhostGroupRemoval(removableGhosts());
}

bool AppService::startGhostFileRemoval(const QUuid &ghostId)
{
    const std::optional<GhostApp> chosen = ghost(ghostId);
    // An unknown id starts nothing and returns false.
    return chosen && m_removals.startGhostFileRemoval(*chosen);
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
    // Buckets are floored. For example, 10 days gives "1 weeks ago", 45 gives "1 months ago" and
    // 400 gives "1 years ago". Values from 2 to 6 fall through to days.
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

// It keeps the user's other roots, drops the old home's Applications folder and lets
// setApplicationRoots add the new home's. For example, roots /opt and /a/Applications with a new
// home /b become /opt and /b/Applications. The other locations come from underHome.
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
    // The current home's Applications folder is always a root, added last when absent.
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
    // Without a clock set, the current UTC time is used.
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

#include "moc_AppService.cpp"
