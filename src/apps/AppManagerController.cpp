/*
 * Holds the App Manager page's state on top of AppService: the search text, sort, active tab, the
 * shown app and ghost, the sheet's file ticks, and the pending bulk and ghost confirmations. The
 * setters emit changed only on a real change. Confirmation state emits confirmationsChanged, which
 * AppManagerConfirmations answers with dialogs. Actions are passed to the service's start methods,
 * and the service's signals come back: list changes refresh the shown records, and removalEnded
 * clears the selection the finished removal concerned. Static helpers build the sheet, footnote
 * and unreadable-place texts.
 */
#include "apps/AppManagerController.h"

#include "apps/SaturatingSum.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/TildePath.h"
#include "platform/FileViewer.h"

#include <algorithm>

namespace {

// "LEAD: ~/Applications can't be read (its disk isn't mounted).", two places named, more counted.
QString unreadableLine(const QString &lead, const QList<AppCatalog::UnreadablePlace> &places, const QString &home)
{
    // An empty list gives an empty string, so callers can show no line at all.
    if (places.isEmpty())
        return {};
    const auto named = [&](const AppCatalog::UnreadablePlace &place) {
        return QStringLiteral("%1 (%2)").arg(TildePath::collapse(place.path, home), place.cause());
    };
    if (places.size() == 1)
        return QStringLiteral("%1: %2 can't be read (%3).")
            .arg(lead, TildePath::collapse(places.first().path, home), places.first().cause());
    // Three or more places name only the first and count the rest. For example, 4 places give
    // "LEAD: ~/a (cause) and 3 other places can't be read."
    const QString others =
        places.size() == 2 ? named(places.at(1)) : QStringLiteral("%1 other places").arg(places.size() - 1);
    return QStringLiteral("%1: %2 and %3 can't be read.").arg(lead, named(places.first()), others);
}

} // namespace

AppManagerController::AppManagerController(AppService &service, QObject *parent)
    : QObject(parent)
    , m_service(&service)
{
    // A change to either list re-reads the shown records through syncSelection, which emits
    // changed even when nothing was selected.
    connect(&service, &AppService::appsChanged, this, &AppManagerController::syncSelection);
    connect(&service, &AppService::ghostsChanged, this, &AppManagerController::syncSelection);
    connect(&service, &AppService::removalChanged, this, &AppManagerController::changed);
    connect(&service, &AppService::removalResultChanged, this, &AppManagerController::changed);
    connect(&service, &AppService::removalEnded, this, &AppManagerController::removalEnded);
}

// Only the single and bulk uninstalls count; an admin retry and the ghost removals do not.
bool AppManagerController::isUninstalling() const
{
    const AppService::Removal removal = m_service->removal();
    return removal == AppService::Removal::Uninstall || removal == AppService::Removal::BulkUninstall;
}

// A single uninstall always closes the sheet but clears the shown app only when it was removed. An
// admin retry also clears only on success. A bulk uninstall clears the shown app whatever the
// outcome, and both ghost removals clear the shown ghost.
void AppManagerController::removalEnded(AppService::Removal removal, bool removed)
{
    switch (removal) {
    case AppService::Removal::Uninstall:
        m_showConfirmation = false;
        if (removed)
            m_selectedApp.reset();
        break;
    case AppService::Removal::AdminRetry:
        if (removed)
            m_selectedApp.reset();
        break;
    case AppService::Removal::BulkUninstall:
        m_selectedApp.reset();
        break;
    case AppService::Removal::GhostGroups:
    case AppService::Removal::GhostFiles:
        m_selectedGhost.reset();
        break;
    case AppService::Removal::None:
        break;
    }
    Q_EMIT changed();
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

// Loads only when the list is empty and no load runs, so showing the page again does not rescan.
// The open-on-ghosts request is consumed: it switches the tab once, then is reset in the service.
void AppManagerController::pageAppeared()
{
    if (m_service->apps().isEmpty() && !m_service->isLoading())
        m_service->loadInstalledApps();
    if (m_service->openOnGhostsTab()) {
        setActiveTab(Tab::Ghosts);
        m_service->setOpenOnGhostsTab(false);
    }
    // A page built afresh during a ghost removal shows the list it works on.
    const AppService::Removal removal = m_service->removal();
    if (removal == AppService::Removal::GhostGroups || removal == AppService::Removal::GhostFiles)
        setActiveTab(Tab::Ghosts);
}

// Takes the service's current copy. An id the service does not know leaves the selection empty.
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

// Copies the app's associated files, so ticking in the sheet changes only this copy. The recorded
// id lets uninstall tell whether these ticks belong to the app being removed.
void AppManagerController::openUninstallSheet()
{
    if (!m_selectedApp)
        return;
    m_associatedFiles = m_selectedApp->associatedFiles;
    m_sheetAppId = m_selectedApp->id;
    m_showConfirmation = true;
    Q_EMIT confirmationsChanged();
}

// An unknown id changes nothing and emits nothing.
void AppManagerController::toggleSheetFile(const QUuid &fileId)
{
    for (AssociatedFile &file : m_associatedFiles) {
        if (file.id == fileId) {
            file.selected = !file.selected;
            Q_EMIT confirmationsChanged();
            return;
        }
    }
}

void AppManagerController::closeUninstallSheet()
{
    m_showConfirmation = false;
    Q_EMIT confirmationsChanged();
}

QString AppManagerController::sheetNote(const RealInstalledApp &app)
{
    return app.isFlatpak()
        ? QStringLiteral("The app will be uninstalled with Flatpak and the selected associated files "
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
    return app.isFlatpak()
        ? QStringLiteral("Uninstalls the app with Flatpak and moves selected associated files to Trash")
        : QStringLiteral("Moves the app and selected associated files to Trash");
}

QString AppManagerController::installationText(const RealInstalledApp &app)
{
    return QStringLiteral("Flatpak installation \u201c%1\u201d").arg(DisplayName::of(app.installationName));
}

QString AppManagerController::ghostsUnreadableLine(const QList<AppCatalog::UnreadablePlace> &places,
                                                   const QString &home)
{
    return unreadableLine(QStringLiteral("Nothing is ticked"), places, home);
}

QString AppManagerController::appDataUnreadableLine(const QList<AppCatalog::UnreadablePlace> &places,
                                                    const QString &home)
{
    return unreadableLine(QStringLiteral("Its data isn't ticked"), places, home);
}

QString AppManagerController::ghostsUncheckedLine(const QList<AppCatalog::UnreadablePlace> &places, const QString &home)
{
    return unreadableLine(QStringLiteral("Not every place could be checked"), places, home);
}

QString AppManagerController::appsUnlistedLine(const QList<AppCatalog::UnreadablePlace> &places, const QString &home)
{
    return unreadableLine(QStringLiteral("Some apps may not be listed"), places, home);
}

// The first line is a general caution, followed by one "path: cause" line per place, with the home
// shown as ~.
QString AppManagerController::unreadableHelp(const QList<AppCatalog::UnreadablePlace> &places, const QString &home)
{
    if (places.isEmpty())
        return {};
    QStringList lines{QStringLiteral("An app may be installed in a place that can't be read now, and these files may "
                                     "be its data. Tick only what you know can go.")};
    for (const AppCatalog::UnreadablePlace &place : places)
        lines.append(QStringLiteral("%1: %2").arg(TildePath::collapse(place.path, home), place.cause()));
    return lines.join(u'\n');
}

// Builds a failed result and hands it to the service, which shows it in the same way as a
// removal's result.
void AppManagerController::reportFailure(const QString &name, const QString &error)
{
    UninstallResult result;
    result.appName = name;
    result.success = false;
    result.error = error;
    m_service->showResult(result);
}

void AppManagerController::resultShown()
{
    // Acknowledges the result that carries the service's current serial.
    m_service->resultShown(m_service->removalResultSerial());
}

void AppManagerController::clearUninstallResult()
{
    m_service->clearResult();
}

void AppManagerController::revealFailedPath() const
{
    const std::optional<UninstallResult> result = uninstallResult();
    // Reveals only when the result offers it; only then is failedPath dereferenced.
    if (result && result->offersReveal())
        FileViewer::instance().revealAndSelect({*result->failedPath});
}

void AppManagerController::uninstall()
{
    if (!m_selectedApp)
        return;
    const RealInstalledApp app = *m_selectedApp;
    // The sheet's ticks, when the sheet was opened for this app; never another app's files.
    m_service->startUninstall(app, m_sheetAppId == app.id ? m_associatedFiles : app.associatedFiles);
}

void AppManagerController::retryWithAdminPrivileges(const RealInstalledApp &app, qint64 removed, qint64 freed)
{
    m_service->startAdminRetry(app, removed, freed);
}

void AppManagerController::retryFromResult()
{
    const std::optional<UninstallResult> result = uninstallResult();
    if (!result || !result->offersRetry())
        return;
    // A retry started from the result passes zero for both the removed count and the freed bytes.
    retryWithAdminPrivileges(*result->retryableApp, 0, 0);
}

void AppManagerController::removeSelectedGhostFiles(const QUuid &ghostId)
{
    m_service->startGhostFileRemoval(ghostId);
}

void AppManagerController::requestBulkUninstall()
{
    // Nothing to confirm while a removal runs: its start would be refused.
    if (isBusy())
        return;
    m_bulkUninstall = true;
    Q_EMIT confirmationsChanged();
}

void AppManagerController::dismissBulkUninstall()
{
    m_bulkUninstall = false;
    Q_EMIT confirmationsChanged();
}

// Counts the apps ticked in the service's list at call time, so the title follows ticks made after
// the request.
QString AppManagerController::bulkUninstallTitle() const
{
    qint64 count = 0;
    for (const RealInstalledApp &app : m_service->apps())
        count += app.selected ? 1 : 0;
    return QStringLiteral("Uninstall %1 Apps?").arg(count);
}

// For example, with 3 ticked apps of which 1 is a Flatpak app, the second message says it will
// uninstall 1 Flatpak app and move 2 others. saturatingAdd keeps the summed sizes within qint64.
// With nothing ticked, count is 0, so the first test fails and the last message is used.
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

// Clears the request before starting, so a refresh after this does not raise the alert again; it
// emits changed rather than confirmationsChanged.
void AppManagerController::uninstallSelectedApps()
{
    m_bulkUninstall = false;
    m_service->startBulkUninstall();
    Q_EMIT changed();
}

// The count and size are stored as given and used only for the title and the freed-space figure.
// The warnings in the message are counted afresh from the service's removable ghosts.
void AppManagerController::requestGhostRemoval(qint64 count, qint64 size)
{
    if (isBusy())
        return;
    m_pendingGhostRemove = {count, size};
    m_confirmGhostRemove = true;
    Q_EMIT confirmationsChanged();
}

void AppManagerController::dismissGhostRemoval()
{
    m_confirmGhostRemove = false;
    Q_EMIT confirmationsChanged();
}

QString AppManagerController::ghostRemovalTitle() const
{
    // A count of 1 gives "group"; any other count, 0 included, gives "groups".
    return QStringLiteral("Move %1 ghost group%2 to Trash?")
        .arg(m_pendingGhostRemove.count)
        .arg(m_pendingGhostRemove.count == 1 ? QString() : QStringLiteral("s"));
}

QString AppManagerController::ghostRemovalMessage() const
{
    qint64 tagged = 0;
    qint64 unknown = 0;
    // A ghost counts as unknown only when it is not also tagged as looking installed, so no ghost
    // is counted in both warnings.
    for (const GhostApp &ghost : m_service->removableGhosts()) {
        tagged += ghost.looksInstalled ? 1 : 0;
        unknown += !ghost.looksInstalled && ghost.ownerUnknown ? 1 : 0;
    }
    QString message = QStringLiteral("This will free roughly %1. Items go to Trash with Put Back, so anything you "
                                     "remove by mistake can be restored.")
                          .arg(formatBytes(m_pendingGhostRemove.size));
    if (tagged > 0) {
        message += QStringLiteral("\n\n\u26a0\ufe0f %1 of these are tagged \"LOOKS INSTALLED\" and may belong to apps "
                                  "you still use. Cancel and review them first if you're unsure.")
                       .arg(tagged);
    }
    if (unknown > 0) {
        message += QStringLiteral("\n\n\u26a0\ufe0f %1 of these can't be checked against your installed apps while a "
                                  "place that may hold apps can't be read.")
                       .arg(unknown);
    }
    return message;
}

void AppManagerController::removeSelectedGhosts()
{
    // Clears the request before starting; the removal itself runs in the service.
    m_confirmGhostRemove = false;
    m_service->startGhostGroupRemoval();
    Q_EMIT changed();
}

#include "moc_AppManagerController.cpp"
