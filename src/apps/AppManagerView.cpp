#include "AppManagerView.h"

#include "apps/AppCsvExport.h"
#include "apps/AppDetailPane.h"
#include "apps/AppListFilter.h"
#include "apps/AppManagerListModel.h"
#include "apps/AppManagerListView.h"
#include "apps/AppManagerRowDelegate.h"
#include "apps/AppManagerWidgets.h"
#include "apps/BulkSelectionPanel.h"
#include "apps/GhostDetailPane.h"
#include "apps/ResultBanner.h"
#include "apps/SaturatingSum.h"
#include "apps/UninstallSheet.h"
#include "foundation/ActivitySpinner.h"
#include "foundation/ClipboardText.h"
#include "foundation/FormatBytes.h"
#include "foundation/Labels.h"
#include "foundation/PillButton.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"
#include "platform/FileSavePicker.h"
#include "platform/FileViewer.h"
#include "platform/PlatformText.h"

#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using Tab = AppManagerController::Tab;
using SortOption = AppManagerController::SortOption;

constexpr int TabIndex(Tab tab)
{
    return tab == Tab::Installed ? 0 : 1;
}

QWidget *statCell(const QString &label, const QColor &color, QLabel **value, QWidget *parent)
{
    auto *cell = new QWidget(parent);
    auto *layout = new QVBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    *value = Labels::text(QString(), Theme::font(20, QFont::Bold), color, cell);
    layout->addWidget(*value);
    layout->addWidget(Labels::text(label, Theme::font(11), Theme::textFaint(), cell));
    return cell;
}

QWidget *scanningPlaceholder(const QString &text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(new ActivitySpinner(20, Theme::textMuted(), box), 0, Qt::AlignHCenter);
    QLabel *label = Labels::text(text, Theme::font(13), Theme::textMuted(), box);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    layout->addStretch(1);
    return box;
}

QWidget *emptyState(const QString &symbol, const QColor &symbolColor, const QString &title, const QString &subtitle,
                    QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setSpacing(12);
    layout->addStretch(1);
    layout->addWidget(Labels::symbol(symbol, 36, symbolColor, box), 0, Qt::AlignHCenter);
    QLabel *heading = Labels::text(title, Theme::font(14, QFont::Medium), Theme::textMuted(), box);
    heading->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading);
    QLabel *detail = Labels::text(subtitle, Theme::font(12), Theme::textFaint(), box);
    detail->setAlignment(Qt::AlignCenter);
    detail->setWordWrap(true);
    layout->addWidget(detail);
    layout->addStretch(1);
    return box;
}

QWidget *selectionBar(QWidget *parent, QHBoxLayout **layout)
{
    auto *bar = new QWidget(parent);
    Labels::fillBackground(bar, Theme::surface());
    auto *column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(12);
    column->addLayout(row);
    column->addWidget(AppManagerWidgets::divider(bar));
    *layout = row;
    return bar;
}

void setSelectAll(PillButton *button, bool allSelected)
{
    button->setText(allSelected ? QStringLiteral("Select None") : QStringLiteral("Select All"));
    button->setParts({{allSelected ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), 12, 0}, {}});
    button->setAccessibleName(button->text());
    button->updateGeometry();
}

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
    column->addWidget(buildHeader());
    column->addWidget(buildTabBar());
    m_content = new QStackedWidget(left);
    m_content->addWidget(buildInstalledTab());
    m_content->addWidget(buildGhostsTab());
    column->addWidget(m_content, 1);
    layout->addWidget(left, 1);

    m_detailHolder = new QWidget(this);
    m_detailHolder->setMinimumWidth(360);
    auto *detailRow = new QHBoxLayout(m_detailHolder);
    detailRow->setContentsMargins(0, 0, 0, 0);
    detailRow->setSpacing(0);
    auto *edge = new QFrame(m_detailHolder);
    edge->setFixedWidth(1);
    Labels::fillBackground(edge, Theme::border());
    detailRow->addWidget(edge);
    layout->addWidget(m_detailHolder, 1);

    m_banner = new ResultBanner(*m_controller, this);

    connect(m_controller, &AppManagerController::changed, this, &AppManagerView::refresh);
    for (auto signal : {&AppService::appsChanged, &AppService::ghostsChanged})
        connect(&service, signal, this, &AppManagerView::refresh);
    for (auto signal : {&AppService::isLoadingChanged, &AppService::isScanningGhostsChanged})
        connect(&service, signal, this, &AppManagerView::refresh);
    refresh();
}

QWidget *AppManagerView::buildHeader()
{
    auto *header = new QWidget(this);
    Labels::fillBackground(header, Theme::surface());
    auto *outer = new QVBoxLayout(header);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    outer->addLayout(layout);
    outer->addWidget(AppManagerWidgets::divider(header));

    auto *title = new QHBoxLayout;
    title->setSpacing(10);
    title->addWidget(Labels::symbol(QStringLiteral("app.badge.checkmark"), 18, Theme::teal(), header));
    title->addWidget(Labels::text(QStringLiteral("App Manager"), Theme::font(18, QFont::Bold), Theme::textPrimary(), header));
    title->addStretch(1);
    m_refresh = AppManagerWidgets::pill(QStringLiteral("Refresh"), QStringLiteral("arrow.clockwise"), 10, Theme::blue(),
                                        Theme::blue(), header);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    connect(m_refresh, &QAbstractButton::clicked, this, &AppManagerView::refreshOrStop);
    title->addWidget(m_refresh);
    layout->addLayout(title);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(16);
    stats->addWidget(statCell(QStringLiteral("Installed"), Theme::textPrimary(), &m_installedCount, header));
    stats->addWidget(AppManagerWidgets::divider(header, true));
    stats->addWidget(statCell(QStringLiteral("Total Size"), Theme::textPrimary(), &m_totalSize, header));
    m_ghostStat = new QWidget(header);
    auto *ghostStat = new QHBoxLayout(m_ghostStat);
    ghostStat->setContentsMargins(0, 0, 0, 0);
    ghostStat->setSpacing(16);
    ghostStat->addWidget(AppManagerWidgets::divider(m_ghostStat, true));
    ghostStat->addWidget(statCell(QStringLiteral("Ghost Files"), Theme::orange(), &m_ghostSize, m_ghostStat));
    stats->addWidget(m_ghostStat);
    stats->addStretch(1);
    layout->addLayout(stats);

    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    auto *field = new QFrame(header);
    field->setObjectName(QStringLiteral("searchField"));
    field->setStyleSheet(QStringLiteral("#searchField { background: %1; border: 1px solid %2; border-radius: 6px; }")
                             .arg(Theme::background().name(), Theme::border().name()));
    auto *fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(10, 4, 8, 4);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(Labels::symbol(QStringLiteral("magnifyingglass"), 12, Theme::textFaint(), field));
    m_search = new QLineEdit(field);
    m_search->setPlaceholderText(QStringLiteral("Search apps..."));
    m_search->setAccessibleName(QStringLiteral("Search apps"));
    m_search->setFrame(false);
    m_search->setFont(Theme::font(12));
    m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; border: none; }")
                                .arg(Theme::textPrimary().name()));
    connect(m_search, &QLineEdit::textChanged, this, &AppManagerView::setSearch);
    fieldRow->addWidget(m_search, 1);
    m_clearSearch = AppManagerWidgets::pill(QString(), QStringLiteral("xmark.circle.fill"), 11, Theme::textFaint(),
                                            Qt::transparent, field, QStringLiteral("Clear search"));
    connect(m_clearSearch, &QAbstractButton::clicked, this, [this] { m_search->clear(); });
    fieldRow->addWidget(m_clearSearch);
    searchRow->addWidget(field, 1);
    m_sort = AppManagerWidgets::pill(QString(), QStringLiteral("arrow.up.arrow.down"), 10, Theme::textMuted(),
                                     Theme::raised(), header);
    m_sort->setBorder(Theme::border());
    m_sort->setPadding(QMargins(10, 6, 10, 6));
    m_sort->setObjectName(QStringLiteral("sort"));
    connect(m_sort, &QAbstractButton::clicked, this, [this] {
        QMenu menu(this);
        for (SortOption option : {SortOption::Name, SortOption::Size, SortOption::LastUsed}) {
            QAction *action = menu.addAction(AppListFilter::sortTitle(option));
            action->setCheckable(true);
            action->setChecked(option == m_controller->sortBy());
            connect(action, &QAction::triggered, m_controller, [this, option] { m_controller->setSortBy(option); });
        }
        menu.exec(m_sort->mapToGlobal(QPoint(0, m_sort->height())));
    });
    searchRow->addWidget(m_sort);
    layout->addLayout(searchRow);
    return header;
}

QWidget *AppManagerView::buildTabBar()
{
    auto *bar = new QWidget(this);
    Labels::fillBackground(bar, Theme::surface());
    auto *outer = new QVBoxLayout(bar);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    outer->addLayout(row);
    outer->addWidget(AppManagerWidgets::divider(bar));
    for (Tab tab : {Tab::Installed, Tab::Ghosts}) {
        const int index = TabIndex(tab);
        const bool installed = tab == Tab::Installed;
        auto *cell = new QWidget(bar);
        Labels::fillBackground(cell, Theme::surface());
        auto *layout = new QHBoxLayout(cell);
        layout->setContentsMargins(0, 8, 0, 8);
        layout->setSpacing(6);
        layout->addStretch(1);
        m_tabButtons[index] = AppManagerWidgets::pill(installed ? QStringLiteral("Installed") : QStringLiteral("Ghost Files"),
                                                      installed ? QStringLiteral("app.fill") : QStringLiteral("ghost"),
                                                      11, Theme::textMuted(), Qt::transparent, cell);
        m_tabButtons[index]->setFont(Theme::font(12, QFont::Medium));
        m_tabButtons[index]->setCheckable(true);
        connect(m_tabButtons[index], &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
        layout->addWidget(m_tabButtons[index]);
        if (!installed) {
            m_ghostBadge = Labels::text(QString(), Theme::font(10, QFont::Bold), Qt::white, cell);
            m_ghostBadge->setObjectName(QStringLiteral("ghostBadge"));
            m_ghostBadge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 7px; padding: 0px 5px; min-height: 14px; }")
                                            .arg(Theme::orange().name()));
            layout->addWidget(m_ghostBadge);
        }
        m_exportButtons[index] = AppManagerWidgets::pill(
            QString(), QStringLiteral("square.and.arrow.up"), 10, Theme::teal(), Qt::transparent, cell,
            installed ? QStringLiteral("Export installed apps") : QStringLiteral("Export ghost files"));
        connect(m_exportButtons[index], &QAbstractButton::clicked, this, &AppManagerView::exportCsv);
        layout->addWidget(m_exportButtons[index]);
        layout->addStretch(1);
        m_tabs[index] = cell;
        row->addWidget(cell, 1);
    }
    return bar;
}

QWidget *AppManagerView::buildInstalledTab()
{
    m_installedStack = new QStackedWidget(this);
    m_installedStack->addWidget(scanningPlaceholder(QStringLiteral("Scanning applications..."), m_installedStack));
    QWidget *empty = emptyState(QStringLiteral("app.badge.checkmark"), Theme::textFaint(),
                                QStringLiteral("No applications found"),
                                QStringLiteral("The App Manager lists .app bundles in /Applications."), m_installedStack);
    empty->setObjectName(QStringLiteral("installedEmpty"));
    m_installedStack->addWidget(empty);

    auto *page = new QWidget(m_installedStack);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QHBoxLayout *bar = nullptr;
    layout->addWidget(selectionBar(page, &bar));
    m_selectAllApps = AppManagerWidgets::pill(QStringLiteral("Select All"), QStringLiteral("circle"), 12, Theme::blue(),
                                              Qt::transparent, page);
    connect(m_selectAllApps, &QAbstractButton::clicked, this, [this] {
        const QList<RealInstalledApp> apps = m_controller->service().apps();
        m_controller->service().toggleAllApps(
            std::all_of(apps.cbegin(), apps.cend(), [](const auto &app) { return app.selected; }));
    });
    bar->addWidget(m_selectAllApps);
    bar->addStretch(1);
    m_selectedAppsText = Labels::text(QString(), Theme::font(11), Theme::textFaint(), page);
    bar->addWidget(m_selectedAppsText);
    m_uninstallSelected = AppManagerWidgets::pill(QString(), QStringLiteral("trash"), 10, Theme::red(), Qt::transparent, page);
    m_uninstallSelected->setObjectName(QStringLiteral("uninstallSelected"));
    connect(m_uninstallSelected, &QAbstractButton::clicked, m_controller, &AppManagerController::requestBulkUninstall);
    bar->addWidget(m_uninstallSelected);

    m_installedRows = new AppManagerListModel(AppManagerListModel::Kind::Installed, this);
    m_installedList = new AppManagerListView(m_installedRows, page);
    m_installedList->setItemDelegate(new AppManagerRowDelegate(m_controller->service(), m_installedList));
    Labels::fillBackground(m_installedList->viewport(), Theme::background());
    connect(m_installedList, &AppManagerListView::toggleRequested, this,
            [this](const QUuid &id) { m_controller->service().toggleAppSelection(id); });
    connect(m_installedList, &AppManagerListView::showRequested, m_controller, &AppManagerController::selectApp);
    connect(m_installedList, &AppManagerListView::menuRequested, this, &AppManagerView::showRowMenu);
    layout->addWidget(m_installedList, 1);
    m_installedStack->addWidget(page);
    return m_installedStack;
}

QWidget *AppManagerView::buildGhostsTab()
{
    m_ghostStack = new QStackedWidget(this);
    m_ghostStack->addWidget(scanningPlaceholder(QStringLiteral("Scanning for ghost files..."), m_ghostStack));
    QWidget *empty = emptyState(QStringLiteral("checkmark.circle.fill"), Theme::green(),
                                QStringLiteral("No ghost files found"),
                                QStringLiteral("Your system is clean of leftover app files."), m_ghostStack);
    empty->setObjectName(QStringLiteral("ghostsEmpty"));
    m_ghostStack->addWidget(empty);

    auto *page = new QWidget(m_ghostStack);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    QHBoxLayout *bar = nullptr;
    layout->addWidget(selectionBar(page, &bar));
    m_selectAllGhosts = AppManagerWidgets::pill(QStringLiteral("Select All"), QStringLiteral("circle"), 12,
                                                Theme::blue(), Qt::transparent, page);
    connect(m_selectAllGhosts, &QAbstractButton::clicked, this, [this] {
        const QList<GhostApp> ghosts = m_controller->service().ghosts();
        m_controller->service().toggleAllGhosts(
            std::all_of(ghosts.cbegin(), ghosts.cend(), [](const auto &ghost) { return ghost.selected; }));
    });
    bar->addWidget(m_selectAllGhosts);
    bar->addStretch(1);
    m_removeGhosts = AppManagerWidgets::pill(QString(), QStringLiteral("trash"), 10, Theme::red(), Qt::transparent, page);
    m_removeGhosts->setObjectName(QStringLiteral("removeGhosts"));
    connect(m_removeGhosts, &QAbstractButton::clicked, this, [this] {
        qint64 count = 0;
        qint64 bytes = 0;
        for (const GhostApp &ghost : m_controller->service().ghosts()) {
            if (ghost.selected) {
                ++count;
                bytes = saturatingAdd(bytes, ghost.totalSize());
            }
        }
        m_controller->requestGhostRemoval(count, bytes);
    });
    bar->addWidget(m_removeGhosts);

    m_ghostRows = new AppManagerListModel(AppManagerListModel::Kind::Ghosts, this);
    m_ghostList = new AppManagerListView(m_ghostRows, page);
    m_ghostList->setItemDelegate(new AppManagerRowDelegate(m_controller->service(), m_ghostList));
    Labels::fillBackground(m_ghostList->viewport(), Theme::background());
    connect(m_ghostList, &AppManagerListView::toggleRequested, this,
            [this](const QUuid &id) { m_controller->service().toggleGhostSelection(id); });
    connect(m_ghostList, &AppManagerListView::showRequested, m_controller, &AppManagerController::selectGhost);
    layout->addWidget(m_ghostList, 1);
    m_ghostStack->addWidget(page);
    return m_ghostStack;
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
    m_search->clear();
    setSearch(QString());
    AppService &service = m_controller->service();
    if (tab == Tab::Ghosts && service.ghosts().isEmpty() && !service.isScanningGhosts())
        service.scanGhosts();
}

void AppManagerView::refreshActiveTab()
{
    AppService &service = m_controller->service();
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
        m_controller->reportFailure(QFileInfo(path).fileName(), QStringLiteral("Couldn't export: ") + *reason);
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

void AppManagerView::showRowMenu(const QUuid &appId, const QPoint &globalPos)
{
    const std::optional<RealInstalledApp> app = m_controller->service().app(appId);
    if (!app)
        return;
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QString path = app->path;
    const QString bundleId = app->bundleID;
    // A bundle is a folder here: opening it shows it, nothing is executed.
    menu->addAction(QStringLiteral("Open App"), this, [path] { FileViewer::instance().openWithDefaultApp(path); });
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), this,
                    [path] { FileViewer::instance().revealAndSelect({path}); });
    menu->addAction(QStringLiteral("Copy Bundle ID"), this, [bundleId] { ClipboardText::copy(bundleId); });
    menu->addAction(QStringLiteral("Copy App Path"), this, [path] { ClipboardText::copy(path); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Show Details"), this, [this, appId] { m_controller->selectApp(appId); });
    menu->popup(globalPos);
}

void AppManagerView::refresh()
{
    AppService &service = m_controller->service();
    const QList<RealInstalledApp> apps = service.apps();
    const QList<GhostApp> ghosts = service.ghosts();
    const Tab tab = m_controller->activeTab();
    const bool installed = tab == Tab::Installed;
    const bool busy = installed ? service.isLoading() : service.isScanningGhosts();

    m_refresh->setText(busy ? QStringLiteral("Cancel") : QStringLiteral("Refresh"));
    m_refresh->setParts({{busy ? QStringLiteral("xmark.circle") : QStringLiteral("arrow.clockwise"), 10, 0}, {}});
    QColor tint = busy ? Theme::red() : Theme::blue();
    m_refresh->setForeground(tint);
    tint.setAlphaF(0.1);
    m_refresh->setBackground(tint);
    m_refresh->setToolTip(busy ? QStringLiteral("Stop scanning")
                               : QStringLiteral("Re-scan %1 (%2)")
                                     .arg(installed ? QStringLiteral("installed apps") : QStringLiteral("ghost files"),
                                          PlatformText::shortcutText(QKeySequence(Qt::CTRL | Qt::Key_R))));
    m_refresh->setAccessibleName(m_refresh->text());
    m_refresh->updateGeometry();

    m_installedCount->setText(QString::number(apps.size()));
    m_totalSize->setText(formatBytes(service.installedTotalSize()));
    m_ghostStat->setVisible(!ghosts.isEmpty());
    m_ghostSize->setText(formatBytes(service.ghostTotalSize()));
    m_sort->setVisible(installed);
    m_sort->setText(AppListFilter::sortTitle(m_controller->sortBy()));
    m_sort->setParts({{QStringLiteral("arrow.up.arrow.down"), 10, 0}, {}});
    m_sort->setAccessibleName(QStringLiteral("Sort by ") + m_sort->text());
    m_sort->updateGeometry();
    m_clearSearch->setVisible(!m_controller->searchText().isEmpty());
    if (m_search->text() != m_controller->searchText())
        m_search->setText(m_controller->searchText());

    for (Tab each : {Tab::Installed, Tab::Ghosts}) {
        const int index = TabIndex(each);
        const bool active = each == tab;
        m_tabButtons[index]->setChecked(active);
        m_tabButtons[index]->setForeground(active ? Theme::teal() : Theme::textMuted());
        Labels::fillBackground(m_tabs[index], active ? Theme::hover() : Theme::surface());
        m_exportButtons[index]->setVisible(active);
    }
    m_ghostBadge->setVisible(!ghosts.isEmpty());
    m_ghostBadge->setText(QString::number(ghosts.size()));
    m_content->setCurrentIndex(TabIndex(tab));

    const bool allApps = std::all_of(apps.cbegin(), apps.cend(), [](const auto &app) { return app.selected; });
    setSelectAll(m_selectAllApps, allApps);
    qint64 checkedApps = 0;
    qint64 checkedBytes = 0;
    for (const RealInstalledApp &app : apps) {
        if (app.selected) {
            ++checkedApps;
            checkedBytes = saturatingAdd(checkedBytes, app.totalSize());
        }
    }
    // While a removal runs the bar says so; its buttons wait for the end.
    const bool removing = m_controller->isBusy();
    m_selectedAppsText->setVisible(checkedApps > 0 || removing);
    m_selectedAppsText->setText(removing ? QStringLiteral("Removing...")
                                         : QStringLiteral("%1 selected (%2)").arg(checkedApps).arg(formatBytes(checkedBytes)));
    m_uninstallSelected->setVisible(checkedApps > 0);
    m_uninstallSelected->setText(QStringLiteral("Uninstall %1").arg(checkedApps));
    m_uninstallSelected->setParts({{QStringLiteral("trash"), 10, 0}, {}});
    m_uninstallSelected->setAccessibleName(m_uninstallSelected->text());
    m_uninstallSelected->setEnabled(!m_controller->isBusy());
    m_uninstallSelected->updateGeometry();

    const bool allGhosts = std::all_of(ghosts.cbegin(), ghosts.cend(), [](const auto &ghost) { return ghost.selected; });
    setSelectAll(m_selectAllGhosts, allGhosts);
    qint64 checkedGhosts = 0;
    qint64 ghostBytes = 0;
    for (const GhostApp &ghost : ghosts) {
        if (ghost.selected) {
            ++checkedGhosts;
            ghostBytes = saturatingAdd(ghostBytes, ghost.totalSize());
        }
    }
    m_removeGhosts->setVisible(checkedGhosts > 0);
    m_removeGhosts->setText(QStringLiteral("Remove %1 (%2)").arg(checkedGhosts).arg(formatBytes(ghostBytes)));
    m_removeGhosts->setParts({{QStringLiteral("trash"), 10, 0}, {}});
    m_removeGhosts->setAccessibleName(m_removeGhosts->text());
    m_removeGhosts->setEnabled(!m_controller->isBusy());
    m_removeGhosts->updateGeometry();

    refreshLists();
    refreshDetail();
    m_banner->refresh();
    placeBanner();
    refreshSheetAndAlerts();
}

void AppManagerView::refreshLists()
{
    AppService &service = m_controller->service();
    const QUuid appCurrent = m_installedRows->idAt(m_installedList->currentIndex().row());
    const int appScroll = m_installedList->verticalScrollBar()->value();
    m_installedRows->setApps(filteredApps());
    m_installedRows->setShownId(m_controller->selectedApp() ? m_controller->selectedApp()->id : QUuid());
    if (const int row = m_installedRows->rowOf(appCurrent); row >= 0)
        m_installedList->setCurrentIndex(m_installedRows->index(row));
    m_installedList->verticalScrollBar()->setValue(appScroll);
    if (service.isLoading())
        m_installedStack->setCurrentIndex(0);
    else if (service.apps().isEmpty())
        m_installedStack->setCurrentIndex(1);
    else
        m_installedStack->setCurrentIndex(2);

    const QUuid ghostCurrent = m_ghostRows->idAt(m_ghostList->currentIndex().row());
    const int ghostScroll = m_ghostList->verticalScrollBar()->value();
    const QList<GhostApp> ghosts = filteredGhosts();
    m_ghostRows->setGhosts(ghosts);
    m_ghostRows->setShownId(m_controller->selectedGhost() ? m_controller->selectedGhost()->id : QUuid());
    if (const int row = m_ghostRows->rowOf(ghostCurrent); row >= 0)
        m_ghostList->setCurrentIndex(m_ghostRows->index(row));
    m_ghostList->verticalScrollBar()->setValue(ghostScroll);
    if (service.isScanningGhosts())
        m_ghostStack->setCurrentIndex(0);
    else if (ghosts.isEmpty())
        m_ghostStack->setCurrentIndex(1);
    else
        m_ghostStack->setCurrentIndex(2);
}

void AppManagerView::refreshDetail()
{
    AppService &service = m_controller->service();
    QWidget *content = nullptr;
    Detail detail = Detail::Placeholder;
    QString key;
    bool scrolls = true;
    if (m_controller->activeTab() == Tab::Installed) {
        QList<RealInstalledApp> checked;
        for (const RealInstalledApp &app : service.apps()) {
            if (app.selected)
                checked.append(app);
        }
        if (checked.size() >= 2) {
            detail = Detail::BulkPanel;
            content = new BulkSelectionPanel(checked, *m_controller, m_detailHolder);
            scrolls = false;
        } else if (const std::optional<RealInstalledApp> app = m_controller->selectedApp()) {
            detail = Detail::AppPane;
            key = app->id.toString();
            content = new AppDetailPane(*app, *m_controller, m_detailHolder);
        } else {
            content = AppManagerWidgets::placeholder(QStringLiteral("app.badge.checkmark"),
                                                     QStringLiteral("Select an app"),
                                                     QStringLiteral("Click on an app to see details and uninstall options"),
                                                     m_detailHolder);
            scrolls = false;
        }
    } else {
        const std::optional<GhostApp> shown = m_controller->selectedGhost();
        const std::optional<GhostApp> current = shown ? service.ghost(shown->id) : std::nullopt;
        if (current) {
            detail = Detail::GhostPane;
            key = current->id.toString();
            content = new GhostDetailPane(*current, *m_controller, m_detailHolder);
        } else {
            content = AppManagerWidgets::placeholder(QStringLiteral("ghost"), QStringLiteral("Select a ghost app"),
                                                     QStringLiteral("Click on a ghost app to see its leftover files"),
                                                     m_detailHolder);
            scrolls = false;
        }
    }

    int scroll = 0;
    if (auto *old = qobject_cast<QScrollArea *>(m_detailWidget.data()); old && key == m_detailKey && !key.isEmpty())
        scroll = old->verticalScrollBar()->value();
    if (m_detailWidget) {
        // The old pane may hold the button whose click led here: it goes once that click has returned.
        m_detailWidget->hide();
        m_detailWidget->deleteLater();
    }
    QWidget *shown = content;
    if (scrolls) {
        auto *area = new QScrollArea(m_detailHolder);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        ScrollBarStyle::apply(area);
        Labels::fillBackground(area->viewport(), Theme::background());
        Labels::fillBackground(content, Theme::background());
        area->setWidget(content);
        shown = area;
    }
    m_detailHolder->layout()->addWidget(shown);
    if (auto *area = qobject_cast<QScrollArea *>(shown)) {
        area->widget()->adjustSize();
        area->verticalScrollBar()->setValue(scroll);
    }
    m_detailWidget = shown;
    m_detail = detail;
    m_detailKey = key;
}

void AppManagerView::refreshSheetAndAlerts()
{
    if (m_controller->showConfirmation() && !m_sheet && m_controller->selectedApp()) {
        m_sheet = new UninstallSheet(*m_controller, this);
        m_sheet->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_sheet, &QDialog::finished, this, [this] { m_sheet = nullptr; });
        m_sheet->open();
    }
    const bool wantsBulk = m_controller->bulkUninstall();
    const bool wantsGhosts = m_controller->confirmGhostRemove();
    if ((wantsBulk || wantsGhosts) && !m_alert) {
        m_alertForBulk = wantsBulk;
        auto *alert = new QMessageBox(QMessageBox::Warning,
                                      wantsBulk ? m_controller->bulkUninstallTitle() : m_controller->ghostRemovalTitle(),
                                      wantsBulk ? m_controller->bulkUninstallTitle() : m_controller->ghostRemovalTitle(),
                                      QMessageBox::NoButton, this);
        alert->setInformativeText(wantsBulk ? m_controller->bulkUninstallMessage() : m_controller->ghostRemovalMessage());
        alert->setWindowModality(Qt::WindowModal);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        QPushButton *cancel = alert->addButton(QMessageBox::Cancel);
        QPushButton *destroy = alert->addButton(wantsBulk ? QStringLiteral("Uninstall") : QStringLiteral("Move to Trash"),
                                                QMessageBox::DestructiveRole);
        alert->setDefaultButton(cancel);
        alert->setEscapeButton(cancel);
        connect(alert, &QMessageBox::finished, this, [this, alert, destroy] {
            const bool confirmed = alert->clickedButton() == destroy;
            // Closed: a new request may raise a new alert before this one is gone.
            m_alert = nullptr;
            if (m_alertForBulk) {
                m_controller->dismissBulkUninstall();
                if (confirmed)
                    m_controller->uninstallSelectedApps();
            } else {
                m_controller->dismissGhostRemoval();
                if (confirmed)
                    m_controller->removeSelectedGhosts();
            }
        });
        m_alert = alert;
        alert->open();
    }
}

void AppManagerView::placeBanner()
{
    if (!m_banner->isVisible())
        return;
    const int width = qMin(this->width() - 80, 640);
    m_banner->setFixedWidth(qMax(200, width));
    m_banner->adjustSize();
    m_banner->move((this->width() - m_banner->width()) / 2, (height() - m_banner->height()) / 2);
    m_banner->raise();
}

void AppManagerView::rescan()
{
    refreshActiveTab();
}

void AppManagerView::selectFirst()
{
    AppManagerListView *list = m_controller->activeTab() == Tab::Installed ? m_installedList : m_ghostList;
    if (list->rows()->rowCount() == 0)
        return;
    list->setCurrentIndex(list->rows()->index(0));
    list->setFocus();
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

void AppManagerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeBanner();
}

#include "moc_AppManagerView.cpp"
