/*
 * Paints one rounded Search chip: a symbol pixmap and its label, centred together as one group.
 * Kind chips are checkable and auto-exclusive, and they draw only a translucent blue fill when
 * checked. Suggestion chips always draw a bordered surface pill. labelFont and symbolSize feed
 * both sizeHint and paintEvent, so the measured width and the painted width agree.
 */
#include "SearchChip.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QPainter>

namespace {

constexpr int PadX = 10;
constexpr int PadY = 5;
constexpr int Gap = 4;
constexpr qreal Radius = 14;

} // namespace

SearchChip::SearchChip(Style style, const QString &symbol, const QString &label, QWidget *parent)
    : QAbstractButton(parent)
    , m_style(style)
    , m_symbol(symbol)
{
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Kind chips are one choice among siblings: the chosen one is checked, for screen readers too.
    setCheckable(style == Style::Kind);
    // Auto-exclusive buttons with the same parent widget act as one group, so checking one Kind
    // chip unchecks its Kind siblings.
    setAutoExclusive(style == Style::Kind);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont SearchChip::labelFont() const
{
    QFont font;
    font.setPixelSize(11);
    font.setWeight(m_style == Style::Kind ? QFont::Medium : QFont::Normal);
    return font;
}

QSize SearchChip::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    const int content = qMax(symbolSize(), metrics.height());
    // The width is padding + 10-pixel symbol + 4-pixel gap + label + padding; a 30-pixel label
    // gives 10 + 10 + 4 + 30 + 10 = 64. The height is the taller of the symbol and the font, plus
    // 5 pixels above and below.
    return {PadX + symbolSize() + Gap + metrics.horizontalAdvance(text()) + PadX, content + 2 * PadY};
}

void SearchChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset puts the 1-pixel border on pixel centres, so antialiasing draws it
    // sharp instead of blurring it over two pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // The radius is capped at half the height, so a 24-pixel-high chip gets a radius of 12 and its
    // ends are full semicircles.
    const qreal radius = qMin(Radius, frame.height() / 2);

    QColor ink = Theme::textMuted();
    if (m_style == Style::Kind) {
        if (isChecked()) {
            ink = Theme::blue();
            QColor fill = Theme::blue();
            fill.setAlphaF(0.15f);
            painter.setPen(Qt::NoPen);
            painter.setBrush(fill);
            painter.drawRoundedRect(frame, radius, radius);
        }
    } else {
        painter.setPen(QPen(Theme::border(), 1));
        painter.setBrush(Theme::surface());
        painter.drawRoundedRect(frame, radius, radius);
    }

    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    const int contentWidth = symbolSize() + Gap + metrics.horizontalAdvance(text());
    // The offset centres symbol, gap and label as one group; a 100-pixel chip with 64 pixels of
    // content starts drawing at 18.
    const qreal left = (width() - contentWidth) / 2.0;
    const QPixmap glyph = SymbolIcon::pixmap(m_symbol, ink, symbolSize(), devicePixelRatioF());
    painter.drawPixmap(QPointF(left, (height() - symbolSize()) / 2.0), glyph);
    painter.setFont(font);
    painter.setPen(ink);
    // The label's rectangle starts after the symbol and the gap and runs to the chip's right edge.
    painter.drawText(QRectF(left + symbolSize() + Gap, 0, width() - left - symbolSize() - Gap, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text());
    // The focus ring follows the same inset frame and radius as the chip's fill.
    FocusRing::paint(painter, this, frame, radius);
}

#include "moc_SearchChip.cpp"
