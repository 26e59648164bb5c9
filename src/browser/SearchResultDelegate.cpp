/*
 * Paints each Search row from the SearchResult stored under ResultRole. It builds a
 * SearchRowLayout from the row rectangle, so its cells line up with the header's titles and with
 * the list view's hit testing. paint draws the selection tint, a bottom divider, the coloured
 * symbol, the name, path, size and age texts and the two action buttons, then the current-row
 * mark. helpEvent uses the same layout to pick a tooltip for the path cell or a button.
 */
#include "SearchResultDelegate.h"

#include "browser/SearchResultsModel.h"
#include "browser/SearchRowLayout.h"
#include "browser/SearchView.h"
#include "foundation/Color.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int IconSize = 14;
constexpr int IconFrame = 18;
constexpr int IconGap = 10;
constexpr int CellGap = 8;
constexpr int ActionIconSize = 11;

QFont pixelFont(int size, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

// Each text is elided to its cell's width, so it never spills into the next cell. The single-line
// flag makes line breaks in a name draw as spaces instead of wrapping.
void drawText(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment alignment, Qt::TextElideMode elide)
{
    painter->setFont(font);
    painter->setPen(color);
    const QString shown = QFontMetrics(font).elidedText(text, elide, rect.width());
    painter->drawText(rect, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void drawActionButton(QPainter *painter, const QRect &rect, const QString &symbol, qreal ratio)
{
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::raised());
    painter->drawRoundedRect(QRectF(rect), 4, 4);
    const QPixmap glyph = SymbolIcon::pixmap(symbol, Theme::textMuted(), ActionIconSize, ratio);
    // Centres the 11-pixel glyph; in a 22-pixel button whose left edge is at 100, the glyph starts
    // at 105.5.
    const QPointF at(rect.left() + (rect.width() - ActionIconSize) / 2.0,
                     rect.top() + (rect.height() - ActionIconSize) / 2.0);
    painter->drawPixmap(at, glyph);
}

} // namespace

QString SearchResultDelegate::sizeText(qint64 size, bool isDirectory)
{
    // Folders show an em dash, because size holds the folder entry's own size and not the size of
    // its contents.
    return isDirectory ? QStringLiteral("—") : formatBytes(size);
}

QString SearchResultDelegate::openButtonText()
{
    return QStringLiteral("Open");
}

QString SearchResultDelegate::revealButtonText()
{
    return QStringLiteral("Reveal in ") + PlatformText::fileManagerName();
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    const SearchResult result = index.data(SearchResultsModel::ResultRole).value<SearchResult>();
    const SearchRowLayout layout(option.rect);
    // A painter without a device falls back to a ratio of 1, so the pixmaps are made at logical
    // size.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Selection comes from the model's IsSelectedRole and not from the view, which keeps no
    // selection of its own.
    if (index.data(SearchResultsModel::IsSelectedRole).toBool()) {
        QColor tint = Theme::blue();
        tint.setAlphaF(0.10f);
        painter->fillRect(option.rect, tint);
    }
    // QRect::bottom is top + height − 1, so the divider covers the row's last pixel row.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), Theme::divider());

    const QRect iconFrame(layout.name.left(), layout.name.top(), IconFrame, layout.name.height());
    const QPixmap icon = SymbolIcon::pixmap(result.icon(), Color::fromHex(result.iconColor()), IconSize, ratio);
    // The 14-pixel icon is centred in its 18-pixel frame, 2 pixels in from each side.
    painter->drawPixmap(QPointF(iconFrame.left() + (IconFrame - IconSize) / 2.0,
                                iconFrame.top() + (iconFrame.height() - IconSize) / 2.0),
                        icon);
    // The name starts after the icon frame and a 10-pixel gap, and stops 8 pixels short of the
    // path cell.
    const QRect nameText = layout.name.adjusted(IconFrame + IconGap, 0, -CellGap, 0);
    drawText(painter, nameText, DisplayName::of(result.name), pixelFont(13, QFont::Medium), Theme::textPrimary(),
             Qt::AlignLeft, Qt::ElideRight);
    drawText(painter, layout.path.adjusted(0, 0, -CellGap, 0), DisplayName::of(result.path), Theme::monoFont10(),
             Theme::textFaint(), Qt::AlignLeft, Qt::ElideMiddle);
    drawText(painter, layout.size, sizeText(result.size, result.isDirectory), pixelFont(12), Theme::textMuted(),
             Qt::AlignRight, Qt::ElideLeft);
    drawText(painter, layout.modified, SearchView::relativeDateString(result.modified), pixelFont(11),
             Theme::textMuted(), Qt::AlignRight, Qt::ElideLeft);

    drawActionButton(painter, layout.openButton, QStringLiteral("arrow.up.forward.app"), ratio);
    drawActionButton(painter, layout.revealButton, QStringLiteral("folder"), ratio);
    // The state is restored before the current-row mark, so the mark paints with the caller's
    // painter settings.
    painter->restore();
    ListKeys::paintCurrentMark(painter, option, 3);
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return {option.rect.width(), SearchRowLayout::RowHeight};
}

bool SearchResultDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                     const QModelIndex &index)
{
    // Help events other than tooltips, and events outside any row, get the base class's handling.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const SearchRowLayout layout(option.rect);
    QString tip;
    if (layout.path.contains(event->pos()))
        tip = DisplayName::of(index.data(SearchResultsModel::PathRole).toString());
    else if (layout.openButton.contains(event->pos()))
        tip = openButtonText();
    else if (layout.revealButton.contains(event->pos()))
        tip = revealButtonText();
    // Over a cell without a tip, any open tooltip is hidden, so a tip from another cell does not
    // linger. Returning true marks the event as handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

#include "moc_SearchResultDelegate.cpp"
