#pragma once

// Tab in the order a part of a page reads: its controls as its layouts place them, top to bottom and, along a row,
// left to right, a control before the controls inside it. Controls made after the part was built (rows that come
// with a scan's results) join Tab's chain at the window's end; a part that makes them puts them in their place
// again. GUI thread.

#include <QList>

class QWidget;

class ReadingOrder
{
public:
    // The widgets under root that Tab may stop at (shown or not), in reading order.
    static QList<QWidget *> controls(QWidget *root);
    // Tab's chain through root's controls in that order, where they begin in the window's chain.
    static void apply(QWidget *root);
};
