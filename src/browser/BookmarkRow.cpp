/*
 * Draws one favourites row by hand: a symbol centred in a fixed box, then the display name elided
 * in the middle, and a focus ring. While the row is current it gets a faint blue fill, a blue
 * symbol and a medium-weight name. Sizes come from the same padding and box constants that
 * paintEvent uses, and they are measured with the medium font so that the hint stays the same when
 * the row becomes current. The Menu key becomes a context-menu request.
 */
#include "BookmarkRow.h"

#include "foundation/DisplayName.h"
#include "foundation/FocusRing.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QKeyEvent>
#include <QPainter>

namespace {
constexpr int SymbolSize = 11;
constexpr int SymbolBox = 16;
constexpr int Spacing = 8;
constexpr int PaddingX = 8;
constexpr int PaddingY = 5;

QFont nameFont(bool current)
{
    return Theme::font(12, current ? QFont::Medium : QFont::Normal);
}
} // namespace

BookmarkRow::BookmarkRow(const QString &name, const QString &symbol, const QString &path, bool isUserBookmark,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_name(name)
    , m_shownName(DisplayName::of(name))
    , m_symbol(symbol)
    , m_path(path)
    , m_isUserBookmark(isUserBookmark)
{
    setAccessibleName(m_shownName);
    setToolTip(DisplayName::of(path));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BookmarkRow::setCurrent(bool current)
{
    // Setting the same state again skips the repaint.
    if (m_current == current)
        return;
    m_current = current;
    update();
}

QSize BookmarkRow::sizeHint() const
{
    const QFontMetrics metrics(nameFont(true));
    // A name 60 px wide gives a width of 8*2 + 16 + 8 + 60 = 100. The height is 10 plus the larger
    // of 16 and the font height.
    return {PaddingX * 2 + SymbolBox + Spacing + metrics.horizontalAdvance(m_shownName),
            PaddingY * 2 + std::max(SymbolBox, metrics.height())};
}

QSize BookmarkRow::minimumSizeHint() const
{
    // The minimum width has no room for the name, so the layout may shrink the row to its symbol,
    // and the name is then elided to fit.
    return {PaddingX * 2 + SymbolBox + Spacing, sizeHint().height()};
}

void BookmarkRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_current) {
        QColor fill = Theme::blue();
        fill.setAlphaF(0.10f);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), 4, 4);
    }
    const QColor symbolColor = m_current ? Theme::blue() : Theme::textMuted();
    const qreal centreY = height() / 2.0;
    const QPixmap icon = SymbolIcon::pixmap(m_symbol, symbolColor, SymbolSize, devicePixelRatioF());
    // The 11 px symbol is centred in the 16 px box, at x = 8 + 2.5 and 5.5 above the row's
    // vertical centre.
    painter.drawPixmap(QPointF(PaddingX + (SymbolBox - SymbolSize) / 2.0, centreY - SymbolSize / 2.0), icon);

    const QFont font = nameFont(m_current);
    painter.setFont(font);
    painter.setPen(m_current ? Theme::blue() : Theme::textPrimary());
    const int x = PaddingX + SymbolBox + Spacing;
    // The name runs from just after the symbol box to the right padding, and it is elided to that
    // width.
    const QRect textRect(x, 0, width() - x - PaddingX, height());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QFontMetrics(font).elidedText(m_shownName, Qt::ElideMiddle, textRect.width()));
    FocusRing::paint(painter, this, 4);
}

void BookmarkRow::keyPressEvent(QKeyEvent *event)
{
    // The key only opens a menu when the owner has asked for custom context menus. The request is
    // given a point at the left padding, halfway down, so the menu opens at the row's start; any
    // other key goes to the button.
    if (ListKeys::command(event) == ListKeys::Command::Menu && contextMenuPolicy() == Qt::CustomContextMenu) {
        Q_EMIT customContextMenuRequested(QPoint(PaddingX, height() / 2));
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

#include "moc_BookmarkRow.cpp"
