#pragma once

// The App Manager's service: the installed applications with their Library items, the leftover groups
// of removed applications, the scan flags, the check marks the pages write by id, and the removals
// (uninstall, leftover removal, the administrator retry of a bundle or a system Flatpak app). One
// instance for the process (shared()); lives on the GUI thread, where every published change happens.
// Scans run on JobPools::blocking() under a job token and a generation: a newer start supersedes an
// older scan, which then publishes nothing. The static removal calls block and run on whatever thread
// calls them; the removal jobs the pages start run one at a time on JobPools::blocking(), and their
// running state, progress and outcome are published here, so a page built afresh shows them.

#include "apps/AppLocations.h"
#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"
#include "apps/UninstallResult.h"
#include "foundation/FileError.h"
#include "foundation/HistoryEntry.h"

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
    static constexpr int HistoryPathLimit = 200;
    // The domain of the errors this service makes itself.
    static constexpr char ErrorDomain[] = "Quillmere.AppManager";
    // An item that is no longer the one the scan saw (replaced or changed) and was left alone.
    static constexpr int ChangedSinceScanCode = -3;
    // `flatpak uninstall` refused or failed; the message is Flatpak's own.
    static constexpr char FlatpakErrorDomain[] = "Quillmere.Flatpak";
    static constexpr int FlatpakFailedCode = -4;
    // The system installation refused the user: the administrator retry can uninstall it.
    static constexpr int FlatpakNeedsAdminCode = -5;
    // The administrator prompt was dismissed (as FileSystemService reports it for Trash moves).
    static constexpr int AdminCancelledCode = -128;

    struct UninstallReport {
        QString appPath;
        bool appWasMoved = false;
        std::optional<FileError> appError; // exactly when the bundle was not moved
        qint64 filesRemoved = 0;
        qint64 filesFailedCount = 0;
        qint64 freedSize = 0;
        QStringList failedPaths; // the associated items that stayed, in order
    };

    struct AssociatedRemoval {
        qint64 filesRemoved = 0;
        qint64 freedSize = 0;
        QStringList failedPaths;
        // Files that are no longer at their path: moved now, or already gone.
        QSet<QUuid> goneFileIds;
    };

    struct AdminRetry {
        bool ok = false;
        qint64 freedSize = 0; // the bundle's size, 0 when nothing was left at its path
        std::optional<FileError> error;
        // A Flatpak app's ticked items, moved only once the app is uninstalled.
        qint64 filesRemoved = 0;
        QStringList failedPaths;
    };

    // The removal job running, one at a time whatever page started it.
    enum class Removal { None, Uninstall, AdminRetry, BulkUninstall, GhostGroups, GhostFiles };
    struct RemovalProgress {
        qint64 done = 0; // apps whose first attempt has ended
        qint64 total = 0;
    };
    // How long a removal's outcome stays published.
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

    Removal removal() const { return m_removal; }
    bool isRemoving() const { return m_removal != Removal::None; }
    RemovalProgress removalProgress() const { return m_removalProgress; }
    // The outcome the result banner shows, until its delay runs out or it is dismissed.
    std::optional<UninstallResult> removalResult() const { return m_removalResult; }

    // Bundle sizes of every app, and file sizes of every ghost ticked or not; both stop at the 64-bit maximum.
    qint64 installedTotalSize() const;
    qint64 ghostTotalSize() const;

    std::optional<RealInstalledApp> app(const QUuid &id) const;
    std::optional<GhostApp> ghost(const QUuid &id) const;

    // Each returns at once; a scan still running is superseded. Asked while a removal runs, the scan waits
    // and runs once the removal has ended (it would list what is being removed).
    void loadInstalledApps();
    void scanGhosts();
    // Ends only this service's own scan and its probes; the flag clears when its partial list publishes.
    void cancelInstalledScan();
    void cancelGhostScan();

    // Check marks, by id; an unknown id changes nothing. Each change is one change signal.
    void toggleAppSelection(const QUuid &appId);
    // Sets every app's mark to the opposite of allSelected.
    void toggleAllApps(bool allSelected);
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

    // The removal jobs. Each returns false and does nothing while another removal runs (or when it has
    // nothing to act on); otherwise it starts, publishes removal() until its end, then its outcome. A scan
    // running at the start is superseded and runs again after the removal.
    // The sheet's uninstall of one app with the given files; a running app is refused with an outcome at
    // once. A refused bundle, or a system Flatpak app that refused the user, goes on to the administrator
    // retry in the same removal.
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
    // Publishes an outcome (the banner's record), cleared after 3 s on success and 5 s on failure; each
    // delay clears whatever shows by then.
    void showResult(const UninstallResult &result);
    void clearResult();

    // Whether a running process was started from the bundle or from inside it, from the AppImage, or
    // runs in the Flatpak app's sandbox (that lookup reads other processes' files: call it on a worker).
    static bool isAppRunning(const RealInstalledApp &app);

    // Moves the bundle or AppImage to the Trash, or uninstalls a Flatpak app with `flatpak`, then moves
    // the ticked items to the Trash, each re-checked against the scan right before; the items of a Flatpak
    // app that stayed installed are left alone. Writes one log line and one history entry (appended to
    // deferredHistory instead, when given, for a batch to record at once). Blocking, any thread; reads no
    // state of the service.
    static UninstallReport uninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files,
                                     QList<HistoryEntry> *deferredHistory = nullptr);
    // Moves the ticked files of the ticked groups; only files actually moved count. Logs one line and
    // records one "ghostClean" history entry for the whole removal, unless no ticked group had a ticked
    // file (nothing was tried). Blocking, any thread.
    static AssociatedRemoval removeAssociatedFiles(const QList<GhostApp> &ghosts);
    // The bundle or AppImage through the administrator prompt, re-checked first; a success is logged and
    // recorded as its own history entry. Nothing left at the path succeeds without a prompt and frees 0
    // bytes. A Flatpak app of the system installation is uninstalled with `flatpak` under the prompt, and
    // then its ticked items move to the Trash; a user installation has no such retry. Blocking (the prompt
    // is another process): call it on a worker.
    static AdminRetry retryBundleAsAdmin(const RealInstalledApp &app, QList<HistoryEntry> *deferredHistory = nullptr);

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

    static AdminRetry retryFlatpakAsAdmin(const RealInstalledApp &app, QList<HistoryEntry> *deferredHistory);

    void finishInstalled(const std::shared_ptr<ScanRun> &run, const QList<RealInstalledApp> &apps);
    void finishGhosts(const std::shared_ptr<ScanRun> &run, const QList<GhostApp> &ghosts);
    void stopRun(const std::shared_ptr<ScanRun> &run);
    void beginRemoval(Removal removal, qint64 total);
    void endRemoval(Removal removal, bool removed);
    void setRemovalProgress(qint64 done);
    void runAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed);
    void finishUninstall(const RealInstalledApp &app, const UninstallReport &report);
    void finishAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed, const AdminRetry &retry);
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

    Removal m_removal = Removal::None;
    RemovalProgress m_removalProgress;
    std::optional<UninstallResult> m_removalResult;
    // Scans asked for (or superseded) while a removal ran, run once it has ended.
    bool m_loadAfterRemoval = false;
    bool m_scanGhostsAfterRemoval = false;

    std::shared_ptr<ScanRun> m_installedRun;
    std::shared_ptr<ScanRun> m_ghostRun;

    AppLocations m_locations;
    Clock m_clock;
};
