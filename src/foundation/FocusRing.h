#pragma once

// The outline custom-painted controls draw around themselves while they hold the keyboard focus, so
// a keyboard user sees where Space will act. Controls reached only by Tab use Qt::TabFocus, so a
// click never takes the keys away from a text field. GUI thread.

#include <QColor>
#include <QRectF>

class QPainter;
class QWidget;

namespace FocusRing {

// Draws the ring inside area when widget has the focus and the keyboard has moved focus in its
// window; nothing otherwise. An invalid colour is the
// accent blue; a control filled with that blue passes another.
void paint(QPainter &painter, const QWidget *widget, const QRectF &area, qreal radius, const QColor &color = {});
// The same around the widget's whole rectangle.
void paint(QPainter &painter, const QWidget *widget, qreal radius, const QColor &color = {});

} // namespace FocusRing
