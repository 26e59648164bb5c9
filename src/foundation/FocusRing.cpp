#include "FocusRing.h"

#include "foundation/Theme.h"

#include <QPainter>
#include <QWidget>

namespace FocusRing {

void paint(QPainter &painter, const QWidget *widget, const QRectF &area, qreal radius, const QColor &color)
{
    // Only once the keyboard moved the focus in that window: a dialog's first focus is no cue.
    if (!widget->hasFocus() || !widget->window()->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.isValid() ? color : Theme::blue(), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(area.adjusted(0.75, 0.75, -0.75, -0.75), radius, radius);
    painter.restore();
}

void paint(QPainter &painter, const QWidget *widget, qreal radius, const QColor &color)
{
    paint(painter, widget, QRectF(widget->rect()), radius, color);
}

} // namespace FocusRing
