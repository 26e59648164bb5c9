#include "apps/AppScans.h"

#include "foundation/DiskService.h"
#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"

#include <atomic>
#include <utility>

struct AppScans::ScanRun
{
    std::atomic<bool> stop{false};
    quint64 job = ProcessRegistry::newJobToken();
};

AppScans::AppScans(const FileRun &removals, Locations locations, Installed installed, QObject *parent)
    : QObject(parent)
    , m_removals(removals)
    , m_locations(std::move(locations))
    , m_installed(std::move(installed))
{
    connect(&removals, &FileRun::ended, this, &AppScans::removalEnded);
}

AppScans::~AppScans()
{
    stopRun(m_installedRun);
    stopRun(m_ghostRun);
}

void AppScans::stopRun(const std::shared_ptr<ScanRun> &run)
{
    if (!run)
        return;
    run->stop.store(true);
    DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, run->job);
}

void AppScans::loadInstalledApps()
{
    if (m_removals.isRunning()) {
        m_loadAfterRemoval = true;
        setIsLoading(true);
        return;
    }
    stopRun(m_installedRun);
    auto run = std::make_shared<ScanRun>();
    m_installedRun = run;
    setIsLoading(true);
    const AppLocations locations = m_locations();
    const QPointer<AppScans> guard = MainThread::guard(this);
    JobPools::blocking().start([run, locations, guard] {
        const InstalledAppScanner::Inventory inventory = InstalledAppScanner::scan(locations, run->job, run->stop);
        MainThread::post(guard, [run, inventory](AppScans *scans) { scans->finishInstalled(run, inventory); });
    });
}

void AppScans::finishInstalled(const std::shared_ptr<ScanRun> &run, const InstalledAppScanner::Inventory &inventory)
{
    if (run != m_installedRun)
        return;
    m_installedRun.reset();
    Q_EMIT installedScanned(inventory);
    setIsLoading(false);
}

void AppScans::cancelInstalledScan()
{
    stopRun(m_installedRun);
}

void AppScans::scanGhosts()
{
    if (m_removals.isRunning()) {
        m_scanGhostsAfterRemoval = true;
        setIsScanningGhosts(true);
        return;
    }
    stopRun(m_ghostRun);
    auto run = std::make_shared<ScanRun>();
    m_ghostRun = run;
    setIsScanningGhosts(true);
    const QList<RealInstalledApp> installed = m_installed();
    const AppLocations locations = m_locations();
    const QPointer<AppScans> guard = MainThread::guard(this);
    JobPools::blocking().start([run, installed, locations, guard] {
        const GhostScanner::Scan scan = GhostScanner::findGhosts(installed, locations, run->job, run->stop);
        MainThread::post(guard, [run, scan](AppScans *scans) { scans->finishGhosts(run, scan); });
    });
}

void AppScans::finishGhosts(const std::shared_ptr<ScanRun> &run, const GhostScanner::Scan &scan)
{
    if (run != m_ghostRun)
        return;
    m_ghostRun.reset();
    Q_EMIT ghostsScanned(scan);
    setIsScanningGhosts(false);
}

void AppScans::cancelGhostScan()
{
    stopRun(m_ghostRun);
}

void AppScans::supersede()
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

void AppScans::removalEnded()
{
    // Once, whoever asked meanwhile; nothing when a quit stopped the removal and the process ends next.
    const bool quitting = RunTracker::shared().isStopping();
    if (std::exchange(m_loadAfterRemoval, false) && !quitting)
        loadInstalledApps();
    if (std::exchange(m_scanGhostsAfterRemoval, false) && !quitting)
        scanGhosts();
}

void AppScans::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

void AppScans::setIsScanningGhosts(bool scanning)
{
    if (m_isScanningGhosts == scanning)
        return;
    m_isScanningGhosts = scanning;
    Q_EMIT isScanningGhostsChanged(scanning);
}

#include "moc_AppScans.cpp"
