#pragma once

// What a person hovering over, and a screen reader walking, a painted list row finds.

#include <QAccessible>
#include <QPoint>
#include <QString>

class QAbstractItemView;
class QAccessibleInterface;

namespace RowRegions {

// The help text a pointer resting at point (viewport coordinates) shows; empty when none shows.
QString toolTipAt(QAbstractItemView *view, const QPoint &point);
// The accessibility node of the view's row.
QAccessibleInterface *rowNode(QAbstractItemView *view, int row);
// The names of the row's parts, in order.
QStringList regionNames(QAbstractItemView *view, int row);
// Presses part number region of the row through its accessible press action.
void press(QAbstractItemView *view, int row, int region);

} // namespace RowRegions
