/*
 * Turns the plain reports of AppRemoval's stages into UninstallResult values for display: counts,
 * freed bytes, a message, the first path that stayed, and whether the app may be retried with a
 * password. afterUninstall returns nothing when the report calls for the administrator prompt. The
 * caller then runs the retry and hands afterAdminRetry the first attempt's removed count and freed
 * bytes, which it folds into the retry's own. afterBulk condenses a batch's tally into one result,
 * and the ghost functions do the same for leftover groups. Every failure message with kept items
 * or system causes is composed through withReasons.
 */
#include "apps/AppRemovalOutcomes.h"

#include "apps/SaturatingSum.h"
#include "foundation/DisplayLocale.h"
#include "foundation/FileRun.h"
#include "foundation/FormatBytes.h"
#include "platform/PlatformText.h"

namespace {

// Flatpak asks for no password itself: only a refused bundle and the system installation's refusal of the user
// go to the prompt.
bool needsAdminRetry(const RealInstalledApp &app, const AppRemoval::UninstallReport &report)
{
    // appError is present exactly when the bundle was not moved, so the short-circuit keeps every
    // dereference on the unmoved path. A changed item or a refused place is nothing a password can
    // lift.
    if (report.appWasMoved || AppRemovalOutcomes::isChangedSinceScan(*report.appError)
        || AppRemovalOutcomes::isPlaceRefused(*report.appError))
        return false;
    // A bundle or AppImage that stayed always goes to the prompt. A Flatpak app goes only on the
    // system installation's refusal of the user; any other flatpak failure is final.
    return !app.isFlatpak() || report.appError->code == AppRemoval::FlatpakNeedsAdminCode;
}

// What stayed of a ghost removal: files that could not move, and files a stop never reached.
QString failureText(const AppRemoval::AssociatedRemoval &removal)
{
    // Empty when nothing failed and nothing was left. For example, 2 failed and 3 left joins the
    // not-moved text and the stop detail with one space.
    QStringList parts;
    if (!removal.failedPaths.isEmpty())
        parts.append(AppRemovalOutcomes::filesNotMovedText(removal));
    if (removal.left > 0)
        parts.append(FileRun::stoppedDetail(removal.left));
    return parts.join(u' ');
}

// "The app was moved to Trash, but …": what became of an app whose files partly stayed.
QString appFate(const RealInstalledApp &app, bool wasGone)
{
    // Checked first, so a Flatpak app that was already gone reads "already gone", not "uninstalled
    // with Flatpak".
    if (wasGone)
        return QStringLiteral("already gone");
    return app.isFlatpak() ? QStringLiteral("uninstalled with Flatpak") : QStringLiteral("moved to Trash");
}

} // namespace

QString AppRemovalOutcomes::filesNotMovedText(const AppRemoval::AssociatedRemoval &removal)
{
    // The count is the length of failedPaths; filesKept and causes describe those same files.
    return withReasons(QStringLiteral("%1 file(s) couldn't be moved to Trash.").arg(removal.failedPaths.size()),
                       removal.filesKept, removal.causes);
}

QString AppRemovalOutcomes::withReasons(const QString &text, const AppRemoval::KeptItems &kept,
                                        const FailureCauses &causes)
{
    // Each reason is added only when its count is positive. With inUse 2 and ownerUnknown 0, only
    // " Another installed app still uses 2 of them." follows the text, then the system causes for
    // a Trash move.
    QString reasons = text;
    if (kept.inUse > 0)
        reasons += QStringLiteral(" Another installed app still uses %1 of them.").arg(kept.inUse);
    if (kept.ownerUnknown > 0)
        reasons += QStringLiteral(" %1 of them may belong to an app in a place that can't be read (%2).")
                       .arg(kept.ownerUnknown)
                       .arg(kept.unreadablePlaces.join(QStringLiteral("; ")));
    return causes.appendedTo(reasons, FailureCauses::Target::Trash);
}

bool AppRemovalOutcomes::isChangedSinceScan(const FileError &error)
{
    // Domain and code must both match, so an error of the same number from another domain is not
    // taken for this one.
    return error.domain == QLatin1String(AppRemoval::ErrorDomain) && error.code == AppRemoval::ChangedSinceScanCode;
}

bool AppRemovalOutcomes::isPlaceRefused(const FileError &error)
{
    return error.domain == QLatin1String(AppRemoval::ErrorDomain) && error.code == AppRemoval::PlaceRefusedCode;
}

UninstallResult AppRemovalOutcomes::running(const RealInstalledApp &app)
{
    UninstallResult result;
    result.appName = app.name;
    result.error = app.name + QStringLiteral(" is currently running. Quit it first, then try again.");
    // The app's own path is the failed path, and no retryableApp is set: quitting the app, not a
    // password, is what lets it go.
    result.failedPath = app.path;
    return result;
}

UninstallResult AppRemovalOutcomes::refused(const QString &name, const QString &line)
{
    UninstallResult result;
    // No failedPath: there is nothing at a path to point to.
    result.appName = name;
    result.error = line;
    return result;
}

UninstallResult AppRemovalOutcomes::stoppedBeforeRetry(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    UninstallResult result;
    result.appName = app.name;
    result.removedCount = removed;
    result.freedSize = freed;
    // The app is the one item the stop left. retryableApp keeps the retry on offer, and removed
    // and freed are what the first attempt already did.
    result.error = FileRun::stoppedDetail(1);
    result.failedPath = app.path;
    result.retryableApp = app;
    return result;
}

std::optional<UninstallResult> AppRemovalOutcomes::afterUninstall(const RealInstalledApp &app,
                                                                  const AppRemoval::UninstallReport &report)
{
    // An empty result means the caller runs the administrator retry next and reports through
    // afterAdminRetry.
    if (needsAdminRetry(app, report))
        return std::nullopt;
    UninstallResult result;
    result.appName = app.name;
    result.goneCount = report.filesGone;
    if (report.appWasMoved) {
        // With 3 items moved plus the bundle, removedCount is 4. If the bundle was already gone,
        // it is 3, and the bundle counts as gone instead.
        result.removedCount = report.filesRemoved + (report.appWasGone ? 0 : 1);
        result.goneCount += report.appWasGone ? 1 : 0;
        result.freedSize = report.freedSize;
        // Only an app actually uninstalled now counts as a Flatpak removal.
        result.flatpakCount = app.isFlatpak() && !report.appWasGone ? 1 : 0;
        if (report.filesFailedCount == 0) {
            result.success = true;
            return result;
        }
        result.error = withReasons(QStringLiteral("The app was %1, but %2 associated file(s) couldn't be moved.")
                                       .arg(appFate(app, report.appWasGone))
                                       .arg(report.filesFailedCount),
                                   report.filesKept, report.fileCauses);
        // value(0) yields an empty path rather than failing on an empty list.
        result.failedPath = report.failedPaths.value(0);
        return result;
    }
    // From here on the app stayed, and needsAdminRetry has returned false, so appError is set.
    result.failedPath = app.path;
    // The message says where the app was found and why nothing was done there.
    if (isPlaceRefused(*report.appError)) {
        result.error = report.appError->message;
        return result;
    }
    if (isChangedSinceScan(*report.appError)) {
        // Not the bundle that was scanned: nothing to retry with a password; the list is read again.
        result.removedCount = report.filesRemoved;
        result.freedSize = report.freedSize;
        result.error = QStringLiteral("Couldn't remove the app bundle: ") + report.appError->message;
        return result;
    }
    // What remains is a Flatpak failure other than the system installation's refusal of the user.
    result.error = QStringLiteral("Couldn't uninstall the app with Flatpak: ") + report.appError->message;
    return result;
}

std::optional<UninstallResult> AppRemovalOutcomes::afterAdminRetry(const RealInstalledApp &app, qint64 removed,
                                                                   qint64 freed, const AppRemoval::AdminRetry &retry)
{
    UninstallResult result;
    result.appName = app.name;
    // The first attempt's counts are the default, so a failed retry still reports what was already
    // removed.
    result.removedCount = removed;
    result.freedSize = freed;
    if (retry.ok) {
        // For example, 2 leftovers removed before, then the bundle and 3 items now, gives 6.
        result.removedCount = removed + (retry.appWasGone ? 0 : 1) + retry.filesRemoved;
        result.goneCount = retry.filesGone + (retry.appWasGone ? 1 : 0);
        // Sums the byte counts through saturatingAdd.
        result.freedSize = saturatingAdd(freed, retry.freedSize);
        result.flatpakCount = app.isFlatpak() && !retry.appWasGone ? 1 : 0;
        if (!retry.failedPaths.isEmpty()) {
            result.error = withReasons(QStringLiteral("The app was %1, but %2 associated file(s) couldn't be moved.")
                                           .arg(appFate(app, retry.appWasGone))
                                           .arg(retry.failedPaths.size()),
                                       retry.filesKept, retry.fileCauses);
            result.failedPath = retry.failedPaths.first();
            return result;
        }
        result.success = true;
        return result;
    }
    result.failedPath = app.path;
    // The retry's error is optional, so each use checks it first.
    if (retry.error && isPlaceRefused(*retry.error)) {
        result.error = retry.error->message;
        return result;
    }
    // A password lifts a refusal of permission, never a disk mounted read-only nor a limit set on Quillmere.
    const FailureCauses::Cause cause =
        retry.error ? FailureCauses::causeOf(*retry.error, app.path) : FailureCauses::Cause::None;
    // With no error the cause is None, and whether that is retryable is for canRetry to say.
    if (!FailureCauses::isReadOnly(cause) && FailureCauses::canRetry(cause))
        result.retryableApp = app;
    if (retry.error && retry.error->code == AppRemoval::AdminCancelledCode) {
        // A dismissed prompt with nothing removed before yields no result at all.
        if (removed < 1)
            return std::nullopt;
        // The plural suffix follows removed: 1 gives "1 leftover file", 2 gives "2 leftover
        // files".
        result.error = QStringLiteral("Admin auth cancelled. Removed %1 leftover file%2 (%3); the app itself is "
                                      "still in %4.")
                           .arg(removed)
                           .arg(removed == 1 ? QString() : QStringLiteral("s"))
                           .arg(formatBytes(freed))
                           .arg(app.installedIn());
        return result;
    }
    result.error = (app.isFlatpak() ? QStringLiteral("Couldn't uninstall the app with Flatpak: ")
                                    : QStringLiteral("Couldn't remove the app bundle: "))
        + (retry.error ? FailureCauses::reasonOf(*retry.error, FailureCauses::Target::Trash, app.path)
                       : QStringLiteral("Unknown error"));
    return result;
}

UninstallResult AppRemovalOutcomes::afterBulk(const BulkTally &tally)
{
    UninstallResult result;
    result.removedCount = tally.removed;
    result.goneCount = tally.gone;
    result.freedSize = tally.freed;
    result.flatpakCount = tally.flatpaks;
    // The cases are tried in order. A stop comes first, so a stopped batch reports what it left
    // even if every app it reached succeeded.
    if (tally.left > 0) {
        result.appName = QStringLiteral("%1 of %2 apps").arg(tally.succeeded).arg(tally.total);
        result.error = FileRun::stoppedDetail(tally.left);
        result.failedPath = tally.stayed.value(0);
    } else if (tally.succeeded == tally.total && tally.filesFailed == 0) {
        result.appName = QStringLiteral("%1 apps").arg(tally.total);
        result.success = true;
    } else if (tally.succeeded == tally.total) {
        result.appName = QStringLiteral("%1 apps").arg(tally.total);
        result.error = withReasons(QStringLiteral("%1 associated file(s) couldn't be moved.").arg(tally.filesFailed),
                                   tally.filesKept, tally.fileCauses);
        result.failedPath = tally.failedPaths.value(0);
    } else if (tally.partial < 1) {
        result.appName = QStringLiteral("%1 of %2 apps").arg(tally.succeeded).arg(tally.total);
        result.error = tally.appCauses.appendedTo(QStringLiteral("Some apps could not be uninstalled."),
                                                  FailureCauses::Target::Trash);
        if (!tally.refusedPlaces.isEmpty())
            *result.error += u' ' + tally.refusedPlaces.join(u' ');
        result.failedPath = tally.stayed.value(0);
    } else {
        // Some apps stayed while their associated files were cleaned: the message sends the user
        // to the file manager for those apps.
        result.appName =
            QStringLiteral("%1 of %2 apps (%3 partial)").arg(tally.succeeded).arg(tally.total).arg(tally.partial);
        result.error = QStringLiteral("Some apps couldn't be moved to Trash, but their associated files were "
                                      "cleaned. Reveal those apps in %1 to remove them manually \u2014 no ghost "
                                      "files left behind.")
                           .arg(PlatformText::fileManagerName());
        result.failedPath = tally.stayed.value(0);
    }
    return result;
}

std::optional<UninstallResult> AppRemovalOutcomes::afterGhostGroups(qint64 groups,
                                                                    const AppRemoval::AssociatedRemoval &removal)
{
    // Empty when every ticked file moved or was already gone and no stop left any; then there is
    // no failure to report.
    if (removal.failedPaths.isEmpty() && removal.left < 1)
        return std::nullopt;
    UninstallResult result;
    result.appName = QStringLiteral("%1 ghost groups").arg(groups);
    result.removedCount = removal.filesRemoved;
    result.goneCount = removal.filesGone;
    result.freedSize = removal.freedSize;
    result.error = failureText(removal);
    if (!removal.failedPaths.isEmpty())
        result.failedPath = removal.failedPaths.first();
    return result;
}

QString AppRemovalOutcomes::ghostGroupsDoneText(const AppRemoval::AssociatedRemoval &removal)
{
    // One file reads in the singular. Any other count, zero included, uses the plural and is
    // formatted for the display locale.
    QString text = removal.filesRemoved == 1
        ? QStringLiteral("Moved 1 ghost file to the Trash (%1)").arg(formatBytes(removal.freedSize))
        : QStringLiteral("Moved %1 ghost files to the Trash (%2)")
              .arg(DisplayLocale::current().toString(removal.filesRemoved), formatBytes(removal.freedSize));
    // Files already gone are shown as a separate detail after the middle dot, not counted as
    // moved.
    if (removal.filesGone > 0)
        text += QStringLiteral(" \u00b7 ") + FileRun::goneDetail(removal.filesGone);
    return text;
}

UninstallResult AppRemovalOutcomes::afterGhostFiles(const GhostApp &ghost, const AppRemoval::AssociatedRemoval &removal)
{
    UninstallResult result;
    result.appName = ghost.inferredName;
    result.removedCount = removal.filesRemoved;
    result.goneCount = removal.filesGone;
    result.freedSize = removal.freedSize;
    // Success needs both: no file failed and no stop left ticked files behind.
    result.success = removal.failedPaths.isEmpty() && removal.left < 1;
    if (!result.success) {
        result.error = failureText(removal);
        if (!removal.failedPaths.isEmpty())
            result.failedPath = removal.failedPaths.first();
    }
    return result;
}
