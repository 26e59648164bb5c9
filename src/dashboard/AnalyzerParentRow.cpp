/*
 * Paints the ".." row as a button: a hover or keyboard-focus fill, the turn-up arrow and the
 * elided label, all in the theme's blue. The enter and leave handlers set the hover flag and
 * repaint; setParentName sets the text the painter reads.
 */
#include "AnalyzerParentRow.h"

#include "foundation/DisplayName.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

namespace {

constexpr int PadX = 8;
constexpr int PadY = 8;
constexpr int Spacing = 10;
constexpr int StripeWidth = 3;
constexpr int StripeHeight = 32;
constexpr int IconFrame = 18;
constexpr int IconSize = 14;

} // namespace

AnalyzerParentRow::AnalyzerParentRow(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Strong focus lets both Tab and a click give the row the keyboard, so Space can press it.
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void AnalyzerParentRow::setParentName(const QString &name)
{
    setText(QStringLiteral("..  ") + name);
    // An "&" in a folder's name makes no Alt shortcut: Alt and a letter open the menus.
    setShortcut(QKeySequence());
    setAccessibleName(DisplayName::of(text()));
    setAccessibleDescription(QStringLiteral("Go back to ") + DisplayName::of(name));
    update();
}

QSize AnalyzerParentRow::sizeHint() const
{
    // 32 + 2 × 8 = 48 pixels high.
    return {200, StripeHeight + 2 * PadY};
}

QSize AnalyzerParentRow::minimumSizeHint() const
{
    // Width 0 lets the row shrink with the card; the text elides instead.
    return {0, sizeHint().height()};
}

void AnalyzerParentRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Qt sets this attribute when focus last moved by Tab, so the blue outline marks keyboard
    // focus and a mouse hover gets the fill alone.
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (m_hovered || keyboardFocus) {
        painter.setPen(keyboardFocus ? QPen(Theme::blue(), 1) : Qt::NoPen);
        painter.setBrush(Theme::hover());
        // Inset by half a pixel so the 1-pixel outline lands on whole pixels inside the row.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    const int iconLeft = PadX + StripeWidth + Spacing;
    const QPixmap arrow = SymbolIcon::pixmap(QStringLiteral("arrow.turn.up.left"), Theme::blue(), IconSize,
                                             devicePixelRatioF());
    // The arrow's frame starts at 8 + 3 + 10 = 21, and the 14-pixel arrow sits centred in it at x
    // 23.
    painter.drawPixmap(QPointF(iconLeft + (IconFrame - IconSize) / 2.0, (height() - IconSize) / 2.0), arrow);
    const int textLeft = iconLeft + IconFrame + Spacing;
    const QFont font = Theme::font(13, QFont::Medium);
    painter.setFont(font);
    painter.setPen(Theme::blue());
    // Text starts at 21 + 18 + 10 = 49 and stops 8 short of the right edge.
    const QRect textRect(textLeft, 0, width() - textLeft - PadX, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(DisplayName::of(text()), Qt::ElideRight, textRect.width()));
}

void AnalyzerParentRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AnalyzerParentRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

#include "moc_AnalyzerParentRow.cpp"
