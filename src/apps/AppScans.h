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

    bool isLoading() const { return m_isLoading; }
    bool isScanningGhosts() const { return m_isScanningGhosts; }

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

    void finishInstalled(const std::shared_ptr<ScanRun> &run, const InstalledAppScanner::Inventory &inventory);
    void finishGhosts(const std::shared_ptr<ScanRun> &run, const GhostScanner::Scan &scan);
    void removalEnded();
    static void stopRun(const std::shared_ptr<ScanRun> &run);
    void setIsLoading(bool loading);
    void setIsScanningGhosts(bool scanning);

    const FileRun &m_removals;
    Locations m_locations;
    Installed m_installed;
    bool m_isLoading = false;
    bool m_isScanningGhosts = false;
    // Scans asked for (or superseded) while a removal ran, run once it has ended.
    bool m_loadAfterRemoval = false;
    bool m_scanGhostsAfterRemoval = false;
    std::shared_ptr<ScanRun> m_installedRun;
    std::shared_ptr<ScanRun> m_ghostRun;
};
