#include "SymbolIconEngine.h"

#include "SymbolIcon.h"

#include <QPaintDevice>
#include <QPainter>

#include <algorithm>

// Every mode and state draws the same tint: the views choose the colour for disabled and selected
// controls themselves, and a second dimming by Qt would draw them too faint.

SymbolIconEngine::SymbolIconEngine(const QString &name, const QColor &tint)
    : m_name(name)
    , m_tint(tint)
{
}

void SymbolIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State)
{
    const int side = std::min(rect.width(), rect.height());
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QPixmap drawn = SymbolIcon::pixmap(m_name, m_tint, side, ratio);
    if (drawn.isNull())
        return;
    const QRect target(rect.x() + (rect.width() - side) / 2, rect.y() + (rect.height() - side) / 2, side,
                       side);
    painter->drawPixmap(target, drawn);
}

QPixmap SymbolIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap SymbolIconEngine::scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal)
{
    // QIcon passes the size already in device pixels and sets the ratio on the result itself.
    return SymbolIcon::pixmap(m_name, m_tint, std::min(size.width(), size.height()), 1.0);
}

QIconEngine *SymbolIconEngine::clone() const
{
    return new SymbolIconEngine(m_name, m_tint);
}

QString SymbolIconEngine::key() const
{
    return QStringLiteral("SymbolIconEngine");
}

bool SymbolIconEngine::isNull()
{
    return false;
}
