#include "apps/AppManagerController.h"

#include "apps/SaturatingSum.h"
#include "foundation/FormatBytes.h"
#include "foundation/HistoryService.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"
#include "platform/MainThread.h"
#include "platform/PlatformText.h"
#include "platform/RunningApplications.h"

#include <QDir>
#include <QTimer>

namespace {

constexpr int AdminCancelledCode = AppService::AdminCancelledCode;

bool isChangedSinceScan(const FileError &error)
{
    return error.domain == QLatin1String(AppService::ErrorDomain) && error.code == AppService::ChangedSinceScanCode;
}

QString filesNotMovedText(qint64 count)
{
    return QStringLiteral("%1 file(s) couldn't be moved to Trash.").arg(count);
}

} // namespace

AppManagerController::AppManagerController(AppService &service, QObject *parent)
    : QObject(parent)
    , m_service(&service)
{
    connect(&service, &AppService::appsChanged, this, &AppManagerController::syncSelection);
    connect(&service, &AppService::ghostsChanged, this, &AppManagerController::syncSelection);
}

void AppManagerController::setSearchText(const QString &text)
{
    if (m_searchText == text)
        return;
    m_searchText = text;
    Q_EMIT changed();
}

void AppManagerController::setSortBy(SortOption option)
{
    if (m_sortBy == option)
        return;
    m_sortBy = option;
    Q_EMIT changed();
}

void AppManagerController::setActiveTab(Tab tab)
{
    if (m_activeTab == tab)
        return;
    m_activeTab = tab;
    Q_EMIT changed();
}

void AppManagerController::pageAppeared()
{
    if (m_service->apps().isEmpty() && !m_service->isLoading())
        m_service->loadInstalledApps();
    if (m_service->openOnGhostsTab()) {
        setActiveTab(Tab::Ghosts);
        m_service->setOpenOnGhostsTab(false);
    }
}

void AppManagerController::selectApp(const QUuid &appId)
{
    m_selectedApp = m_service->app(appId);
    Q_EMIT changed();
}

void AppManagerController::selectGhost(const QUuid &ghostId)
{
    m_selectedGhost = m_service->ghost(ghostId);
    Q_EMIT changed();
}

void AppManagerController::syncSelection()
{
    // The shown records follow the service's copies (ticks written there); one gone from the list stays shown
    // as it was until something else is chosen.
    if (m_selectedApp) {
        if (std::optional<RealInstalledApp> current = m_service->app(m_selectedApp->id))
            m_selectedApp = std::move(current);
    }
    if (m_selectedGhost) {
        if (std::optional<GhostApp> current = m_service->ghost(m_selectedGhost->id))
            m_selectedGhost = std::move(current);
    }
    Q_EMIT changed();
}

void AppManagerController::openUninstallSheet()
{
    if (!m_selectedApp)
        return;
    m_associatedFiles = m_selectedApp->associatedFiles;
    m_sheetAppId = m_selectedApp->id;
    m_showConfirmation = true;
    Q_EMIT changed();
}

void AppManagerController::toggleSheetFile(const QUuid &fileId)
{
    for (AssociatedFile &file : m_associatedFiles) {
        if (file.id == fileId) {
            file.selected = !file.selected;
            Q_EMIT changed();
            return;
        }
    }
}

void AppManagerController::closeUninstallSheet()
{
    m_showConfirmation = false;
    Q_EMIT changed();
}

bool AppManagerController::isAppRunning(const RealInstalledApp &app)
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
        if (bundle.isEmpty())
            continue;
        const QString runningBundle = QDir::cleanPath(bundle);
        if (runningBundle.startsWith(target) || target.startsWith(runningBundle))
            return true;
    }
    return false;
}

QString AppManagerController::sheetNote(const RealInstalledApp &app)
{
    return app.isFlatpak() ? QStringLiteral("The app will be uninstalled with Flatpak and the selected associated files "
                                            "moved to Trash.")
                           : QStringLiteral("The app and selected associated files will be moved to Trash.");
}

QString AppManagerController::bulkFootnote(const QList<RealInstalledApp> &apps)
{
    const bool flatpak = std::any_of(apps.cbegin(), apps.cend(), [](const auto &app) { return app.isFlatpak(); });
    return flatpak ? QStringLiteral("Each app is moved to Trash (a Flatpak app is uninstalled with Flatpak) with its "
                                    "associated cache, preferences, container, and log files.")
                   : QStringLiteral("Each app is moved to Trash with its associated cache, preferences, container, "
                                    "and log files.");
}

QString AppManagerController::uninstallCaption(const RealInstalledApp &app)
{
    return app.isFlatpak() ? QStringLiteral("Uninstalls the app with Flatpak and moves selected associated files to Trash")
                           : QStringLiteral("Moves the app and selected associated files to Trash");
}

void AppManagerController::setBusy(bool busy, bool uninstalling)
{
    m_isBusy = busy;
    m_isUninstalling = uninstalling;
    Q_EMIT changed();
}

void AppManagerController::setResult(const UninstallResult &result, int clearAfterMs)
{
    m_uninstallResult = result;
    Q_EMIT changed();
    // Clears whatever shows by then, as the banner always has.
    QTimer::singleShot(clearAfterMs, this, &AppManagerController::clearUninstallResult);
}

void AppManagerController::reportFailure(const QString &name, const QString &error)
{
    UninstallResult result;
    result.appName = name;
    result.success = false;
    result.error = error;
    setResult(result, FailureClearMs);
}

void AppManagerController::clearUninstallResult()
{
    if (!m_uninstallResult)
        return;
    m_uninstallResult.reset();
    Q_EMIT changed();
}

void AppManagerController::revealFailedPath() const
{
    if (m_uninstallResult && m_uninstallResult->offersReveal())
        FileViewer::instance().revealAndSelect({*m_uninstallResult->failedPath});
}

void AppManagerController::uninstall()
{
    if (!m_selectedApp || m_isBusy)
        return;
    const RealInstalledApp app = *m_selectedApp;
    // A Flatpak app's sandbox is found by looking into other processes: that check runs on the worker.
    if (!app.isFlatpak() && isAppRunning(app)) {
        refuseRunning(app);
        return;
    }
    setBusy(true, true);
    // The sheet's ticks, when the sheet was opened for this app; never another app's files.
    const QList<AssociatedFile> files = m_sheetAppId == app.id ? m_associatedFiles : app.associatedFiles;
    const QPointer<AppService> service = MainThread::guard(m_service.data());
    const QPointer<AppManagerController> self = MainThread::guard(this);
    // The app as it is being removed, with the sheet's ticks: what a retry with a password removes too.
    RealInstalledApp chosen = app;
    chosen.associatedFiles = files;
    JobPools::blocking().start([app = chosen, files, service, self] {
        if (app.isFlatpak() && isAppRunning(app)) {
            MainThread::post(service, [app, self](AppService *) {
                if (AppManagerController *controller = self.data())
                    controller->refuseRunning(app);
            });
            return;
        }
        const AppService::UninstallReport report = AppService::uninstall(app, files);
        MainThread::post(service, [app, report, self](AppService *alive) {
            if (report.appWasMoved) {
                alive->removeApps({app.id});
                alive->loadInstalledApps();
            } else if (isChangedSinceScan(*report.appError)) {
                alive->loadInstalledApps();
            }
            if (AppManagerController *controller = self.data())
                controller->finishUninstall(app, report);
        });
    });
}

void AppManagerController::refuseRunning(const RealInstalledApp &app)
{
    m_showConfirmation = false;
    setBusy(false, false);
    UninstallResult result;
    result.appName = app.name;
    result.error = app.name + QStringLiteral(" is currently running. Quit it first, then try again.");
    result.failedPath = app.path;
    setResult(result, FailureClearMs);
}

void AppManagerController::finishUninstall(const RealInstalledApp &app, const AppService::UninstallReport &report)
{
    m_showConfirmation = false;
    setBusy(false, false);
    if (report.appWasMoved) {
        m_selectedApp.reset();
        UninstallResult result;
        result.appName = app.name;
        result.removedCount = report.filesRemoved + 1;
        result.freedSize = report.freedSize;
        result.flatpakCount = app.isFlatpak() ? 1 : 0;
        if (report.filesFailedCount == 0) {
            result.success = true;
            setResult(result, SuccessClearMs);
            return;
        }
        result.error = QStringLiteral("The app was %1, but %2 associated file(s) couldn't be moved.")
                           .arg(app.isFlatpak() ? QStringLiteral("uninstalled with Flatpak")
                                                : QStringLiteral("moved to Trash"))
                           .arg(report.filesFailedCount);
        result.failedPath = report.failedPaths.value(0);
        setResult(result, FailureClearMs);
        return;
    }
    if (app.isFlatpak() && !isChangedSinceScan(*report.appError)) {
        UninstallResult result;
        result.appName = app.name;
        result.error = QStringLiteral("Couldn't uninstall the app with Flatpak: ") + report.appError->message;
        result.failedPath = app.path;
        // Flatpak cannot ask for a password itself here; the system installation's refusal can be retried with one.
        if (report.appError->code == AppService::FlatpakNeedsAdminCode)
            result.retryableApp = app;
        setResult(result, FailureClearMs);
        return;
    }
    if (isChangedSinceScan(*report.appError)) {
        // Not the bundle that was scanned: nothing to retry with a password; the list is read again.
        UninstallResult result;
        result.appName = app.name;
        result.removedCount = report.filesRemoved;
        result.freedSize = report.freedSize;
        result.error = QStringLiteral("Couldn't remove the app bundle: ") + report.appError->message;
        result.failedPath = app.path;
        setResult(result, FailureClearMs);
        return;
    }
    retryWithAdminPrivileges(app, report.filesRemoved, report.freedSize);
}

void AppManagerController::retryWithAdminPrivileges(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    if (m_isBusy)
        return;
    clearUninstallResult();
    setBusy(true, false);
    const QPointer<AppService> service = MainThread::guard(m_service.data());
    const QPointer<AppManagerController> self = MainThread::guard(this);
    JobPools::blocking().start([app, removed, freed, service, self] {
        const AppService::AdminRetry retry = AppService::retryBundleAsAdmin(app);
        MainThread::post(service, [app, removed, freed, retry, self](AppService *alive) {
            if (retry.ok) {
                alive->removeApps({app.id});
                alive->loadInstalledApps();
            }
            if (AppManagerController *controller = self.data())
                controller->finishAdminRetry(app, removed, freed, retry);
        });
    });
}

void AppManagerController::finishAdminRetry(const RealInstalledApp &app, qint64 removed, qint64 freed,
                                            const AppService::AdminRetry &retry)
{
    setBusy(false, false);
    UninstallResult result;
    result.appName = app.name;
    result.removedCount = removed;
    result.freedSize = freed;
    if (retry.ok) {
        m_selectedApp.reset();
        result.removedCount = removed + 1 + retry.filesRemoved;
        result.freedSize = saturatingAdd(freed, retry.freedSize);
        result.flatpakCount = app.isFlatpak() ? 1 : 0;
        if (!retry.failedPaths.isEmpty()) {
            result.error = QStringLiteral("The app was uninstalled with Flatpak, but %1 associated file(s) couldn't be "
                                          "moved.")
                               .arg(retry.failedPaths.size());
            result.failedPath = retry.failedPaths.first();
            setResult(result, FailureClearMs);
            return;
        }
        result.success = true;
        setResult(result, SuccessClearMs);
        return;
    }
    result.failedPath = app.path;
    result.retryableApp = app;
    if (retry.error && retry.error->code == AdminCancelledCode) {
        if (removed < 1) {
            Q_EMIT changed();
            return;
        }
        result.error = QStringLiteral("Admin auth cancelled. Removed %1 leftover file%2 (%3); the app itself is "
                                      "still in %4.")
                           .arg(removed)
                           .arg(removed == 1 ? QString() : QStringLiteral("s"))
                           .arg(formatBytes(freed))
                           .arg(app.installedIn());
    } else {
        result.error = (app.isFlatpak() ? QStringLiteral("Couldn't uninstall the app with Flatpak: ")
                                        : QStringLiteral("Couldn't remove the app bundle: "))
            + (retry.error ? retry.error->message : QStringLiteral("Unknown error"));
    }
    setResult(result, FailureClearMs);
}

void AppManagerController::retryFromResult()
{
    if (!m_uninstallResult || !m_uninstallResult->offersRetry())
        return;
    retryWithAdminPrivileges(*m_uninstallResult->retryableApp, 0, 0);
}

void AppManagerController::removeSelectedGhostFiles(const QUuid &ghostId)
{
    if (m_isBusy)
        return;
    std::optional<GhostApp> ghost = m_service->ghost(ghostId);
    if (!ghost)
        return;
    // Only the ghost's own ticks matter here, whatever its group check says.
    ghost->selected = true;
    if (std::none_of(ghost->files.cbegin(), ghost->files.cend(), [](const AssociatedFile &file) { return file.selected; }))
        return;
    setBusy(true, false);
    const QPointer<AppService> service = MainThread::guard(m_service.data());
    const QPointer<AppManagerController> self = MainThread::guard(this);
    const GhostApp chosen = *ghost;
    JobPools::blocking().start([chosen, service, self] {
        const AppService::AssociatedRemoval removal = AppService::removeAssociatedFiles({chosen});
        MainThread::post(service, [chosen, removal, self](AppService *alive) {
            alive->removeGhostFiles(removal.goneFileIds);
            alive->scanGhosts();
            AppManagerController *controller = self.data();
            if (!controller)
                return;
            controller->setBusy(false, false);
            controller->m_selectedGhost.reset();
            UninstallResult result;
            result.appName = chosen.inferredName;
            result.removedCount = removal.filesRemoved;
            result.freedSize = removal.freedSize;
            result.success = removal.failedPaths.isEmpty();
            if (!result.success) {
                result.error = filesNotMovedText(removal.failedPaths.size());
                result.failedPath = removal.failedPaths.first();
            }
            controller->setResult(result, result.success ? SuccessClearMs : FailureClearMs);
        });
    });
}

void AppManagerController::requestBulkUninstall()
{
    m_bulkUninstall = true;
    Q_EMIT changed();
}

void AppManagerController::dismissBulkUninstall()
{
    m_bulkUninstall = false;
    Q_EMIT changed();
}

QString AppManagerController::bulkUninstallTitle() const
{
    qint64 count = 0;
    for (const RealInstalledApp &app : m_service->apps())
        count += app.selected ? 1 : 0;
    return QStringLiteral("Uninstall %1 Apps?").arg(count);
}

QString AppManagerController::bulkUninstallMessage() const
{
    qint64 count = 0;
    qint64 flatpaks = 0;
    qint64 estimate = 0;
    for (const RealInstalledApp &app : m_service->apps()) {
        if (!app.selected)
            continue;
        ++count;
        flatpaks += app.isFlatpak() ? 1 : 0;
        estimate = saturatingAdd(estimate, app.totalSize());
    }
    // Flatpak apps are uninstalled, not moved: the Trash cannot give them back.
    if (flatpaks == count && count > 0)
        return QStringLiteral("This will uninstall %1 apps with Flatpak and move their associated files to Trash, "
                              "freeing approximately %2.")
            .arg(count)
            .arg(formatBytes(estimate));
    if (flatpaks > 0)
        return QStringLiteral("This will uninstall %1 Flatpak apps with Flatpak and move %2 other apps and all "
                              "associated files to Trash, freeing approximately %3.")
            .arg(flatpaks)
            .arg(count - flatpaks)
            .arg(formatBytes(estimate));
    return QStringLiteral("This will move %1 apps and their associated files to Trash, freeing approximately %2.")
        .arg(count)
        .arg(formatBytes(estimate));
}

void AppManagerController::uninstallSelectedApps()
{
    m_bulkUninstall = false;
    if (m_isBusy) {
        Q_EMIT changed();
        return;
    }
    QList<RealInstalledApp> checked;
    for (const RealInstalledApp &app : m_service->apps()) {
        if (app.selected)
            checked.append(app);
    }
    setBusy(true, true);
    const QPointer<AppService> service = MainThread::guard(m_service.data());
    const QPointer<AppManagerController> self = MainThread::guard(this);
    JobPools::blocking().start([checked, service, self] {
        struct Retry {
            RealInstalledApp app;
            qint64 filesRemoved;
        };
        const qint64 total = checked.size();
        qint64 succeeded = 0;
        qint64 partial = 0;
        qint64 removed = 0;
        qint64 freed = 0;
        qint64 filesFailed = 0;
        qint64 flatpaks = 0;
        QStringList failedPaths;
        QSet<QUuid> uninstalled;
        QStringList stayed;
        QList<Retry> retries;
        QList<HistoryEntry> history;
        for (const RealInstalledApp &app : checked) {
            const AppService::UninstallReport report = AppService::uninstall(app, app.associatedFiles, &history);
            freed = saturatingAdd(freed, report.freedSize);
            removed += report.filesRemoved + (report.appWasMoved ? 1 : 0);
            filesFailed += report.filesFailedCount;
            failedPaths.append(report.failedPaths);
            if (report.appWasMoved) {
                // The bundle is in the Trash: the app is gone, whatever happened to its files.
                ++succeeded;
                flatpaks += app.isFlatpak() ? 1 : 0;
                uninstalled.insert(app.id);
                continue;
            }
            // A Flatpak app goes to the password prompt only when its system installation refused the user.
            if (app.isFlatpak() && report.appError->code != AppService::FlatpakNeedsAdminCode) {
                stayed.append(app.path);
                continue;
            }
            if (report.filesRemoved > 0)
                ++partial;
            retries.append({app, report.filesRemoved});
        }
        for (qsizetype i = 0; i < retries.size(); ++i) {
            const Retry &entry = retries.at(i);
            const AppService::AdminRetry retry = AppService::retryBundleAsAdmin(entry.app, &history);
            if (retry.ok) {
                freed = saturatingAdd(freed, retry.freedSize);
                removed += 1 + retry.filesRemoved;
                filesFailed += retry.failedPaths.size();
                failedPaths.append(retry.failedPaths);
                flatpaks += entry.app.isFlatpak() ? 1 : 0;
                if (entry.filesRemoved > 0)
                    partial = std::max<qint64>(0, partial - 1);
                ++succeeded;
                uninstalled.insert(entry.app.id);
                continue;
            }
            stayed.append(entry.app.path);
            if (retry.error && retry.error->code == AdminCancelledCode) {
                for (qsizetype j = i + 1; j < retries.size(); ++j)
                    stayed.append(retries.at(j).app.path);
                break;
            }
        }

        HistoryService::shared().recordAll(history);

        UninstallResult result;
        result.removedCount = removed;
        result.freedSize = freed;
        result.flatpakCount = flatpaks;
        if (succeeded == total && filesFailed == 0) {
            result.appName = QStringLiteral("%1 apps").arg(total);
            result.success = true;
        } else if (succeeded == total) {
            result.appName = QStringLiteral("%1 apps").arg(total);
            result.error = QStringLiteral("%1 associated file(s) couldn't be moved.").arg(filesFailed);
            result.failedPath = failedPaths.value(0);
        } else if (partial < 1) {
            result.appName = QStringLiteral("%1 of %2 apps").arg(succeeded).arg(total);
            result.error = QStringLiteral("Some apps could not be uninstalled.");
            result.failedPath = stayed.value(0);
        } else {
            result.appName = QStringLiteral("%1 of %2 apps (%3 partial)").arg(succeeded).arg(total).arg(partial);
            result.error = QStringLiteral("Some apps couldn't be moved to Trash, but their associated files were "
                                          "cleaned. Reveal those apps in %1 to remove them manually \u2014 no ghost "
                                          "files left behind.")
                               .arg(PlatformText::fileManagerName());
            result.failedPath = stayed.value(0);
        }
        MainThread::post(service, [uninstalled, result, self](AppService *alive) {
            alive->removeApps(uninstalled);
            AppManagerController *controller = self.data();
            if (!controller)
                return;
            controller->m_selectedApp.reset();
            controller->setBusy(false, false);
            controller->setResult(result, result.success ? SuccessClearMs : FailureClearMs);
        });
    });
}

void AppManagerController::requestGhostRemoval(qint64 count, qint64 size)
{
    m_pendingGhostRemove = {count, size};
    m_confirmGhostRemove = true;
    Q_EMIT changed();
}

void AppManagerController::dismissGhostRemoval()
{
    m_confirmGhostRemove = false;
    Q_EMIT changed();
}

QString AppManagerController::ghostRemovalTitle() const
{
    return QStringLiteral("Move %1 ghost group%2 to Trash?")
        .arg(m_pendingGhostRemove.count)
        .arg(m_pendingGhostRemove.count == 1 ? QString() : QStringLiteral("s"));
}

QString AppManagerController::ghostRemovalMessage() const
{
    qint64 tagged = 0;
    for (const GhostApp &ghost : m_service->ghosts())
        tagged += ghost.selected && ghost.looksInstalled ? 1 : 0;
    QString message = QStringLiteral("This will free roughly %1. Items go to Trash with Put Back, so anything you "
                                     "remove by mistake can be restored.")
                          .arg(formatBytes(m_pendingGhostRemove.size));
    if (tagged > 0) {
        message += QStringLiteral("\n\n\u26a0\ufe0f %1 of these are tagged \"LOOKS INSTALLED\" and may belong to apps "
                                  "you still use. Cancel and review them first if you're unsure.")
                       .arg(tagged);
    }
    return message;
}

void AppManagerController::removeSelectedGhosts()
{
    m_confirmGhostRemove = false;
    if (m_isBusy) {
        Q_EMIT changed();
        return;
    }
    QList<GhostApp> checked;
    for (const GhostApp &ghost : m_service->ghosts()) {
        if (ghost.selected)
            checked.append(ghost);
    }
    setBusy(true, true);
    const QPointer<AppService> service = MainThread::guard(m_service.data());
    const QPointer<AppManagerController> self = MainThread::guard(this);
    JobPools::blocking().start([checked, service, self] {
        const AppService::AssociatedRemoval removal = AppService::removeAssociatedFiles(checked);
        MainThread::post(service, [checked, removal, self](AppService *alive) {
            alive->removeGhostFiles(removal.goneFileIds);
            AppManagerController *controller = self.data();
            if (!controller)
                return;
            controller->m_selectedGhost.reset();
            controller->setBusy(false, false);
            if (removal.failedPaths.isEmpty())
                return;
            UninstallResult result;
            result.appName = QStringLiteral("%1 ghost groups").arg(checked.size());
            result.removedCount = removal.filesRemoved;
            result.freedSize = removal.freedSize;
            result.error = filesNotMovedText(removal.failedPaths.size());
            result.failedPath = removal.failedPaths.first();
            controller->setResult(result, FailureClearMs);
        });
    });
}

#include "moc_AppManagerController.cpp"
