#pragma once

// The App Manager page: a left column with the header (title, Refresh/Cancel, figures, search and sort),
// the Installed / Ghost Files tabs and the list pane of the active tab, and a detail area on the right
// that shows the shown record's pane, the bulk-selection panel or a placeholder. The uninstall sheet,
// the two confirmations and the result banner sit over it. Page state and removals live in the
// controller; the lists and ticks in the shared AppService.

#include "apps/AppManagerController.h"
#include "apps/AppManagerDetailArea.h"
#include "apps/UninstallSheet.h"
#include "foundation/PageCommands.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

class AppManagerConfirmations;
class AppManagerHeader;
class AppManagerListView;
class AppManagerTab;
class AppManagerTabBar;
class GhostListPane;
class InstalledListPane;
class PillButton;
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
    // Ctrl+R: reloads the active tab's list unless its scan or a removal runs.
    void refreshActiveTab();
    // The header button: the refresh, or the stop of the active tab's scan.
    void refreshOrStop();
    // Writes the active tab's list as CSV where the save chooser says, then shows it.
    void exportCsv();

    // What the detail area holds now.
    using Detail = AppManagerDetailArea::Detail;
    Detail detail() const { return m_detailArea->detail(); }

    AppManagerListView *installedList() const;
    PillButton *refreshButton() const;
    AppManagerListView *ghostList() const;
    AppManagerTab *tabButton(AppManagerController::Tab tab) const;
    ResultBanner *banner() const { return m_banner; }
    UninstallSheet *sheet() const;
    QMessageBox *alert() const;
    QWidget *detailWidget() const { return m_detailArea->detailWidget(); }

    void rescan() override;
    void selectFirst() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void placeBanner();
    // A failure that offers a way on takes the keyboard from the removal it reports.
    void focusFailureAction();
    // The shown app's Uninstall, else the list (or the page's first control while no rows show): where the keyboard
    // goes back to from the banner or a pane gone. The page put it there, not the user: a failure of the removal under
    // way still takes it.
    void focusWhereTheUserWas();
    void setSearch(const QString &text);

    AppManagerController *m_controller;
    bool m_appeared = false;

    AppManagerHeader *m_header = nullptr;
    AppManagerTabBar *m_tabBar = nullptr;
    QStackedWidget *m_content = nullptr;
    InstalledListPane *m_installedPane = nullptr;
    GhostListPane *m_ghostPane = nullptr;
    AppManagerDetailArea *m_detailArea = nullptr;
    ResultBanner *m_banner = nullptr;
    AppManagerConfirmations *m_confirmations = nullptr;
    // Where focusWhereTheUserWas() put the keyboard, until the user moves it on.
    QPointer<QWidget> m_keyboardPlaced;
    // It went to the page's first control only while the list did not show.
    bool m_listWhenShown = false;
};
