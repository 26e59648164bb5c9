#pragma once

// The App Manager's service: the installed applications with their Library items, the leftover groups
// of removed applications, the scan flags and the check marks the pages write by id, with the scans (AppScans) and
// the removals with their outcome until a page has shown it (AppRemovalRuns) it owns. One instance for the process
// (shared()); lives on the GUI thread, where every published change happens.

#include "apps/AppLocations.h"
#include "apps/AppRemovalRuns.h"
#include "apps/AppScans.h"
#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"
#include "apps/UninstallResult.h"
#include "foundation/FileRun.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class AppService : public QObject
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    static constexpr const char *ApplicationsRootVariable = AppLocations::ApplicationsRootVariable;

    // The removal running, one at a time whatever page started it; AdminRetry also while an uninstall goes on
    // under the password prompt after its first attempt.
    using Removal = AppRemovalRuns::Removal;
    struct RemovalProgress
    {
        qint64 done = 0; // apps (ghost files) whose first attempt has ended
        qint64 total = 0;
    };
    // How long a removal's outcome stays once a page has shown it.
    static constexpr int SuccessClearMs = AppRemovalRuns::SuccessClearMs;
    static constexpr int FailureClearMs = AppRemovalRuns::FailureClearMs;

    static AppService &shared();

    // The locations of the process environment (AppLocations::fromEnvironment()).
    explicit AppService(QObject *parent = nullptr);
    ~AppService() override;

    // Published state.
    QList<RealInstalledApp> apps() const { return m_apps; }
    QList<GhostApp> ghosts() const { return m_ghosts; }
    bool isLoading() const { return m_scans.isLoading(); }
    bool isScanningGhosts() const { return m_scans.isScanningGhosts(); }
    bool hasScannedGhosts() const { return m_hasScannedGhosts; }
    bool openOnGhostsTab() const { return m_openOnGhostsTab; }
    // True once the first inventory of the process has published, so "none found" differs from "not yet".
    bool hasLoadedApps() const { return m_hasLoadedApps; }
    // The places that may hold apps and that the last inventory (ghost scan) could not read: while there is one,
    // none of the apps' data items (no ghost file) comes ticked. They change with apps() (ghosts()).
    QList<AppCatalog::UnreadablePlace> appsUnreadablePlaces() const { return m_appsUnreadablePlaces; }
    QList<AppCatalog::UnreadablePlace> ghostsUnreadablePlaces() const { return m_ghostsUnreadablePlaces; }
    void setOpenOnGhostsTab(bool open);

    const FileRun &run() const { return m_removals.run(); }
    Removal removal() const { return m_removals.removal(); }
    bool isRemoving() const { return m_removals.isRemoving(); }
    RemovalProgress removalProgress() const { return {run().done(), run().total()}; }
    // The outcome the result banner shows, from the removal's end until its delay, counted from when a page
    // first showed it, runs out, or it is dismissed. The outcome of a removal another run refused stays while
    // that run goes on, with its administrator retry where it has one.
    std::optional<UninstallResult> removalResult() const { return m_removals.result(); }
    quint64 removalResultSerial() const { return m_removals.resultSerial(); }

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
    void showResult(const UninstallResult &result) { m_removals.showResult(result); }
    // A page showed the outcome of that serial: its delay starts (once), for a refusal once the run it names
    // has ended.
    void resultShown(quint64 serial) { m_removals.resultShown(serial); }
    // While a holder holds it (a page whose banner has the focus or the pointer), the delay stands still.
    void holdResult(const QObject *holder, bool held) { m_removals.holdResult(holder, held); }
    // An outcome shows and a holder holds it: its delay stands still.
    bool isResultHeld() const { return m_removals.isResultHeld(); }
    void clearResult() { m_removals.clearResult(); }
    // For tests: other delays than SuccessClearMs and FailureClearMs.
    void setResultDelays(int successMs, int failureMs) { m_removals.setResultDelays(successMs, failureMs); }

    // Whether a running process was started from the bundle or from inside it, from the AppImage, or
    // runs in the Flatpak app's sandbox (that lookup reads other processes' files: call it on a worker).
    static bool isAppRunning(const RealInstalledApp &app) { return AppRemovalRuns::isAppRunning(app); }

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
    // A removal that ended well without a result for the banner (removed ghost groups): what it did, to be heard.
    void removalDoneQuietly(const QString &outcome);

private:
    void finishInstalled(const InstalledAppScanner::Inventory &inventory);
    void finishGhosts(const GhostScanner::Scan &scan);
    RealInstalledApp *findApp(const QUuid &id);
    GhostApp *findGhost(const QUuid &id);

    QList<RealInstalledApp> m_apps;
    QList<GhostApp> m_ghosts;
    QList<AppCatalog::UnreadablePlace> m_appsUnreadablePlaces;
    QList<AppCatalog::UnreadablePlace> m_ghostsUnreadablePlaces;
    bool m_hasScannedGhosts = false;
    bool m_openOnGhostsTab = false;
    bool m_hasLoadedApps = false;
    AppLocations m_locations;
    Clock m_clock;

    // The removals first: the scans wait for their end.
    AppRemovalRuns m_removals;
    AppScans m_scans;
};
