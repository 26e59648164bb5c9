/*
 * Paints the capsule from two rounded rectangles, both with radius half the height so their ends
 * are round: the full-width track in the theme's raised colour, then the fill, whose width
 * fillWidth() works out from the bytes over the denominator.
 */
#include "AppSizeBar.h"

#include "foundation/Theme.h"

#include <QPainter>

AppSizeBar::AppSizeBar(qint64 bytes, qint64 denominator, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_bytes(bytes)
    , m_denominator(qMax<qint64>(1, denominator))
    , m_color(color)
{
    setFixedHeight(4);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

qreal AppSizeBar::fillWidth(qreal width, qint64 bytes, qint64 denominator)
{
    const qreal share = width * double(qMax<qint64>(0, bytes)) / double(qMax<qint64>(1, denominator));
    // E.g. width 200, bytes 50 of 100 gives 100; 0 bytes gives the 2-point floor; bytes over the
    // denominator stop at 200. A bar narrower than 2 still gets 2, since the upper bound is never
    // below it.
    return qBound(2.0, share, qMax(2.0, width));
}

void AppSizeBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(rect(), radius, radius);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(0, 0, fillWidth(width(), m_bytes, m_denominator), height()), radius, radius);
}

#include "moc_AppSizeBar.cpp"
