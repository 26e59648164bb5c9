/*
 * Runs the inventory scan and the ghost scan on the blocking job pool, each tracked by a Kind
 * whose shared ScanRun stands for its one scan in flight. start either puts the scan off while
 * m_removals runs, or replaces the Kind's run. The worker's result is posted back and delivered
 * only while that run is still the Kind's current one. A stopped run stays current, so a cancelled
 * scan still hands over its partial result and clears the flag. A superseded run is reset, and its
 * result is dropped. removalEnded restarts the scans that were put off.
 */
#include "apps/AppScans.h"

#include "foundation/DiskService.h"
#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"

#include <atomic>
#include <utility>

// The worker polls stop, and the job token ties DiskService probes to this run so that stopRun can
// cancel them.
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
    stopRun(m_inventory.run);
    stopRun(m_ghostScan.run);
}

// It does not reset the run, so a cancelled scan's result is still delivered.
void AppScans::stopRun(const std::shared_ptr<ScanRun> &run)
{
    if (!run)
        return;
    run->stop.store(true);
    DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, run->job);
}

template<typename Result, typename Work>
void AppScans::start(Kind AppScans::*which, Work work, void (AppScans::*scanned)(const Result &))
{
    Kind &kind = this->*which;
    if (m_removals.isRunning()) {
        // The flag goes up with no run in flight, and removalEnded starts the scan later.
        kind.afterRemoval = true;
        setBusy(kind, true);
        return;
    }
    stopRun(kind.run);
    auto run = std::make_shared<ScanRun>();
    kind.run = run;
    setBusy(kind, true);
    const QPointer<AppScans> guard = MainThread::guard(this);
    JobPools::blocking().start([run, work = std::move(work), guard, which, scanned] {
        const Result result = work(run->job, run->stop);
        MainThread::post(guard, [run, result, which, scanned](AppScans *scans) {
            Kind &finished = scans->*which;
            // A newer start or supersede has replaced or reset this run, so its result is dropped.
            if (run != finished.run)
                return;
            // The run is cleared before the signal, so a handler starting a new scan is not
            // treated as this run.
            finished.run.reset();
            Q_EMIT(scans->*scanned)(result);
            scans->setBusy(finished, false);
        });
    });
}

void AppScans::loadInstalledApps()
{
    start(
        &AppScans::m_inventory,
        [locations = m_locations()](quint64 job, const std::atomic<bool> &stop) {
            return InstalledAppScanner::scan(locations, job, stop);
        },
        &AppScans::installedScanned);
}

void AppScans::scanGhosts()
{
    // What the inventory lists is read now, on this thread, as the scan starts.
    start(
        &AppScans::m_ghostScan,
        [installed = m_installed(), locations = m_locations()](quint64 job, const std::atomic<bool> &stop) {
            return GhostScanner::findGhosts(installed, locations, job, stop);
        },
        &AppScans::ghostsScanned);
}

void AppScans::cancelInstalledScan()
{
    stopRun(m_inventory.run);
}

void AppScans::cancelGhostScan()
{
    stopRun(m_ghostScan.run);
}

void AppScans::supersede()
{
    // The flags stay up: the scans run again once the removal has ended.
    for (Kind *kind : {&m_inventory, &m_ghostScan}) {
        if (kind->run) {
            stopRun(kind->run);
            kind->run.reset();
            kind->afterRemoval = true;
        }
    }
}

void AppScans::removalEnded()
{
    // Once, whoever asked meanwhile; nothing when a quit stopped the removal and the process ends next.
    const bool quitting = RunTracker::shared().isStopping();
    // exchange clears each flag, so scans asked for several times during the removal run once.
    if (std::exchange(m_inventory.afterRemoval, false) && !quitting)
        loadInstalledApps();
    if (std::exchange(m_ghostScan.afterRemoval, false) && !quitting)
        scanGhosts();
}

// The busy signal is emitted through the Kind's member pointer, and only on a real change.
void AppScans::setBusy(Kind &kind, bool busy)
{
    if (kind.busy == busy)
        return;
    kind.busy = busy;
    Q_EMIT(this->*kind.busyChanged)(busy);
}

#include "moc_AppScans.cpp"
