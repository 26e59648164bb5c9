/*
 * Runs each App Manager removal as a job on the one FileRun. A start method hands m_run a worker
 * lambda that does the blocking removal and returns a Finish closure, and that closure emits the
 * list changes and publishes the outcome. A single uninstall whose first attempt was refused goes
 * on in the same run with adminRetryWork, and m_adminStage marks that stage until the run's ended.
 * Every outcome goes through m_result, and its serial ties together resultShown, the holders and
 * the clearing timer. A refusal's clock also listens to RunTracker, because it may start only once
 * the run it names has let go of its folders.
 */
#include "apps/AppRemovalRuns.h"

#include "apps/AppRemovalOutcomes.h"
#include "apps/BulkUninstall.h"
#include "apps/RemovalFolders.h"
#include "foundation/AppLog.h"
#include "foundation/DisplayName.h"
#include "foundation/RunTracker.h"
#include "platform/RunningApplications.h"

#include <QDir>
#include <QTimer>

#include <utility>

AppRemovalRuns::AppRemovalRuns(Locations locations, QObject *parent)
    : QObject(parent)
    , m_locations(std::move(locations))
{
    // Both progress and running changes go out as changed, so pages read removal() and run()
    // again.
    connect(&m_run, &FileRun::runningChanged, this, &AppRemovalRuns::changed);
    connect(&m_run, &FileRun::progressChanged, this, &AppRemovalRuns::changed);
    // Clearing here means that the next run's removal() reports its own kind again and not
    // AdminRetry.
    connect(&m_run, &FileRun::ended, this, [this] { m_adminStage = false; });
    // A refusal's outcome waits for the run it names: any run's end may be that one.
    connect(&RunTracker::shared(), &RunTracker::changed, this, &AppRemovalRuns::startDelayWhenDue);
    // The timer fires once per started delay. The serial of the clock that started it is passed to
    // acknowledge, and resultChanged goes out only when acknowledge returns true.
    m_delay.setSingleShot(true);
    connect(&m_delay, &QTimer::timeout, this, [this] {
        if (m_result.acknowledge(m_resultClock))
            Q_EMIT resultChanged();
    });
}

// AdminRetry wins over the run's kind because the continued admin stage of an uninstall runs under
// the kind Uninstall it was started with. Otherwise the int given to m_run.start maps back to the
// enum.
AppRemovalRuns::Removal AppRemovalRuns::removal() const
{
    if (!m_run.isRunning())
        return Removal::None;
    return m_adminStage ? Removal::AdminRetry : Removal(m_run.kind());
}

// A Flatpak app matches by bundle id, and an AppImage only by its exact cleaned path. Any other
// app matches a running executable whose bundle path contains the target or lies inside it,
// compared as cleaned path prefixes. For example, a running bundle /opt/Foo.app and a target
// /opt/Foo.app match.
bool AppRemovalRuns::isAppRunning(const RealInstalledApp &app)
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
        // An executable outside any bundle cannot be this app.
        if (bundle.isEmpty())
            continue;
        const QString runningBundle = QDir::cleanPath(bundle);
        if (runningBundle.startsWith(target) || target.startsWith(runningBundle))
            return true;
    }
    return false;
}

// Each call replaces what was pending. The serial m_result holds afterwards is what resultShown
// and m_refusal compare against.
void AppRemovalRuns::showResult(const UninstallResult &result)
{
    m_result.set(result);
    Q_EMIT resultChanged();
}

void AppRemovalRuns::resultShown(quint64 serial)
{
    // A page reporting an older serial, or a report made after the outcome was cleared, is
    // ignored.
    if (!m_result.isPending() || serial != m_result.serial())
        return;
    m_resultShown = serial;
    startDelayWhenDue();
}

// Also called on each RunTracker change, and that is how a held refusal notices that its run has
// ended.
void AppRemovalRuns::startDelayWhenDue()
{
    // Its delay counts from when someone could first read it, and only once; a refusal's, from when the run it
    // names has ended and the removal can go again (with the retry it offers).
    const quint64 serial = m_result.serial();
    // It returns while nothing is pending, while no page has shown this serial, once this serial's
    // clock has already started, or while this outcome names a run that still holds a folder.
    if (!m_result.isPending() || m_resultShown != serial || m_resultClock == serial
        || (m_refusal == serial && !m_run.refusal().isEmpty()))
        return;
    m_resultClock = serial;
    // It drops a timer still running for an earlier outcome before the new delay is counted.
    m_delay.stop();
    // With the defaults a success clears after 3000 ms and a failure after 5000 ms. runDelay may
    // keep this waiting while a holder holds it.
    m_delayLeftMs = m_result.value()->success ? m_successClearMs : m_failureClearMs;
    runDelay();
}

// Holding twice, or releasing a holder that does not hold, does nothing. A held delay keeps its
// remaining time in m_delayLeftMs.
void AppRemovalRuns::holdResult(const QObject *holder, bool held)
{
    if (held == m_holders.contains(holder))
        return;
    if (held) {
        m_holders.insert(holder);
        // A page destroyed while holding releases itself, so the delay cannot stay stopped for
        // good.
        connect(holder, &QObject::destroyed, this, [this, holder] { holdResult(holder, false); });
        // A delay not yet started leaves m_delayLeftMs at -1, and startDelayWhenDue stores the
        // full delay later while the hold still blocks runDelay.
        if (m_delay.isActive()) {
            m_delayLeftMs = m_delay.remainingTime();
            m_delay.stop();
        }
        return;
    }
    disconnect(holder, &QObject::destroyed, this, nullptr);
    m_holders.remove(holder);
    // It resumes only when this was the last holder.
    runDelay();
}

void AppRemovalRuns::runDelay()
{
    // A value of -1 means no stored delay, so a release without one starts nothing. The value is
    // reset after starting so that a second release cannot restart it.
    if (!m_holders.isEmpty() || m_delayLeftMs < 0)
        return;
    m_delay.start(m_delayLeftMs);
    m_delayLeftMs = -1;
}

void AppRemovalRuns::clearResult()
{
    // When nothing is pending, no resultChanged goes out.
    if (!m_result.isPending())
        return;
    m_result.clear();
    Q_EMIT resultChanged();
}

// The new values apply from the next outcome whose delay starts.
void AppRemovalRuns::setResultDelays(int successMs, int failureMs)
{
    m_successClearMs = successMs;
    m_failureClearMs = failureMs;
}

// The start's failure counts as a refusal only when m_run has a line naming the run that holds a
// folder. A start that failed because another removal runs, or because of a quit, gets no outcome.
bool AppRemovalRuns::showRefusal(const QString &name, const QString &again,
                                 const std::optional<RealInstalledApp> &retry)
{
    const QString line = m_run.refusalLine(again);
    if (line.isEmpty())
        return false;
    UninstallResult result = AppRemovalOutcomes::refused(name, line);
    result.retryableApp = retry;
    showResult(result);
    // Recording the serial holds this outcome's clock in startDelayWhenDue until m_run.refusal()
    // is empty again.
    m_refusal = m_result.serial();
    return true;
}

bool AppRemovalRuns::startUninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files)
{
    // It returns false with no outcome, and the caller's own state decides what to show.
    if (isRemoving())
        return false;
    // The app as it is being removed, with the sheet's ticks: what a retry with a password removes too. A copy
    // before any signal goes out, since a page reacting to one may drop what app and files refer to.
    RealInstalledApp chosen = app;
    chosen.associatedFiles = files;
    // A Flatpak app's sandbox is found by looking into other processes: that check runs on the worker.
    if (!chosen.isFlatpak() && isAppRunning(chosen)) {
        showResult(AppRemovalOutcomes::running(chosen));
        Q_EMIT ended(Removal::Uninstall, false);
        return true;
    }
    QStringList folders;
    RemovalFolders::addUninstall(chosen, chosen.associatedFiles, folders);
    // The worker captures copies of chosen and of m_locations() read now. The progress total is
    // one step.
    const bool began = m_run.start(
        int(Removal::Uninstall), QStringLiteral("Uninstalling ") + DisplayName::of(chosen.name), 1,
        [this, chosen, locations = m_locations()](RunControl &control) -> FileRun::Finish {
            control.setDone(0);
            // A stop asked before the work began ends the uninstall without an outcome.
            if (control.stopRequested())
                return [this] { Q_EMIT ended(Removal::Uninstall, false); };
            if (chosen.isFlatpak() && isAppRunning(chosen)) {
                return [this, chosen] {
                    showResult(AppRemovalOutcomes::running(chosen));
                    Q_EMIT ended(Removal::Uninstall, false);
                };
            }
            // This is the blocking first attempt. Its report, copied into the closure, carries
            // what moved, for the admin stage to add to.
            const AppRemoval::UninstallReport report =
                AppRemoval::uninstall(chosen, chosen.associatedFiles, locations, nullptr, &control);
            return [this, chosen, report] { finishUninstall(chosen, report); };
        },
        folders);
    // When began is false and no refusal line exists, nothing is emitted and false returns.
    if (began) {
        Q_EMIT started();
    } else if (showRefusal(chosen.name, QStringLiteral("uninstall"))) {
        // The sheet closes, as for a running app, and the banner names the run that holds a folder.
        Q_EMIT ended(Removal::Uninstall, false);
    }
    return began;
}

void AppRemovalRuns::finishUninstall(const RealInstalledApp &app, const AppRemoval::UninstallReport &report)
{
    if (report.appWasMoved)
        Q_EMIT appsGone({app.id});
    // The short-circuit dereferences appError only when the app was not moved, so a report must
    // carry an error whenever appWasMoved is false.
    if (report.appWasMoved || AppRemovalOutcomes::isChangedSinceScan(*report.appError))
        Q_EMIT appsToReload();
    // A value means the uninstall is finished. None means a refused bundle or system Flatpak app
    // goes on to the admin stage.
    if (const std::optional<UninstallResult> result = AppRemovalOutcomes::afterUninstall(app, report)) {
        showResult(*result);
        Q_EMIT ended(Removal::Uninstall, report.appWasMoved);
        return;
    }
    // Refused: the first attempt is over (the sheet closes) and the same run goes on under the password
    // prompt, with no banner meanwhile; a quit asked by now keeps the prompt from coming up.
    clearResult();
    // The first attempt's removed and freed counts ride into the retry, so its outcome totals both
    // attempts. continueWith returns false when a stop is already asked.
    if (m_run.continueWith(QStringLiteral("Uninstalling %1 as administrator").arg(DisplayName::of(app.name)),
                           adminRetryWork(app, report.filesRemoved, report.freedSize))) {
        // changed is emitted so that removal() is read again as AdminRetry while the same run goes
        // on.
        m_adminStage = true;
        Q_EMIT changed();
    } else {
        AppLog::appManager().info(QStringLiteral("Uninstall %1 stopped before the administrator retry").arg(app.name));
        showResult(AppRemovalOutcomes::stoppedBeforeRetry(app, report.filesRemoved, report.freedSize));
    }
    // This is emitted in both branches: the first step is over either way, and removed is false
    // since the app is still listed.
    Q_EMIT ended(Removal::Uninstall, false);
}

// The banner's retry starts a run of its own with kind AdminRetry, and its removed and freed
// counts come from the earlier outcome.
bool AppRemovalRuns::startAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed)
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
    // This is cleared only after the start, so the banner offering the retry stays if the start
    // fails.
    clearResult();
    Q_EMIT started();
    return true;
}

FileRun::Work AppRemovalRuns::adminRetryWork(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    return [this, app, removed, freed, locations = m_locations()](RunControl &control) -> FileRun::Finish {
        control.setDone(0);
        // Unlike a first attempt, a stop here still reports what the first attempt had moved.
        if (control.stopRequested()) {
            return [this, app, removed, freed] {
                AppLog::appManager().info(
                    QStringLiteral("Uninstall %1 stopped before the administrator retry").arg(app.name));
                showResult(AppRemovalOutcomes::stoppedBeforeRetry(app, removed, freed));
                Q_EMIT ended(Removal::AdminRetry, false);
            };
        }
        const AppRemoval::AdminRetry retry = AppRemoval::retryAsAdmin(app, locations, nullptr, &control);
        // Said here, off the GUI thread: a full disk's cause is looked at on the app's disk.
        const std::optional<UninstallResult> result = AppRemovalOutcomes::afterAdminRetry(app, removed, freed, retry);
        return [this, app, retry, result] { finishAdminRetry(app, retry, result); };
    };
}

void AppRemovalRuns::finishAdminRetry(const RealInstalledApp &app, const AppRemoval::AdminRetry &retry,
                                      const std::optional<UninstallResult> &result)
{
    // Only a successful retry removes the app from the list and reloads the inventory.
    if (retry.ok) {
        Q_EMIT appsGone({app.id});
        Q_EMIT appsToReload();
    }
    // No result means the prompt was dismissed with nothing moved, so the banner keeps what it
    // had. ended is still emitted.
    if (result)
        showResult(*result);
    Q_EMIT ended(Removal::AdminRetry, retry.ok);
}

bool AppRemovalRuns::startBulkUninstall(const QList<RealInstalledApp> &checked)
{
    // An empty selection starts nothing and shows nothing.
    if (isRemoving() || checked.isEmpty())
        return false;
    QStringList folders;
    // Folders of every checked app are gathered, so a run holding any one of them refuses the
    // whole bulk uninstall.
    for (const RealInstalledApp &app : checked)
        RemovalFolders::addUninstall(app, app.associatedFiles, folders);
    const bool began = m_run.start(
        int(Removal::BulkUninstall), QStringLiteral("Uninstalling apps"), checked.size(),
        [this, checked, locations = m_locations()](RunControl &control) -> FileRun::Finish {
            const BulkUninstall::Outcome outcome = BulkUninstall::run(checked, locations, &control);
            // The bulk outcome is always shown, and ended reports removed as true whatever stayed.
            return [this, outcome] {
                Q_EMIT appsGone(outcome.uninstalled);
                showResult(outcome.result);
                Q_EMIT ended(Removal::BulkUninstall, true);
            };
        },
        folders);
    if (began)
        Q_EMIT started();
    else
        showRefusal(QStringLiteral("%1 apps").arg(checked.size()), QStringLiteral("uninstall"));
    return began;
}

bool AppRemovalRuns::startGhostGroupRemoval(const QList<GhostApp> &chosen)
{
    if (isRemoving() || chosen.isEmpty())
        return false;
    // Progress counts ticked files across the groups, not groups.
    const bool began = m_run.start(
        int(Removal::GhostGroups), QStringLiteral("Removing ghost files"), AppRemoval::tickedFileCount(chosen),
        [this, chosen, locations = m_locations()](RunControl &control) -> FileRun::Finish {
            const AppRemoval::AssociatedRemoval removal =
                AppRemoval::removeAssociatedFiles(chosen, locations, &control);
            // The group count is captured for afterGhostGroups. When it gives no outcome, the
            // screen-reader sentence goes out instead.
            return [this, groups = chosen.size(), removal] {
                Q_EMIT ghostFilesGone(removal.goneFileIds);
                if (const std::optional<UninstallResult> result = AppRemovalOutcomes::afterGhostGroups(groups, removal))
                    showResult(*result);
                else
                    Q_EMIT doneQuietly(AppRemovalOutcomes::ghostGroupsDoneText(removal));
                Q_EMIT ended(Removal::GhostGroups, true);
            };
        },
        RemovalFolders::ofGhosts(chosen));
    if (began)
        Q_EMIT started();
    else
        showRefusal(QStringLiteral("%1 ghost groups").arg(chosen.size()), QStringLiteral("remove"));
    return began;
}

bool AppRemovalRuns::startGhostFileRemoval(GhostApp ghost)
{
    if (isRemoving())
        return false;
    // Only the ghost's own ticks matter here, whatever its group check says.
    ghost.selected = true;
    // Counted after forcing selected, so only the files' own ticks decide. With none ticked it
    // returns false without an outcome.
    const qint64 ticked = AppRemoval::tickedFileCount({ghost});
    if (ticked < 1)
        return false;
    const bool began = m_run.start(
        int(Removal::GhostFiles), QStringLiteral("Removing ghost files of ") + DisplayName::of(ghost.inferredName),
        ticked,
        [this, ghost, locations = m_locations()](RunControl &control) -> FileRun::Finish {
            const AppRemoval::AssociatedRemoval removal =
                AppRemoval::removeAssociatedFiles({ghost}, locations, &control);
            return [this, ghost, removal] {
                // The removed file ids leave the list at once, before the rescan reads the disk
                // again.
                Q_EMIT ghostFilesGone(removal.goneFileIds);
                // The list is read again from the disk once the removal has ended.
                Q_EMIT ghostsToRescan();
                showResult(AppRemovalOutcomes::afterGhostFiles(ghost, removal));
                Q_EMIT ended(Removal::GhostFiles, true);
            };
        },
        RemovalFolders::ofGhosts({ghost}));
    if (began)
        Q_EMIT started();
    else
        showRefusal(ghost.inferredName, QStringLiteral("remove"));
    return began;
}

#include "moc_AppRemovalRuns.cpp"
