/*
 * Paints a quick-action button by hand: a bordered rounded tile, the action's symbol centred near
 * the top, and its name below, elided to fit. The focus ring is painted last, over everything
 * else.
 */
#include "QuickActionTile.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

namespace {

constexpr int VerticalPadding = 12;
constexpr int SymbolSize = 18;
constexpr int Spacing = 8;
constexpr int TextHeight = 15;
constexpr qreal Radius = 8;

} // namespace

QuickActionTile::QuickActionTile(const QuickAction &action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(action)
{
    setText(action.name);
    setAccessibleName(action.name);
    // Tab focus only, so clicking a tile does not take the keyboard focus.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    // The height is fixed and the width expands, so the tiles in one row split its width.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize QuickActionTile::sizeHint() const
{
    // The height is 12 * 2 + 18 + 8 + 15 = 65 and matches the paint layout below; the width is
    // only a preference.
    return {100, VerticalPadding * 2 + SymbolSize + Spacing + TextHeight};
}

QSize QuickActionTile::minimumSizeHint() const
{
    return {40, sizeHint().height()};
}

void QuickActionTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::background());
    // The half-pixel inset puts the 1-pixel border on pixel centres, so no edge of it is clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), Radius, Radius);
    const QPixmap symbol = SymbolIcon::pixmap(m_action.icon, Theme::textMuted(), SymbolSize, devicePixelRatioF());
    painter.drawPixmap(QPointF((width() - SymbolSize) / 2.0, VerticalPadding), symbol);
    painter.setFont(Theme::font(11));
    painter.setPen(Theme::textSecondary());
    // The text area starts below the symbol at y = 12 + 18 + 8 = 38 and is inset 4 pixels on each
    // side; a longer name ends in an ellipsis.
    const QRect textArea(4, VerticalPadding + SymbolSize + Spacing, width() - 8, TextHeight);
    painter.drawText(textArea, Qt::AlignCenter,
                     painter.fontMetrics().elidedText(m_action.name, Qt::ElideRight, textArea.width()));
    FocusRing::paint(painter, this, Radius);
}

#include "moc_QuickActionTile.cpp"
