/*
 * Builds the small widgets the Dashboard cards share: a section header that pairs a faint 11-point
 * symbol with a title, blue link buttons, a Refresh link built from one of them, a one-pixel
 * divider, and the popup of a row's context menu. Each builder parents what it makes to the
 * caller's widget or layout, so the caller's tree owns it.
 */
#include "DashboardWidgets.h"

#include "foundation/Labels.h"
#include "foundation/MenuFocus.h"
#include "foundation/PillButton.h"
#include "foundation/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>

void DashboardWidgets::addSectionHeader(QHBoxLayout *row, const QString &symbol, const QString &title, QWidget *parent)
{
    // The symbol and title get their own layout so their 6-pixel gap stays fixed whatever spacing
    // row itself uses.
    auto *pair = new QHBoxLayout;
    pair->setSpacing(6);
    pair->addWidget(Labels::symbol(symbol, 11, Theme::textFaint(), parent));
    pair->addWidget(Labels::sectionTitle(title, parent));
    row->addLayout(pair);
}

PillButton *DashboardWidgets::linkButton(const QString &text, QWidget *parent)
{
    auto *button = new PillButton(text, parent);
    button->setFont(Theme::font(12));
    button->setForeground(Theme::blue());
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

PillButton *DashboardWidgets::refreshButton(const QString &help, QWidget *parent)
{
    auto *button = linkButton(QStringLiteral("Refresh"), parent);
    button->setParts({{QStringLiteral("arrow.clockwise"), 11, 0}, {}});
    button->setSpacing(4);
    button->setToolTip(help);
    return button;
}

void DashboardWidgets::setAnalyzerLinkEnabled(PillButton *button, bool enabled)
{
    // Grey is its disabled look.
    button->setDimsWhenDisabled(false);
    button->setEnabled(enabled);
    // The colour switch alone marks the disabled state, which is why the button's own dimming is
    // turned off first: the two would otherwise stack into a fainter grey.
    button->setForeground(enabled ? Theme::blue() : Theme::textFaint());
    button->setToolTip(enabled ? QStringLiteral("Open the full Disk Analyzer.")
                               : QStringLiteral("Disabled while a disk scan is in progress."));
}

QWidget *DashboardWidgets::divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    Labels::fillBackground(line, Theme::divider());
    return line;
}

void DashboardWidgets::showMenu(QMenu *menu, const QPoint &globalPos, bool fromKeyboard)
{
    // popup() returns at once and callers build a new menu for each opening, so deleting on close
    // is what frees it.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
    // A menu opened from the keyboard starts on its first item, so the arrow keys and Enter act
    // without a first key press to reach it.
    if (fromKeyboard)
        MenuFocus::highlightFirstItem(menu);
}
