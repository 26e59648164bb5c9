/*
 * Draws a plain button as a rounded search field: a magnifying glass, the placeholder text and, on
 * the right, a badge with the shortcut. badgeText feeds both the tooltip and the paint, so the two
 * always show the same shortcut.
 */
#include "SearchPill.h"

#include "foundation/FocusRing.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int ContentWidth = 240;
constexpr int PadX = 10;
constexpr int PadY = 6;

} // namespace

SearchPill::SearchPill(QWidget *parent)
    : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setText(QStringLiteral("Search files..."));
    setToolTip(QStringLiteral("Open Search (%1)").arg(badgeText()));
    setAccessibleName(QStringLiteral("Open Search"));
}

QString SearchPill::badgeText() const
{
    return PlatformText::shortcutText(QKeySequence(QStringLiteral("Ctrl+K")));
}

// The width is fixed: 240 plus 10 on each side, 260. The height is the taller of the text line and
// the badge (its line plus 4), plus 6 above and below; with a 15-pixel text line and a 13-pixel
// badge line, max(15, 17) + 12 = 29.
QSize SearchPill::sizeHint() const
{
    const QFontMetrics text(Theme::font(12));
    const QFontMetrics badge(Theme::font(10, QFont::Medium));
    const int contentHeight = qMax(text.height(), badge.height() + 4);
    return {ContentWidth + 2 * PadX, contentHeight + 2 * PadY};
}

void SearchPill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting by half a pixel puts the 1-pixel pen on pixel centres, so the border is drawn
    // sharp and is not clipped at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Theme::background());
    painter.drawRoundedRect(frame, 8, 8);

    const QRect content = rect().adjusted(PadX, PadY, -PadX, -PadY);
    const QPixmap glass = SymbolIcon::pixmap(QStringLiteral("magnifyingglass"), Theme::textFaint(), 11,
                                             devicePixelRatioF());
    // The glyph is 11 pixels tall, so placing its top 5.5 above the content's centre centres it
    // vertically.
    painter.drawPixmap(QPointF(content.left(), content.center().y() - 5.5), glass);

    painter.setFont(Theme::font(12));
    painter.setPen(Theme::textFaint());
    // The text starts past the 11-pixel glyph and a 6-pixel gap, and gets half the content width,
    // leaving the right half to the badge.
    const QRect textRect(content.left() + 11 + 6, content.top(), content.width() / 2, content.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());

    const QFont badgeFont = Theme::font(10, QFont::Medium);
    const QFontMetrics metrics(badgeFont);
    const QString badge = badgeText();
    const QSize badgeSize(metrics.horizontalAdvance(badge) + 8, metrics.height() + 4);
    // QRect::right() is left plus width minus one, hence the +1: the badge's right edge lands
    // exactly on the content's. Its 4 extra pixels of height match the badge.height() + 4 in
    // sizeHint.
    const QRect badgeRect(content.right() - badgeSize.width() + 1, content.center().y() - badgeSize.height() / 2,
                          badgeSize.width(), badgeSize.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::raised());
    painter.drawRoundedRect(badgeRect, 3, 3);
    painter.setFont(badgeFont);
    painter.setPen(Theme::textFaint());
    painter.drawText(badgeRect, Qt::AlignCenter, badge);
    FocusRing::paint(painter, this, 8);
}

#include "moc_SearchPill.cpp"
