#include "apps/AppRemovalOutcomes.h"

#include "apps/SaturatingSum.h"
#include "foundation/FileRun.h"
#include "foundation/FormatBytes.h"
#include "platform/PlatformText.h"


namespace {

// Flatpak asks for no password itself: only a refused bundle and the system installation's refusal of the user
// go to the prompt.
bool needsAdminRetry(const RealInstalledApp &app, const AppRemoval::UninstallReport &report)
{
    if (report.appWasMoved || AppRemovalOutcomes::isChangedSinceScan(*report.appError))
        return false;
    return !app.isFlatpak() || report.appError->code == AppRemoval::FlatpakNeedsAdminCode;
}

// What stayed of a ghost removal: files that could not move, and files a stop never reached.
QString failureText(const AppRemoval::AssociatedRemoval &removal)
{
    QStringList parts;
    if (!removal.failedPaths.isEmpty())
        parts.append(AppRemovalOutcomes::withInUse(AppRemovalOutcomes::filesNotMovedText(removal.failedPaths.size()),
                                                   removal.filesInUse));
    if (removal.left > 0)
        parts.append(FileRun::stoppedDetail(removal.left));
    return parts.join(u' ');
}

} // namespace

QString AppRemovalOutcomes::filesNotMovedText(qint64 count)
{
    return QStringLiteral("%1 file(s) couldn't be moved to Trash.").arg(count);
}

QString AppRemovalOutcomes::withInUse(const QString &text, qint64 inUse)
{
    if (inUse < 1)
        return text;
    return text + QStringLiteral(" Another installed app still uses %1 of them.").arg(inUse);
}

bool AppRemovalOutcomes::isChangedSinceScan(const FileError &error)
{
    return error.domain == QLatin1String(AppRemoval::ErrorDomain) && error.code == AppRemoval::ChangedSinceScanCode;
}

UninstallResult AppRemovalOutcomes::running(const RealInstalledApp &app)
{
    UninstallResult result;
    result.appName = app.name;
    result.error = app.name + QStringLiteral(" is currently running. Quit it first, then try again.");
    result.failedPath = app.path;
    return result;
}

UninstallResult AppRemovalOutcomes::refused(const QString &name, const QString &line)
{
    UninstallResult result;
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
    result.error = FileRun::stoppedDetail(1);
    result.failedPath = app.path;
    result.retryableApp = app;
    return result;
}

std::optional<UninstallResult> AppRemovalOutcomes::afterUninstall(const RealInstalledApp &app,
                                                                  const AppRemoval::UninstallReport &report)
{
    if (needsAdminRetry(app, report))
        return std::nullopt;
    UninstallResult result;
    result.appName = app.name;
    if (report.appWasMoved) {
        result.removedCount = report.filesRemoved + 1;
        result.freedSize = report.freedSize;
        result.flatpakCount = app.isFlatpak() ? 1 : 0;
        if (report.filesFailedCount == 0) {
            result.success = true;
            return result;
        }
        result.error = withInUse(QStringLiteral("The app was %1, but %2 associated file(s) couldn't be moved.")
                                     .arg(app.isFlatpak() ? QStringLiteral("uninstalled with Flatpak")
                                                          : QStringLiteral("moved to Trash"))
                                     .arg(report.filesFailedCount),
                                 report.filesInUse);
        result.failedPath = report.failedPaths.value(0);
        return result;
    }
    result.failedPath = app.path;
    if (isChangedSinceScan(*report.appError)) {
        // Not the bundle that was scanned: nothing to retry with a password; the list is read again.
        result.removedCount = report.filesRemoved;
        result.freedSize = report.freedSize;
        result.error = QStringLiteral("Couldn't remove the app bundle: ") + report.appError->message;
        return result;
    }
    result.error = QStringLiteral("Couldn't uninstall the app with Flatpak: ") + report.appError->message;
    return result;
}

std::optional<UninstallResult> AppRemovalOutcomes::afterAdminRetry(const RealInstalledApp &app, qint64 removed,
                                                                   qint64 freed, const AppRemoval::AdminRetry &retry)
{
    UninstallResult result;
    result.appName = app.name;
    result.removedCount = removed;
    result.freedSize = freed;
    if (retry.ok) {
        result.removedCount = removed + 1 + retry.filesRemoved;
        result.freedSize = saturatingAdd(freed, retry.freedSize);
        result.flatpakCount = app.isFlatpak() ? 1 : 0;
        if (!retry.failedPaths.isEmpty()) {
            result.error = withInUse(QStringLiteral("The app was uninstalled with Flatpak, but %1 associated file(s) "
                                                    "couldn't be moved.")
                                         .arg(retry.failedPaths.size()),
                                     retry.filesInUse);
            result.failedPath = retry.failedPaths.first();
            return result;
        }
        result.success = true;
        return result;
    }
    result.failedPath = app.path;
    result.retryableApp = app;
    if (retry.error && retry.error->code == AppRemoval::AdminCancelledCode) {
        if (removed < 1)
            return std::nullopt;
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
        + (retry.error ? retry.error->message : QStringLiteral("Unknown error"));
    return result;
}

UninstallResult AppRemovalOutcomes::afterBulk(const BulkTally &tally)
{
    UninstallResult result;
    result.removedCount = tally.removed;
    result.freedSize = tally.freed;
    result.flatpakCount = tally.flatpaks;
    if (tally.left > 0) {
        result.appName = QStringLiteral("%1 of %2 apps").arg(tally.succeeded).arg(tally.total);
        result.error = FileRun::stoppedDetail(tally.left);
        result.failedPath = tally.stayed.value(0);
    } else if (tally.succeeded == tally.total && tally.filesFailed == 0) {
        result.appName = QStringLiteral("%1 apps").arg(tally.total);
        result.success = true;
    } else if (tally.succeeded == tally.total) {
        result.appName = QStringLiteral("%1 apps").arg(tally.total);
        result.error = withInUse(QStringLiteral("%1 associated file(s) couldn't be moved.").arg(tally.filesFailed),
                                 tally.filesInUse);
        result.failedPath = tally.failedPaths.value(0);
    } else if (tally.partial < 1) {
        result.appName = QStringLiteral("%1 of %2 apps").arg(tally.succeeded).arg(tally.total);
        result.error = QStringLiteral("Some apps could not be uninstalled.");
        result.failedPath = tally.stayed.value(0);
    } else {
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
    if (removal.failedPaths.isEmpty() && removal.left < 1)
        return std::nullopt;
    UninstallResult result;
    result.appName = QStringLiteral("%1 ghost groups").arg(groups);
    result.removedCount = removal.filesRemoved;
    result.freedSize = removal.freedSize;
    result.error = failureText(removal);
    if (!removal.failedPaths.isEmpty())
        result.failedPath = removal.failedPaths.first();
    return result;
}

UninstallResult AppRemovalOutcomes::afterGhostFiles(const GhostApp &ghost, const AppRemoval::AssociatedRemoval &removal)
{
    UninstallResult result;
    result.appName = ghost.inferredName;
    result.removedCount = removal.filesRemoved;
    result.freedSize = removal.freedSize;
    result.success = removal.failedPaths.isEmpty() && removal.left < 1;
    if (!result.success) {
        result.error = failureText(removal);
        if (!removal.failedPaths.isEmpty())
            result.failedPath = removal.failedPaths.first();
    }
    return result;
}
