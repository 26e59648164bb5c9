#pragma once

// The App Manager's two scans, the inventory of installed applications and the ghost scan, as background jobs on
// JobPools::blocking() under a job token each: a newer start supersedes an older scan, which then hands back
// nothing, and a scan asked for while a removal changes files waits for that removal's end (it would list what is
// being removed). Their flags stay up meanwhile. Lives on the GUI thread, where the results arrive.

#include "apps/AppLocations.h"
#include "apps/GhostScanner.h"
#include "apps/InstalledAppScanner.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class FileRun;

class AppScans : public QObject
{
    Q_OBJECT

public:
    // Where to look, and what the inventory last found (the ghost scan leaves out what it lists), read when a
    // scan starts.
    using Locations = std::function<AppLocations()>;
    using Installed = std::function<QList<RealInstalledApp>()>;

    // removals: the run whose removals put the scans off.
    AppScans(const FileRun &removals, Locations locations, Installed installed, QObject *parent = nullptr);
    ~AppScans() override;

    bool isLoading() const { return m_inventory.busy; }
    bool isScanningGhosts() const { return m_ghostScan.busy; }

    // Each returns at once; a scan still running is superseded.
    void loadInstalledApps();
    void scanGhosts();
    // Ends only its own scan and its probes; the flag clears when its partial list arrives.
    void cancelInstalledScan();
    void cancelGhostScan();
    // A removal has just started: a scan running now would hand back what is about to go, so it runs again once
    // the removal has ended.
    void supersede();

Q_SIGNALS:
    void installedScanned(const InstalledAppScanner::Inventory &inventory);
    void ghostsScanned(const GhostScanner::Scan &scan);
    void isLoadingChanged(bool loading);
    void isScanningGhostsChanged(bool scanning);

private:
    struct ScanRun;
    // One kind of scan: its run in flight, its flag, and whether it runs again once a removal has ended.
    struct Kind
    {
        void (AppScans::*busyChanged)(bool);
        std::shared_ptr<ScanRun> run;
        bool busy = false;
        bool afterRemoval = false;
    };

    // The one way a scan starts: put off while a removal runs, else a new run (the older one stopped) doing work
    // on the blocking pool, whose result is handed to scanned unless a newer run has taken its place.
    template<typename Result, typename Work>
    void start(Kind AppScans::*kind, Work work, void (AppScans::*scanned)(const Result &));
    void removalEnded();
    static void stopRun(const std::shared_ptr<ScanRun> &run);
    void setBusy(Kind &kind, bool busy);

    const FileRun &m_removals;
    Locations m_locations;
    Installed m_installed;
    Kind m_inventory{&AppScans::isLoadingChanged, {}};
    Kind m_ghostScan{&AppScans::isScanningGhostsChanged, {}};
};
