/*
 * Removes the checked apps in two passes on the calling thread, sharing one tally and one history
 * list. The first pass uninstalls each app in order with its associated files and queues for the
 * administrator retry the bundles refused for reasons a password may overcome. The second pass
 * retries those one by one, unless a stop or a cancelled prompt ends it. A stop takes effect only
 * between items, and the apps not reached count as left. The history entries are recorded once at
 * the end, or through the exit record should the process end during the run.
 */
#include "apps/BulkUninstall.h"

#include "apps/AppRemoval.h"
#include "apps/AppRemovalOutcomes.h"
#include "apps/SaturatingSum.h"
#include "foundation/AppLog.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"

#include <algorithm>

BulkUninstall::Outcome BulkUninstall::run(const QList<RealInstalledApp> &checked, const AppLocations &locations,
                                          RunControl *control)
{
    // filesRemoved is kept from the first attempt so that a successful retry can take the app back
    // out of the partial count.
    struct Retry
    {
        RealInstalledApp app;
        qint64 filesRemoved;
    };
    // Counts between items, where a stop takes effect.
    const auto stopsBefore = [control](qint64 done) {
        if (!control)
            return false;
        control->setDone(done);
        return control->stopRequested();
    };
    AppRemovalOutcomes::BulkTally tally;
    tally.total = checked.size();
    qint64 done = 0;
    QList<Retry> retries;
    QList<HistoryEntry> history;
    // Should the process end on this worker in the middle of the run, the entries gathered so far are recorded (with
    // the one of the app in progress, which its stage adds while it runs).
    const auto recordGathered = [&history] { HistoryService::shared().recordAll(history); };
    if (control)
        control->setExitRecord(recordGathered);
    Outcome outcome;
    for (const RealInstalledApp &app : checked) {
        if (stopsBefore(done))
            break;
        const AppRemoval::UninstallReport report =
            AppRemoval::uninstall(app, app.associatedFiles, locations, &history, control);
        // The stage is given the control and may set its own exit record while it runs, so the
        // gathered one is set again after each stage.
        if (control)
            control->setExitRecord(recordGathered);
        ++done;
        tally.freed = saturatingAdd(tally.freed, report.freedSize);
        // A moved bundle counts as removed, but one already gone counts under gone instead.
        tally.removed += report.filesRemoved + (report.appWasMoved && !report.appWasGone ? 1 : 0);
        tally.gone += report.filesGone + (report.appWasGone ? 1 : 0);
        tally.filesFailed += report.filesFailedCount;
        tally.filesKept.add(report.filesKept);
        tally.fileCauses.add(report.fileCauses);
        tally.failedPaths.append(report.failedPaths);
        if (report.appWasMoved) {
            // The bundle is in the Trash: the app is gone, whatever happened to its files.
            ++tally.succeeded;
            tally.flatpaks += app.isFlatpak() && !report.appWasGone ? 1 : 0;
            outcome.uninstalled.insert(app.id);
            continue;
        }
        // A Flatpak app goes to the password prompt only when its system installation refused the user; an app whose
        // place was refused never does.
        const bool placeRefused = AppRemovalOutcomes::isPlaceRefused(*report.appError);
        // A refused place, or a Flatpak failure other than the one needing the administrator,
        // keeps the app as it is. Any other failed bundle is queued for the retry. This relies on
        // appError holding a value whenever the bundle was not moved.
        if (placeRefused || (app.isFlatpak() && report.appError->code != AppRemoval::FlatpakNeedsAdminCode)) {
            tally.stayed.append(app.path);
            tally.appCauses.add(*report.appError, app.path);
            if (placeRefused && !tally.refusedPlaces.contains(report.appError->message))
                tally.refusedPlaces.append(report.appError->message);
            continue;
        }
        // An app that lost files but kept its bundle counts as partial until its retry succeeds.
        if (report.filesRemoved > 0)
            ++tally.partial;
        retries.append({app, report.filesRemoved});
    }
    // E.g. five apps checked and a stop before the third: three paths stay and left is 3.
    for (qsizetype i = done; i < checked.size(); ++i)
        tally.stayed.append(checked.at(i).path);
    tally.left = checked.size() - done;

    for (qsizetype i = 0; i < retries.size(); ++i) {
        // Once anything is left, no prompt comes up: every queued app from here on stays and adds
        // to left, e.g. two queued before the first retry adds 2.
        if (tally.left > 0 || stopsBefore(done)) {
            // Stopped: no prompt comes up any more; the refused apps stay as their first attempt left them.
            for (qsizetype j = i; j < retries.size(); ++j)
                tally.stayed.append(retries.at(j).app.path);
            tally.left += retries.size() - i;
            break;
        }
        const Retry &entry = retries.at(i);
        const AppRemoval::AdminRetry retry = AppRemoval::retryAsAdmin(entry.app, locations, &history, control);
        if (control)
            control->setExitRecord(recordGathered);
        if (retry.ok) {
            tally.freed = saturatingAdd(tally.freed, retry.freedSize);
            tally.removed += (retry.appWasGone ? 0 : 1) + retry.filesRemoved;
            tally.gone += retry.filesGone + (retry.appWasGone ? 1 : 0);
            tally.filesFailed += retry.failedPaths.size();
            tally.filesKept.add(retry.filesKept);
            tally.fileCauses.add(retry.fileCauses);
            tally.failedPaths.append(retry.failedPaths);
            tally.flatpaks += entry.app.isFlatpak() && !retry.appWasGone ? 1 : 0;
            if (entry.filesRemoved > 0)
                tally.partial = std::max<qint64>(0, tally.partial - 1);
            ++tally.succeeded;
            outcome.uninstalled.insert(entry.app.id);
            continue;
        }
        tally.stayed.append(entry.app.path);
        // A failed retry without an error is recorded with a default FileError.
        tally.appCauses.add(retry.error.value_or(FileError{}), entry.app.path);
        if (retry.error && AppRemovalOutcomes::isPlaceRefused(*retry.error)
            && !tally.refusedPlaces.contains(retry.error->message))
            tally.refusedPlaces.append(retry.error->message);
        // A cancelled password prompt ends the retries. The apps still queued stay, each added to
        // the causes with add(0), but they are not counted in left.
        if (retry.error && retry.error->code == AppRemoval::AdminCancelledCode) {
            for (qsizetype j = i + 1; j < retries.size(); ++j) {
                tally.stayed.append(retries.at(j).app.path);
                tally.appCauses.add(0);
            }
            break;
        }
    }
    if (control) {
        // Cleared because the history is recorded just below; done goes back to the first pass's
        // count.
        control->setExitRecord({});
        control->setDone(done);
    }

    if (tally.left > 0) {
        AppLog::appManager().info(QStringLiteral("Bulk uninstall stopped: %1 of %2 apps uninstalled. %3")
                                      .arg(tally.succeeded)
                                      .arg(tally.total)
                                      .arg(FileRun::stoppedDetail(tally.left)));
    }
    HistoryService::shared().recordAll(history);
    outcome.result = AppRemovalOutcomes::afterBulk(tally);
    outcome.left = tally.left;
    return outcome;
}
