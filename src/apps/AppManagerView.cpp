#include "AppManagerView.h"

#include "apps/AppCsvExport.h"
#include "apps/AppListFilter.h"
#include "apps/AppManagerConfirmations.h"
#include "apps/AppManagerHeader.h"
#include "apps/AppManagerListModel.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerTabBar.h"
#include "apps/GhostListPane.h"
#include "apps/InstalledListPane.h"
#include "apps/ResultBanner.h"
#include "foundation/Announcement.h"
#include "foundation/Labels.h"
#include "foundation/PageFocus.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"
#include "platform/FileSavePicker.h"
#include "platform/FileViewer.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Tab = AppManagerController::Tab;

} // namespace

AppManagerView::AppManagerView(QWidget *parent, AppService &service)
    : QWidget(parent)
    , m_controller(new AppManagerController(service, this))
{
    setObjectName(QStringLiteral("appManagerView"));
    Labels::fillBackground(this, Theme::background());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *left = new QWidget(this);
    left->setMinimumWidth(420);
    auto *column = new QVBoxLayout(left);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new AppManagerHeader(*m_controller, left);
    connect(m_header, &AppManagerHeader::refreshPressed, this, &AppManagerView::refreshOrStop);
    connect(m_header, &AppManagerHeader::searchEdited, this, &AppManagerView::setSearch);
    column->addWidget(m_header);
    m_tabBar = new AppManagerTabBar(*m_controller, left);
    connect(m_tabBar, &AppManagerTabBar::tabChosen, this, &AppManagerView::selectTab);
    connect(m_tabBar, &AppManagerTabBar::exportRequested, this, &AppManagerView::exportCsv);
    column->addWidget(m_tabBar);
    m_content = new QStackedWidget(left);
    m_installedPane = new InstalledListPane(*m_controller, m_content);
    m_content->addWidget(m_installedPane);
    m_ghostPane = new GhostListPane(*m_controller, m_content);
    m_content->addWidget(m_ghostPane);
    column->addWidget(m_content, 1);
    layout->addWidget(left, 1);

    m_detailArea = new AppManagerDetailArea(*m_controller, this);
    connect(m_detailArea, &AppManagerDetailArea::keyboardLeft, this, &AppManagerView::focusWhereTheUserWas);
    layout->addWidget(m_detailArea, 1);

    m_banner = new ResultBanner(*m_controller, this);
    connect(m_banner, &ResultBanner::entered, this, &AppManagerView::focusFailureAction);
    connect(m_banner, &ResultBanner::leavingWithFocus, this, [this] {
        // Cleared because its retry started: the keyboard stays on the retry while the banner fades, for the
        // failure that may take its place; once the banner hides, the keyboard goes back to where the user was.
        if (!m_controller->isBusy())
            focusWhereTheUserWas();
    });
    connect(m_banner, &ResultBanner::actionGoneWithFocus, this, &AppManagerView::focusWhereTheUserWas);
    m_banner->installEventFilter(this);
    m_confirmations = new AppManagerConfirmations(*m_controller, this);

    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // Moves in a sheet over the page leave the page's keyboard where it was placed.
        if (now && now != m_keyboardPlaced && now->window() == window())
            m_keyboardPlaced = nullptr;
    });
    connect(m_controller, &AppManagerController::changed, this, &AppManagerView::refresh);
    connect(m_controller, &AppManagerController::confirmationsChanged, m_confirmations,
            &AppManagerConfirmations::refresh);
    for (auto signal : {&AppService::appsChanged, &AppService::ghostsChanged})
        connect(&service, signal, this, &AppManagerView::refresh);
    for (auto signal : {&AppService::isLoadingChanged, &AppService::isScanningGhostsChanged})
        connect(&service, signal, this, &AppManagerView::refresh);
    connect(&service, &AppService::removalDoneQuietly, this,
            [this](const QString &outcome) { Announcement::say(this, outcome); });
    refresh();
}

AppManagerListView *AppManagerView::installedList() const
{
    return m_installedPane->list();
}

PillButton *AppManagerView::refreshButton() const
{
    return m_header->refreshButton();
}

AppManagerListView *AppManagerView::ghostList() const
{
    return m_ghostPane->list();
}

AppManagerTab *AppManagerView::tabButton(AppManagerController::Tab tab) const
{
    return m_tabBar->tabButton(tab);
}

UninstallSheet *AppManagerView::sheet() const
{
    return m_confirmations->sheet();
}

QMessageBox *AppManagerView::alert() const
{
    return m_confirmations->alert();
}

QList<RealInstalledApp> AppManagerView::filteredApps() const
{
    return AppListFilter::filteredApps(m_controller->service().apps(), m_controller->searchText(),
                                       m_controller->sortBy());
}

QList<GhostApp> AppManagerView::filteredGhosts() const
{
    return AppListFilter::filteredGhosts(m_controller->service().ghosts(), m_controller->searchText());
}

void AppManagerView::selectTab(AppManagerController::Tab tab)
{
    m_controller->setActiveTab(tab);
    m_controller->selectApp({});
    m_controller->selectGhost({});
    m_header->clearSearch();
    setSearch(QString());
    AppService &service = m_controller->service();
    if (tab == Tab::Ghosts && service.ghosts().isEmpty() && !service.isScanningGhosts())
        service.scanGhosts();
}

void AppManagerView::refreshActiveTab()
{
    AppService &service = m_controller->service();
    // As the disabled Refresh: a removal reads its lists again once it has ended.
    if (service.isRemoving())
        return;
    if (m_controller->activeTab() == Tab::Installed) {
        if (!service.isLoading())
            service.loadInstalledApps();
    } else if (!service.isScanningGhosts()) {
        service.scanGhosts();
    }
}

void AppManagerView::refreshOrStop()
{
    AppService &service = m_controller->service();
    const bool installed = m_controller->activeTab() == Tab::Installed;
    if (installed && service.isLoading())
        service.cancelInstalledScan();
    else if (!installed && service.isScanningGhosts())
        service.cancelGhostScan();
    else
        refreshActiveTab();
}

void AppManagerView::exportCsv()
{
    const bool installed = m_controller->activeTab() == Tab::Installed;
    FileSaveRequest request;
    request.title = installed ? QStringLiteral("Export Installed") : QStringLiteral("Export Ghost Files");
    request.suggestedName = installed ? QStringLiteral("installed_apps.csv") : QStringLiteral("ghost_files.csv");
    request.filter = QStringLiteral("CSV (*.csv)");
    const QString path = FileSavePicker::instance().chooseFile(window(), request);
    if (path.isEmpty())
        return;
    const QByteArray contents = m_controller->activeTab() == Tab::Installed
        ? AppCsvExport::installedCsv(filteredApps(), m_controller->service().now())
        : AppCsvExport::ghostCsv(filteredGhosts());
    if (const std::optional<QString> reason = AppCsvExport::write(path, contents)) {
        m_controller->reportFailure(QFileInfo(path).fileName(), *reason);
        return;
    }
    FileViewer::instance().revealAndSelect({path});
}

void AppManagerView::setSearch(const QString &text)
{
    if (text == m_controller->searchText())
        return;
    m_controller->setSearchText(text);
    // A record the search hides is no longer shown, and stays so when the search is cleared.
    if (const std::optional<RealInstalledApp> app = m_controller->selectedApp()) {
        const QList<RealInstalledApp> rows = filteredApps();
        if (std::none_of(rows.cbegin(), rows.cend(), [&](const auto &row) { return row.id == app->id; }))
            m_controller->selectApp({});
    }
    if (const std::optional<GhostApp> ghost = m_controller->selectedGhost()) {
        const QList<GhostApp> rows = filteredGhosts();
        if (std::none_of(rows.cbegin(), rows.cend(), [&](const auto &row) { return row.id == ghost->id; }))
            m_controller->selectGhost({});
    }
}

void AppManagerView::refresh()
{
    // What is rebuilt here may hold the keyboard (also while a sheet is over the window): it stays in the page
    // rather than going on to the sidebar.
    QWidget *before = window()->focusWidget();
    const bool inPage = before && isAncestorOf(before);
    m_header->refresh();
    m_tabBar->refresh();
    PageFocus::showStackPage(m_content, m_controller->activeTab() == Tab::Installed ? 0 : 1, nullptr,
                             PageFocus::Otherwise::LetGo);
    m_installedPane->refresh(filteredApps());
    m_ghostPane->refresh(filteredGhosts());
    m_detailArea->refresh();
    m_banner->refresh();
    placeBanner();
    // The detail area holds the keyboard only while its pane is rebuilt, and a list pane that shows its scan or its
    // empty state gives it to that page: neither has a name to be heard by.
    QWidget *after = window()->focusWidget();
    QWidget *list = m_controller->activeTab() == Tab::Installed ? installedList() : ghostList();
    if (inPage && !PageFocus::isOnControl(this))
        focusWhereTheUserWas();
    else if (m_listWhenShown && after && after == m_keyboardPlaced && list->isVisibleTo(this))
        focusWhereTheUserWas();
    m_confirmations->refresh();
}

void AppManagerView::focusFailureAction()
{
    const std::optional<UninstallResult> result = m_controller->uninstallResult();
    if (!result || result->success || !m_banner->firstAction())
        return;
    // Heard and reached at once when the keyboard was with the removal (the pane or the sheet that started it, or
    // a control gone or disabled since); anywhere else in the page the user took it, it stays.
    QWidget *focused = window()->focusWidget();
    const bool withTheRemoval = !focused || !focused->isVisible() || !focused->isEnabled() || focused == m_detailArea
        || m_detailArea->isAncestorOf(focused) || focused == m_keyboardPlaced;
    if (withTheRemoval)
        m_banner->focusFirstAction();
}

void AppManagerView::focusWhereTheUserWas()
{
    for (auto *uninstall : m_detailArea->findChildren<PillButton *>(QStringLiteral("uninstallApp"))) {
        if (uninstall->isVisibleTo(this) && uninstall->isEnabled()) {
            uninstall->setFocus(Qt::OtherFocusReason);
            m_keyboardPlaced = uninstall;
            return;
        }
    }
    // The list, where the row acted on was; with no rows shown (a scan in their place), the page's first control
    // until they show again.
    QWidget *place = m_controller->activeTab() == Tab::Installed ? installedList() : ghostList();
    m_listWhenShown = !place->isVisibleTo(this);
    if (m_listWhenShown)
        place = PageFocus::firstControl(this);
    if (!place)
        return;
    place->setFocus(Qt::OtherFocusReason);
    m_keyboardPlaced = place;
}

void AppManagerView::placeBanner()
{
    if (!m_banner->isVisible())
        return;
    // The card spans the page less 40 points on each side; its shadow lies around it.
    const int width = std::max(200, this->width() - 80) + 2 * ResultBanner::ShadowMargin;
    const int height = m_banner->hasHeightForWidth() ? m_banner->heightForWidth(width) : m_banner->sizeHint().height();
    QRect target(0, 0, width, height);
    target.moveCenter(rect().center());
    m_banner->place(target);
    m_banner->raise();
}

void AppManagerView::rescan()
{
    refreshActiveTab();
}

void AppManagerView::selectFirst()
{
    AppManagerListView *list = m_controller->activeTab() == Tab::Installed ? installedList() : ghostList();
    if (list->rows()->rowCount() == 0)
        return;
    // The keyboard first: the row then takes it, and screen readers hear the row rather than the list.
    list->setFocus();
    list->setCurrentIndex(list->rows()->index(0));
    const QUuid id = list->rows()->idAt(0);
    if (m_controller->activeTab() == Tab::Installed)
        m_controller->selectApp(id);
    else
        m_controller->selectGhost(id);
}

void AppManagerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_controller->pageAppeared();
}

bool AppManagerView::eventFilter(QObject *watched, QEvent *event)
{
    // Before Qt hands the keyboard of a hiding banner on to the next control of the window.
    if (watched == m_banner && event->type() == QEvent::Hide) {
        QWidget *focused = window()->focusWidget();
        if (focused && m_banner->isAncestorOf(focused))
            focusWhereTheUserWas();
    }
    return QWidget::eventFilter(watched, event);
}

void AppManagerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

#include "moc_AppManagerView.cpp"
