/*
 * Paints a fixed square: a fill of the colour at the fill opacity, as a circle or rounded square,
 * with the symbol's pixmap in the full colour centred on it. The setters store and schedule a
 * repaint.
 */
#include "SymbolBadge.h"

#include "foundation/DecorativeImage.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

SymbolBadge::SymbolBadge(const QString &symbol, int side, int symbolSize, qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_symbolSize(symbolSize)
    , m_radius(cornerRadius)
    , m_color(Qt::white)
{
    setFixedSize(side, side);
    // Leaves the corners outside the shape to the parent's background.
    setAttribute(Qt::WA_TranslucentBackground);
    // Always beside a text that says what it shows.
    DecorativeImage::mark(this);
}

void SymbolBadge::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolBadge::setColor(const QColor &color, qreal fillOpacity)
{
    m_color = color;
    m_fillOpacity = fillOpacity;
    update();
}

void SymbolBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = m_color;
    fill.setAlphaF(m_fillOpacity);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF box(rect());
    // A negative radius picks the circle; zero gives sharp corners.
    if (m_radius < 0)
        painter.drawEllipse(box);
    else
        painter.drawRoundedRect(box, m_radius, m_radius);
    const QPixmap icon = SymbolIcon::pixmap(m_symbol, m_color, m_symbolSize, devicePixelRatioF());
    // Centred: side 32 with symbolSize 16 puts the pixmap at (8, 8).
    painter.drawPixmap(QPointF((width() - m_symbolSize) / 2.0, (height() - m_symbolSize) / 2.0), icon);
}

#include "moc_SymbolBadge.cpp"
