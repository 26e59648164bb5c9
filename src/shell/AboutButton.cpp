/*
 * Paints an About tile itself: a rounded card, a blue symbol centred above the elided label, and a
 * keyboard focus ring. Hover state flips on pointer enter and leave and triggers a repaint, and
 * the size hint is derived from the same constants the painting uses.
 */
#include "AboutButton.h"

#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"
#include "shell/SheetStyle.h"

#include <QPainter>

namespace {

constexpr int IconSize = 15;
constexpr int Spacing = 6;
constexpr int VerticalPadding = 12;

QFont labelFont()
{
    return Theme::font(11, QFont::DemiBold);
}

} // namespace

AboutButton::AboutButton(const QString &icon, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(icon)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize AboutButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // The width is the label's advance plus 16, at least 60; the height stacks padding, icon,
    // spacing, text line and padding, so a 14-pixel line gives 12 + 15 + 6 + 14 + 12 = 59.
    return QSize(qMax(60, metrics.horizontalAdvance(text()) + 16),
                 VerticalPadding + IconSize + Spacing + metrics.height() + VerticalPadding);
}

QSize AboutButton::minimumSizeHint() const
{
    // Layouts may widen the tile but never shrink it below its hint.
    return sizeHint();
}

void AboutButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_hovering ? SheetStyle::withAlpha(Theme::blue(), 0.4) : Theme::border(), 1));
    painter.setBrush(m_hovering ? Theme::raised() : Theme::surface());
    // Half-pixel insets put the 1-pixel pen on pixel centres so the edge stays sharp.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);

    const QFontMetrics metrics(labelFont());
    const qreal contentHeight = IconSize + Spacing + metrics.height();
    const qreal top = (height() - contentHeight) / 2.0;
    painter.drawPixmap(QPointF((width() - IconSize) / 2.0, top),
                       SymbolIcon::pixmap(m_icon, Theme::blue(), IconSize, devicePixelRatioF()));
    painter.setFont(labelFont());
    painter.setPen(Theme::textPrimary());
    painter.drawText(QRectF(0, top + IconSize + Spacing, width(), metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(text(), Qt::ElideRight, width() - 8));
    // The ring appears only while the window marks the focus as having moved by keyboard.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        painter.setPen(QPen(Theme::blue(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 9, 9);
    }
}

void AboutButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovering = true;
    update();
}

void AboutButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovering = false;
    update();
}

#include "moc_AboutButton.cpp"
