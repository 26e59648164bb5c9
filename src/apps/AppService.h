#pragma once

// The App Manager's service: the installed applications with their Library items, the leftover groups
// of removed applications, the scan flags, the check marks the pages write by id, and the removals
// (uninstall with its administrator retry, bulk uninstall, leftover removal) as runs of one FileRun, with
// their outcome until a page has shown it. One instance for the process (shared()); lives on the GUI
// thread, where every published change happens. Scans run on JobPools::blocking() under a job token and a
// generation: a newer start supersedes an older scan, which then publishes nothing; a scan asked for
// during a removal waits for its end. The removals' blocking stages are AppRemoval's and BulkUninstall's.

#include "apps/AppLocations.h"
#include "apps/AppRemoval.h"
#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"
#include "apps/UninstallResult.h"
#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class AppService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr const char *ApplicationsRootVariable = AppLocations::ApplicationsRootVariable;

    // The removal running, one at a time whatever page started it; AdminRetry also while an uninstall goes on
    // under the password prompt after its first attempt.
    enum class Removal { None, Uninstall, AdminRetry, BulkUninstall, GhostGroups, GhostFiles };
    struct RemovalProgress {
        qint64 done = 0; // apps (ghost files) whose first attempt has ended
        qint64 total = 0;
    };
    // How long a removal's outcome stays once a page has shown it.
    static constexpr int SuccessClearMs = 3000;
    static constexpr int FailureClearMs = 5000;

    static AppService &shared();

    // The locations of the process environment (AppLocations::fromEnvironment()).
    explicit AppService(QObject *parent = nullptr);
    ~AppService() override;

    // Published state.
    QList<RealInstalledApp> apps() const { return m_apps; }
    QList<GhostApp> ghosts() const { return m_ghosts; }
    bool isLoading() const { return m_isLoading; }
    bool isScanningGhosts() const { return m_isScanningGhosts; }
    bool hasScannedGhosts() const { return m_hasScannedGhosts; }
    bool openOnGhostsTab() const { return m_openOnGhostsTab; }
    // True once the first inventory of the process has published, so "none found" differs from "not yet".
    bool hasLoadedApps() const { return m_hasLoadedApps; }
    void setOpenOnGhostsTab(bool open);

    const FileRun &run() const { return m_run; }
    Removal removal() const;
    bool isRemoving() const { return m_run.isRunning(); }
    RemovalProgress removalProgress() const { return {m_run.done(), m_run.total()}; }
    // The outcome the result banner shows, from the removal's end until its delay, counted from when a page
    // first showed it, runs out, or it is dismissed.
    std::optional<UninstallResult> removalResult() const { return m_result.value(); }
    quint64 removalResultSerial() const { return m_result.serial(); }

    // Bundle sizes of every app, and file sizes of every ghost ticked or not; both stop at the 64-bit maximum.
    qint64 installedTotalSize() const;
    qint64 ghostTotalSize() const;

    std::optional<RealInstalledApp> app(const QUuid &id) const;
    std::optional<GhostApp> ghost(const QUuid &id) const;

    // Each returns at once; a scan still running is superseded. Asked while a removal runs, the scan waits
    // and runs once the removal has ended (it would list what is being removed); its flag is up meanwhile.
    void loadInstalledApps();
    void scanGhosts();
    // Ends only this service's own scan and its probes; the flag clears when its partial list publishes.
    void cancelInstalledScan();
    void cancelGhostScan();

    // Check marks, by id; an unknown id changes nothing. Each change is one change signal.
    void toggleAppSelection(const QUuid &appId);
    // Sets every app's mark to the opposite of allSelected.
    void toggleAllApps(bool allSelected);
    // Ticking a group none of whose files is ticked (one that resembles an installed app) ticks them all.
    void toggleGhostSelection(const QUuid &ghostId);
    void toggleAllGhosts(bool allSelected);
    void toggleAssociatedFile(const QUuid &appId, const QUuid &fileId);
    // Unticks the category's files when all are ticked, else ticks them all.
    void toggleAssociatedCategory(const QUuid &appId, const QString &category);
    void toggleGhostFile(const QUuid &ghostId, const QUuid &fileId);
    void toggleGhostCategory(const QUuid &ghostId, const QString &category);
    void toggleAllGhostFiles(const QUuid &ghostId);
    void removeApps(const QSet<QUuid> &appIds);
    void removeGhosts(const QSet<QUuid> &ghostIds);
    // Takes the gone files out of their groups and the groups left without files out of the list.
    void removeGhostFiles(const QSet<QUuid> &fileIds);

    // The removals. Each names the folders it changes (those holding the app and its ticked items) and returns
    // false and starts nothing while another removal runs, while the program quits, or when it has nothing to
    // act on; while another run changes one of those folders it starts nothing either, and its outcome names that
    // run. Otherwise it publishes removal() until its end, then its outcome. A scan running at the start is
    // superseded and runs again after the removal.
    // The sheet's uninstall of one app with the given files; a running app is refused with an outcome at
    // once. A refused bundle, or a system Flatpak app that refused the user, goes on to the administrator
    // retry in the same run.
    bool startUninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files);
    // The administrator retry alone (the banner's "Retry with password"), with what was moved before.
    bool startAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed);
    // Every checked app.
    bool startBulkUninstall();
    // The ticked files of removableGhosts().
    bool startGhostGroupRemoval();
    // The ticked files of one ghost, whatever its group check says.
    bool startGhostFileRemoval(const QUuid &ghostId);
    // The checked groups that have a ticked file: a group with none has nothing to remove.
    QList<GhostApp> removableGhosts() const;
    // Publishes an outcome (the banner's record) until a page has shown it and then for 3 s on success,
    // 5 s on failure; a newer outcome replaces it.
    void showResult(const UninstallResult &result);
    // A page showed the outcome of that serial: its delay starts (once).
    void resultShown(quint64 serial);
    void clearResult();

    // Whether a running process was started from the bundle or from inside it, from the AppImage, or
    // runs in the Flatpak app's sandbox (that lookup reads other processes' files: call it on a worker).
    static bool isAppRunning(const RealInstalledApp &app);

    // The inventory's bundle discovery (one folder level below the given one).
    static QList<QString> findAppBundles(const QString &folder, int depth);

    // "Today", "Yesterday", "N days ago", ... from whole elapsed days; "Unknown" without a date.
    QString relativeDateText(const RealInstalledApp &app) const;
    static QString relativeDateText(const std::optional<QDateTime> &lastUsed, const QDateTime &now);

    // For tests and manual runs; set while no scan runs.
    AppLocations locations() const { return m_locations; }
    void setLocations(const AppLocations &locations);
    // Everything under the home (AppLocations::underHome), keeping the bundle roots outside it.
    void setHomePath(const QString &path);
    QString homePath() const { return m_locations.home; }
    // The bundle roots: these and home + "/Applications".
    void setApplicationRoots(const QStringList &roots);
    QStringList applicationRoots() const { return m_locations.bundleRoots; }
    void setClock(Clock clock);
    QDateTime now() const;

Q_SIGNALS:
    void appsChanged();
    void ghostsChanged();
    void isLoadingChanged(bool loading);
    void isScanningGhostsChanged(bool scanning);
    void hasScannedGhostsChanged(bool scanned);
    void openOnGhostsTabChanged(bool open);
    void hasLoadedAppsChanged(bool loaded);
    // removal() or its progress changed.
    void removalChanged();
    void removalResultChanged();
    // One step of a removal ended (the first attempt of an uninstall going on to the administrator retry
    // included); removed: the app or ghost it acted on is gone from the list.
    void removalEnded(AppService::Removal removal, bool removed);

private:
    struct ScanRun;

    void finishInstalled(const std::shared_ptr<ScanRun> &run, const QList<RealInstalledApp> &apps);
    void finishGhosts(const std::shared_ptr<ScanRun> &run, const QList<GhostApp> &ghosts);
    void stopRun(const std::shared_ptr<ScanRun> &run);
    // Right after a removal started: a scan running now would publish what is about to go.
    void supersedeScans();
    void removalRunEnded();
    // After a start that another run's folders refused: the banner names that run; false when it was no such refusal.
    bool showRefusal(const QString &name, const QString &again,
                     const std::optional<RealInstalledApp> &retry = std::nullopt);
    FileRun::Work adminRetryWork(const RealInstalledApp &app, qint64 removed, qint64 freed);
    void finishUninstall(const RealInstalledApp &app, const AppRemoval::UninstallReport &report);
    void finishAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed,
                          const AppRemoval::AdminRetry &retry);
    void setIsLoading(bool loading);
    void setIsScanningGhosts(bool scanning);
    RealInstalledApp *findApp(const QUuid &id);
    GhostApp *findGhost(const QUuid &id);

    QList<RealInstalledApp> m_apps;
    QList<GhostApp> m_ghosts;
    bool m_isLoading = false;
    bool m_isScanningGhosts = false;
    bool m_hasScannedGhosts = false;
    bool m_openOnGhostsTab = false;
    bool m_hasLoadedApps = false;

    FileRun m_run;
    // The uninstall in flight went on to its administrator retry.
    bool m_adminStage = false;
    PendingOutcome<UninstallResult> m_result;
    // The outcome whose delay has started.
    quint64 m_resultClock = 0;
    // Scans asked for (or superseded) while a removal ran, run once it has ended.
    bool m_loadAfterRemoval = false;
    bool m_scanGhostsAfterRemoval = false;

    std::shared_ptr<ScanRun> m_installedRun;
    std::shared_ptr<ScanRun> m_ghostRun;

    AppLocations m_locations;
    Clock m_clock;
};
