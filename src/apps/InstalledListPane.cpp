/*
 * Fills the Installed tab's bar and list on top of AppListPane. The constructor adds a
 * ticked-count label and an uninstall pill to the bar, and routes Select All, row ticks, row
 * clicks and row menus to the controller and its service. refresh() recounts the selection from
 * the service's full app list and sets the bar for the busy state. It then hands the given rows to
 * the list model through showRows. The row menu is built anew on each request.
 */
#include "InstalledListPane.h"

#include "apps/AppManagerController.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerWidgets.h"
#include "apps/SaturatingSum.h"
#include "foundation/ClipboardText.h"
#include "foundation/DisplayLocale.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/FileViewer.h"
#include "platform/PlatformText.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

#include <algorithm>

namespace {

bool allSelected(const QList<RealInstalledApp> &apps)
{
    // std::all_of is true for an empty list, so with no apps everything counts as selected.
    return std::all_of(apps.cbegin(), apps.cend(), [](const auto &app) { return app.selected; });
}

QString removingText(const AppService &service)
{
    // Any removal other than a bulk uninstall passes a total of 0, which bulkRemovingText turns
    // into plain "Removing...".
    if (service.removal() != AppService::Removal::BulkUninstall)
        return InstalledListPane::bulkRemovingText(0, 0);
    const AppService::RemovalProgress progress = service.removalProgress();
    return InstalledListPane::bulkRemovingText(progress.done, progress.total);
}

} // namespace

QString InstalledListPane::bulkRemovingText(qint64 done, qint64 total)
{
    // Covers a zero total and any negative one.
    if (total < 1)
        return QStringLiteral("Removing...");
    const QLocale locale = DisplayLocale::current();
    // done + 1 names the app being worked on, capped at total: done 1 of 5 gives "Removing 2 of
    // 5...", and done 5 of 5 stays "Removing 5 of 5...".
    return QStringLiteral("Removing %1 of %2...")
        .arg(locale.toString(std::min(done + 1, total)), locale.toString(total));
}

InstalledListPane::InstalledListPane(AppManagerController &controller, QWidget *parent)
    : AppListPane(AppManagerListModel::Kind::Installed, QStringLiteral("Scanning applications..."),
                  {QStringLiteral("installedEmpty"), QStringLiteral("app.badge.checkmark"), Theme::textFaint(),
                   QStringLiteral("No applications found"),
                   QStringLiteral("The App Manager lists Flatpak apps and AppImages.")},
                  controller, parent)
{
    connect(selectAllButton(), &QAbstractButton::clicked, this, [this] {
        // The all-selected state is read from the service at click time, not taken from the last
        // refresh.
        AppService &service = this->controller().service();
        service.toggleAllApps(allSelected(service.apps()));
    });
    QWidget *host = bar()->parentWidget();
    // The label and the pill are parented to the bar's parent widget, then placed in the bar.
    m_selectedText = Labels::text(QString(), Theme::font(11), Theme::textFaint(), host);
    bar()->addWidget(m_selectedText);
    m_uninstallSelected =
        AppManagerWidgets::pill(QString(), QStringLiteral("trash"), 10, Theme::red(), Qt::transparent, host);
    m_uninstallSelected->setObjectName(QStringLiteral("uninstallSelected"));
    connect(m_uninstallSelected, &QAbstractButton::clicked, &controller, &AppManagerController::requestBulkUninstall);
    bar()->addWidget(m_uninstallSelected);

    addList();
    // These connections go through list(), so they come after addList().
    connect(list(), &AppManagerListView::toggleRequested, this,
            [this](const QUuid &id) { this->controller().service().toggleAppSelection(id); });
    connect(list(), &AppManagerListView::showRequested, &controller, &AppManagerController::selectApp);
    connect(list(), &AppManagerListView::menuRequested, this, &InstalledListPane::showRowMenu);
}

void InstalledListPane::refresh(const QList<RealInstalledApp> &rows)
{
    AppManagerController &controller = this->controller();
    AppService &service = controller.service();
    // The counts cover every app the service holds, not just rows, so ticked apps that a filter
    // hides still count toward the label and the button.
    const QList<RealInstalledApp> apps = service.apps();
    setAllSelected(allSelected(apps));
    qint64 checkedApps = 0;
    qint64 checkedBytes = 0;
    for (const RealInstalledApp &app : apps) {
        if (app.selected) {
            ++checkedApps;
            // saturatingAdd holds the total at the 64-bit maximum instead of overflowing.
            checkedBytes = saturatingAdd(checkedBytes, app.totalSize());
        }
    }
    // While a removal runs the bar says so, with the bulk run's progress; its buttons wait for the end.
    const bool removing = controller.isBusy();
    m_selectedText->setVisible(checkedApps > 0 || removing);
    m_selectedText->setText(removing
                                ? removingText(service)
                                : QStringLiteral("%1 selected (%2)").arg(checkedApps).arg(formatBytes(checkedBytes)));
    // With nothing ticked the pill is hidden, though its text is still set to "Uninstall 0".
    m_uninstallSelected->setVisible(checkedApps > 0);
    m_uninstallSelected->setText(QStringLiteral("Uninstall %1").arg(checkedApps));
    m_uninstallSelected->setParts({{QStringLiteral("trash"), 10, 0}, {}});
    m_uninstallSelected->setAccessibleName(m_uninstallSelected->text());
    // While busy the pill stays visible but disabled.
    m_uninstallSelected->setEnabled(!removing);
    m_uninstallSelected->updateGeometry();

    setEmptyWarning(AppManagerController::appsUnlistedLine(service.appsUnreadablePlaces(), service.homePath()));
    const std::optional<RealInstalledApp> shown = controller.selectedApp();
    // Passes on the shown app's id (a null QUuid when none), the loading flag and whether the
    // service has no apps at all.
    showRows([&rows](AppManagerListModel &model) { model.setApps(rows); }, shown ? shown->id : QUuid(),
             service.isLoading(), apps.isEmpty());
}

void InstalledListPane::showRowMenu(const QUuid &appId, const QPoint &globalPos)
{
    const std::optional<RealInstalledApp> app = controller().service().app(appId);
    // The app may have left the service since its row was drawn; then no menu opens.
    if (!app)
        return;
    auto *menu = new QMenu(this);
    // A new menu is made for each request, and it deletes itself once closed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Copied out so each action's lambda captures plain strings rather than the local optional.
    const QString path = app->path;
    const QString bundleId = app->bundleID;
    // Shows the app's folder (the bundle, the deployment, or the folder holding the AppImage); nothing is run.
    const QString folder = app->folder();
    menu->addAction(QStringLiteral("Open App"), this, [folder] { FileViewer::instance().openWithDefaultApp(folder); });
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), this,
                    [path] { FileViewer::instance().revealAndSelect({path}); });
    menu->addAction(QStringLiteral("Copy Bundle ID"), this, [bundleId] { ClipboardText::copy(bundleId); });
    menu->addAction(QStringLiteral("Copy App Path"), this, [path] { ClipboardText::copy(path); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Show Details"), this, [this, appId] { controller().selectApp(appId); });
    // popup() returns at once; the actions run later through their lambdas.
    menu->popup(globalPos);
}

#include "moc_InstalledListPane.cpp"
