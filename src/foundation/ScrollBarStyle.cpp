/*
 * Styles both scroll bars of an area with one style sheet: a 10-pixel bar whose handle takes the
 * theme border colour and turns the faint text colour on hover.
 */
#include "ScrollBarStyle.h"

#include "foundation/Theme.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

void ScrollBarStyle::apply(QAbstractScrollArea *area)
{
    const QString sheet = QStringLiteral(
        "QScrollBar { background: transparent; border: none; margin: 0; }"
        "QScrollBar:vertical { width: 10px; }"
        "QScrollBar:horizontal { height: 10px; }"
        "QScrollBar::handle { background: %1; border-radius: 3px; }"
        "QScrollBar::handle:hover { background: %2; }"
        "QScrollBar::handle:disabled { background: transparent; }"
        "QScrollBar::handle:vertical { min-height: 24px; margin: 2px 2px 2px 2px; }"
        "QScrollBar::handle:horizontal { min-width: 24px; margin: 2px 2px 2px 2px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }")
                              .arg(Theme::border().name(), Theme::textFaint().name());
    // The sheet is set on each bar rather than on the area, so it does not cascade to the area's
    // viewport or its contents.
    area->verticalScrollBar()->setStyleSheet(sheet);
    area->horizontalScrollBar()->setStyleSheet(sheet);
}
