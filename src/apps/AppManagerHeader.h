#pragma once

// The App Manager's header: the title with Refresh (Cancel while the active tab scans), the Installed,
// Total Size and Ghost Files figures, the search field and the sort menu. Shows the controller's state;
// the page decides what a refresh press and an edited search do. GUI thread.

#include <QWidget>

class AppManagerController;
class PillButton;
class QLabel;
class QLineEdit;

class AppManagerHeader : public QWidget
{
    Q_OBJECT

public:
    explicit AppManagerHeader(AppManagerController &controller, QWidget *parent = nullptr);

    PillButton *refreshButton() const { return m_refresh; }
    void clearSearch();
    void refresh();

Q_SIGNALS:
    void refreshPressed();
    void searchEdited(const QString &text);

private:
    void showSortMenu();

    AppManagerController &m_controller;
    PillButton *m_refresh = nullptr;
    QLabel *m_installedCount = nullptr;
    QLabel *m_totalSize = nullptr;
    QWidget *m_ghostStat = nullptr;
    QLabel *m_ghostSize = nullptr;
    QLineEdit *m_search = nullptr;
    PillButton *m_clearSearch = nullptr;
    PillButton *m_sort = nullptr;
};
