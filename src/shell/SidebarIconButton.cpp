/*
 * Draws a fixed 28 × 28 button with a rounded 1-px frame, the symbol's pixmap centred inside and a
 * focus ring on top. The frame colour switches when the pointer is over it, and QAbstractButton
 * supplies the click and key behaviour.
 */
#include "SidebarIconButton.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

SidebarIconButton::SidebarIconButton(const QString &symbol, const QString &accessibleName, const QString &toolTip,
                                     QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(symbol)
{
    // The fixed size matches sizeHint(), so layouts never stretch the frame.
    setFixedSize(28, 28);
    setToolTip(toolTip);
    setAccessibleName(accessibleName);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

void SidebarIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(underMouse() ? Theme::textFaint() : Theme::border(), 1));
    painter.setBrush(Theme::background());
    // The half-pixel inset puts the 1-px pen on pixel centres, so the stroke is neither blurred
    // nor clipped at the widget's edge.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    const QPixmap icon = SymbolIcon::pixmap(m_symbol, Theme::textMuted(), 13, devicePixelRatioF());
    // The 13-px icon is centred: (28 − 13) / 2 = 7.5 on each axis.
    painter.drawPixmap(QPointF((width() - 13) / 2.0, (height() - 13) / 2.0), icon);
    FocusRing::paint(painter, this, 6);
}

#include "moc_SidebarIconButton.cpp"
