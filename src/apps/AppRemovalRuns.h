#pragma once

// The App Manager's removals (an uninstall with its administrator retry, a bulk uninstall, the removal of ghost
// groups or of one ghost's files) as runs of one FileRun, one at a time whatever page started them, and the outcome
// the result banner shows until a page has shown it and its delay has run out. What a removal changes in the lists
// and which scans it asks for go out as signals. Owned by AppService; GUI thread. The blocking stages are
// AppRemoval's and BulkUninstall's.

#include "apps/AppLocations.h"
#include "apps/AppRemoval.h"
#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"
#include "apps/UninstallResult.h"
#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QUuid>

#include <functional>
#include <optional>

class AppRemovalRuns : public QObject
{
    Q_OBJECT

public:
    // The removal running; AdminRetry also while an uninstall goes on under the password prompt after its first
    // attempt.
    enum class Removal { None, Uninstall, AdminRetry, BulkUninstall, GhostGroups, GhostFiles };
    using Locations = std::function<AppLocations()>;

    static constexpr int SuccessClearMs = 3000;
    static constexpr int FailureClearMs = 5000;

    // locations: where the apps are when a removal starts.
    explicit AppRemovalRuns(Locations locations, QObject *parent = nullptr);

    const FileRun &run() const { return m_run; }
    Removal removal() const;
    bool isRemoving() const { return m_run.isRunning(); }
    std::optional<UninstallResult> result() const { return m_result.value(); }
    quint64 resultSerial() const { return m_result.serial(); }

    // Each names the folders it changes (those holding the app and its ticked items) and returns false and starts
    // nothing while another removal runs, while the program quits, or when it has nothing to act on; while another
    // run changes one of those folders it starts nothing either, and its outcome names that run until that run
    // ends. The uninstall refuses a running app with an outcome at once, and goes on to the administrator retry
    // in the same run when the bundle, or a system Flatpak app, refused the user.
    bool startUninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files);
    bool startAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed);
    bool startBulkUninstall(const QList<RealInstalledApp> &checked);
    // The ticked files of the groups given, all of which have one.
    bool startGhostGroupRemoval(const QList<GhostApp> &chosen);
    // The ticked files of one ghost, whatever its group check says.
    bool startGhostFileRemoval(GhostApp ghost);

    // Publishes an outcome until a page has shown it and then for SuccessClearMs on success, FailureClearMs on
    // failure; a refusal's delay starts only once the run it names has ended. A newer outcome replaces it.
    void showResult(const UninstallResult &result);
    // A page showed the outcome of that serial: its delay starts (once) when it is due.
    void resultShown(quint64 serial);
    // While any holder holds it (a page whose banner has the focus or the pointer), the outcome's delay stands
    // still, and goes on from where it stood once the last holder lets go or is gone.
    void holdResult(const QObject *holder, bool held);
    bool isResultHeld() const { return m_result.isPending() && !m_holders.isEmpty(); }
    void clearResult();
    // For tests: other delays than SuccessClearMs and FailureClearMs.
    void setResultDelays(int successMs, int failureMs);

    // Whether a running process was started from the bundle or from inside it, from the AppImage, or runs in the
    // Flatpak app's sandbox (that lookup reads other processes' files: call it on a worker).
    static bool isAppRunning(const RealInstalledApp &app);

Q_SIGNALS:
    // removal() or its progress changed.
    void changed();
    void resultChanged();
    // A removal started: a scan running now would list what is about to go.
    void started();
    // One step ended (the first attempt of an uninstall going on to the administrator retry included); removed:
    // the app or ghost it acted on is gone from the list.
    void ended(AppRemovalRuns::Removal removal, bool removed);
    // A removal that ended well without a result to show: what it did, in a sentence for screen readers.
    void doneQuietly(const QString &outcome);
    // What went: apps by id, ghost files by id.
    void appsGone(const QSet<QUuid> &appIds);
    void ghostFilesGone(const QSet<QUuid> &fileIds);
    // The inventory or the ghost list is to be read again from the disk.
    void appsToReload();
    void ghostsToRescan();

private:
    // After a start that another run's folders refused: the outcome names that run; false when it was no such
    // refusal.
    bool showRefusal(const QString &name, const QString &again,
                     const std::optional<RealInstalledApp> &retry = std::nullopt);
    void startDelayWhenDue();
    void runDelay();
    FileRun::Work adminRetryWork(const RealInstalledApp &app, qint64 removed, qint64 freed);
    void finishUninstall(const RealInstalledApp &app, const AppRemoval::UninstallReport &report);
    // result: the outcome the worker said of the retry, if any.
    void finishAdminRetry(const RealInstalledApp &app, const AppRemoval::AdminRetry &retry,
                          const std::optional<UninstallResult> &result);

    Locations m_locations;
    FileRun m_run;
    // The uninstall in flight went on to its administrator retry.
    bool m_adminStage = false;
    PendingOutcome<UninstallResult> m_result;
    // The outcome a page has shown, the one whose delay has started, and the one that names another run.
    quint64 m_resultShown = 0;
    quint64 m_resultClock = 0;
    quint64 m_refusal = 0;
    int m_successClearMs = SuccessClearMs;
    int m_failureClearMs = FailureClearMs;
    QTimer m_delay;
    // What is left of the delay while it stands still, or -1.
    int m_delayLeftMs = -1;
    QSet<const QObject *> m_holders;
};
