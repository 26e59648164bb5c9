/*
 * Paints its whole rectangle as one antialiased, borderless rounded shape in the colour and radius
 * given at construction.
 */
#include "RoundedFill.h"

#include <QPainter>

RoundedFill::RoundedFill(const QColor &color, qreal radius, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_radius(radius)
{
}

void RoundedFill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

#include "moc_RoundedFill.cpp"
