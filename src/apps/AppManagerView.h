#pragma once

// The App Manager page: a left column with the header (title, Refresh/Cancel, figures, search and sort),
// the Installed / Ghost Files tabs with their selection bars and lists, and a detail area on the right
// that shows the shown record's pane, the bulk-selection panel or a placeholder. The uninstall sheet,
// the two confirmations and the result banner sit over it. Page state and removals live in the
// controller; the lists and ticks in the shared AppService.

#include "apps/AppManagerController.h"
#include "apps/UninstallSheet.h"
#include "foundation/PageCommands.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <optional>

class AppManagerListModel;
class AppManagerListView;
class AppManagerTab;
class PillButton;
class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class ResultBanner;

class AppManagerView : public QWidget, public PageCommands
{
    Q_OBJECT

public:
    explicit AppManagerView(QWidget *parent = nullptr, AppService &service = AppService::shared());

    AppManagerController &controller() { return *m_controller; }

    QList<RealInstalledApp> filteredApps() const;
    QList<GhostApp> filteredGhosts() const;

    // Clears the shown records and the search; the Ghost Files tab scans when its list is empty.
    void selectTab(AppManagerController::Tab tab);
    // Ctrl+R: reloads the active tab's list unless its scan runs.
    void refreshActiveTab();
    // The header button: the refresh, or the stop of the active tab's scan.
    void refreshOrStop();
    // Writes the active tab's list as CSV where the save chooser says, then shows it.
    void exportCsv();

    // What the detail area holds now.
    enum class Detail { Placeholder, AppPane, GhostPane, BulkPanel };
    Detail detail() const { return m_detail; }

    AppManagerListView *installedList() const { return m_installedList; }
    PillButton *refreshButton() const { return m_refresh; }
    AppManagerListView *ghostList() const { return m_ghostList; }
    AppManagerTab *tabButton(AppManagerController::Tab tab) const;
    ResultBanner *banner() const { return m_banner; }
    UninstallSheet *sheet() const { return m_sheet; }
    QMessageBox *alert() const { return m_alert; }
    QWidget *detailWidget() const { return m_detailWidget; }

    void rescan() override;
    void selectFirst() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildHeader();
    QWidget *buildTabBar();
    QWidget *buildInstalledTab();
    QWidget *buildGhostsTab();
    void refresh();
    void refreshLists();
    void refreshDetail();
    // Where the keyboard was in a detail pane: the focused control's name and its place among the stops.
    struct FocusPlace {
        QString name;
        int index = -1;
    };
    static std::optional<FocusPlace> focusPlace(QWidget *pane);
    static void restoreFocus(QWidget *pane, const FocusPlace &place);
    static QList<QWidget *> tabStopsOf(QWidget *pane);
    void refreshSheetAndAlerts();
    void placeBanner();
    void setSearch(const QString &text);
    void showRowMenu(const QUuid &appId, const QPoint &globalPos);

    AppManagerController *m_controller;
    bool m_appeared = false;

    PillButton *m_refresh = nullptr;
    QLabel *m_installedCount = nullptr;
    QLabel *m_totalSize = nullptr;
    QWidget *m_ghostStat = nullptr;
    QLabel *m_ghostSize = nullptr;
    QLineEdit *m_search = nullptr;
    PillButton *m_clearSearch = nullptr;
    PillButton *m_sort = nullptr;
    AppManagerTab *m_tabButtons[2] = {};
    PillButton *m_exportButtons[2] = {};
    QLabel *m_ghostBadge = nullptr;
    QStackedWidget *m_content = nullptr;
    QStackedWidget *m_installedStack = nullptr;
    QStackedWidget *m_ghostStack = nullptr;
    PillButton *m_selectAllApps = nullptr;
    QLabel *m_selectedAppsText = nullptr;
    PillButton *m_uninstallSelected = nullptr;
    PillButton *m_selectAllGhosts = nullptr;
    PillButton *m_removeGhosts = nullptr;
    AppManagerListModel *m_installedRows = nullptr;
    AppManagerListModel *m_ghostRows = nullptr;
    AppManagerListView *m_installedList = nullptr;
    AppManagerListView *m_ghostList = nullptr;

    QWidget *m_detailHolder = nullptr;
    QPointer<QWidget> m_detailWidget;
    Detail m_detail = Detail::Placeholder;
    QString m_detailKey;

    ResultBanner *m_banner = nullptr;
    QPointer<UninstallSheet> m_sheet;
    QPointer<QMessageBox> m_alert;
    bool m_alertForBulk = false;
};
