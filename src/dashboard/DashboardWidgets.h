#pragma once

// Small builders the Dashboard's pages share: a card header's symbol and title, the blue link buttons,
// Refresh, a divider line, and the popping up of a row's menu. GUI thread.

#include <QString>

class PillButton;
class QHBoxLayout;
class QMenu;
class QPoint;
class QWidget;

class DashboardWidgets
{
public:
    DashboardWidgets() = delete;

    // The header's symbol and capitalised title, added to row.
    static void addSectionHeader(QHBoxLayout *row, const QString &symbol, const QString &title, QWidget *parent);
    static PillButton *linkButton(const QString &text, QWidget *parent);
    static PillButton *refreshButton(const QString &help, QWidget *parent);
    // A link to the Disk Analyzer, greyed with the reason while a disk scan runs.
    static void setAnalyzerLinkEnabled(PillButton *button, bool enabled);
    static QWidget *divider(QWidget *parent);
    // Shows menu at globalPos, with its first item highlighted when the keyboard opened it; it deletes itself once
    // closed.
    static void showMenu(QMenu *menu, const QPoint &globalPos, bool fromKeyboard = false);
};
