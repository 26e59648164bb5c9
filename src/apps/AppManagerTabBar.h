#pragma once

// The App Manager's tab bar: the Installed and Ghost Files tabs, one of them active, the ghost count badge,
// and the export button on the active tab; a tab list of two page tabs to screen readers. Says which tab
// was chosen; the page switches. GUI thread.

#include "apps/AppManagerController.h"

#include <QWidget>

class AppManagerTab;
class PillButton;
class QLabel;

class AppManagerTabBar : public QWidget
{
    Q_OBJECT

public:
    explicit AppManagerTabBar(AppManagerController &controller, QWidget *parent = nullptr);

    AppManagerTab *tabButton(AppManagerController::Tab tab) const;
    void refresh();

Q_SIGNALS:
    // Once per choice: a press or toggle onto the other tab, or a click on the active one (which selects it
    // again).
    void tabChosen(AppManagerController::Tab tab);
    void exportRequested();

private:
    AppManagerController &m_controller;
    AppManagerTab *m_tabButtons[2] = {};
    PillButton *m_exportButtons[2] = {};
    QLabel *m_ghostBadge = nullptr;
    bool m_pressedOnShownTab = false;
};
