/*
 * Lays out and paints each list row from its model roles, with no widget per row. layout() is the
 * one place the row's geometry is derived. paint() draws into its rectangles, and helpEvent()
 * hit-tests the hidden marker with the same rectangles, so the two agree. The size and date
 * columns take FileListHeader's padding and widths, which keeps them under the header's columns.
 * Every row gets the same height from rowHeight(), whatever its item.
 */
#include "FileRowDelegate.h"

#include "browser/FileItemIcon.h"
#include "browser/FileListHeader.h"
#include "browser/FileListModel.h"
#include "foundation/DisplayName.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {
// Vertical padding above and below the taller of the icon box and the name's line.
constexpr int PaddingY = 6;
constexpr int IconSize = 14;
// The symbol is centred in a wider box, (18 - 14) / 2 = 2 pixels in from each side, and the name
// starts NameGap after the box.
constexpr int IconBox = 18;
constexpr int NameGap = 10;
constexpr int MarkerSize = 9;
constexpr int ColumnGap = 8;

// Hidden items' names are italic, and layout() measures with this same font, so the elision fits
// what paint() draws.
QFont nameFont(bool hidden)
{
    QFont font = Theme::font(13);
    font.setItalic(hidden);
    return font;
}
} // namespace

int FileRowDelegate::rowHeight()
{
    // With a 16-pixel font line this is 12 + max(18, 16) = 30; a font line taller than 18 makes
    // every row taller alike.
    return PaddingY * 2 + std::max(IconBox, QFontMetrics(nameFont(false)).height());
}

FileRowDelegate::Layout FileRowDelegate::layout(const QRect &rect, const QModelIndex &index)
{
    Layout parts;
    // One pixel comes off the bottom for the separator line that paint() draws on the row's last
    // pixel row.
    const QRect content = rect.adjusted(FileListHeader::PaddingX, 0, -FileListHeader::PaddingX, -1);
    parts.modified = QRect(content.right() + 1 - FileListHeader::ModifiedWidth, content.top(),
                           FileListHeader::ModifiedWidth, content.height());
    parts.size = QRect(parts.modified.left() - FileListHeader::SizeWidth, content.top(), FileListHeader::SizeWidth,
                       content.height());
    parts.icon = QRect(content.left() + (IconBox - IconSize) / 2, content.top() + (content.height() - IconSize) / 2,
                       IconSize, IconSize);

    const bool hidden = index.data(FileListModel::IsHiddenRole).toBool();
    const int nameLeft = content.left() + IconBox + NameGap;
    // The name gets what is left between the icon box and the size column, less ColumnGap. A
    // hidden item also gives up NameGap + MarkerSize = 19 pixels for the marker after it. In a
    // narrow view this can go negative, hence the clamps to 0.
    int available = parts.size.left() - ColumnGap - nameLeft;
    if (hidden)
        available -= NameGap + MarkerSize;
    const QFontMetrics metrics(nameFont(hidden));
    parts.shownName = metrics.elidedText(DisplayName::of(index.data(Qt::DisplayRole).toString()), Qt::ElideMiddle,
                                         std::max(0, available));
    const int nameWidth = metrics.horizontalAdvance(parts.shownName);
    // As wide as the elided text plus one pixel, but never wider than the space available, so the
    // marker follows the name itself rather than sitting at the size column.
    parts.name = QRect(nameLeft, content.top(), std::max(0, std::min(nameWidth + 1, available)), content.height());
    if (hidden) {
        parts.marker = QRect(parts.name.right() + 1 + NameGap, content.top() + (content.height() - MarkerSize) / 2,
                             MarkerSize, MarkerSize);
    }
    return parts;
}

void FileRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    const QRect rect = option.rect;
    if (index.data(FileListModel::IsSelectedRole).toBool()) {
        QColor tint = Theme::blue();
        tint.setAlphaF(0.15f);
        painter->fillRect(rect, tint);
    }
    painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), Theme::divider());

    const Layout parts = layout(rect, index);
    const bool hidden = index.data(FileListModel::IsHiddenRole).toBool();
    // Without a paint device the symbols are rendered for a pixel ratio of 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->setOpacity(hidden ? 0.5 : 1.0);
    painter->drawPixmap(parts.icon.topLeft(),
                        SymbolIcon::pixmap(index.data(FileListModel::SymbolRole).toString(),
                                           index.data(FileListModel::SymbolColorRole).value<QColor>(), IconSize, ratio));
    // Opacity returns to 1 before the link mark, so for hidden items only the symbol is dimmed.
    painter->setOpacity(1.0);
    if (index.data(FileListModel::IsLinkRole).toBool())
        FileItemIcon::drawLinkMark(painter, parts.icon, ratio);

    painter->setFont(nameFont(hidden));
    painter->setPen(hidden ? Theme::textMuted() : Theme::textPrimary());
    painter->drawText(parts.name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, parts.shownName);
    if (hidden) {
        painter->drawPixmap(parts.marker.topLeft(),
                            SymbolIcon::pixmap(QStringLiteral("eye.slash"), Theme::textFaint(), MarkerSize, ratio));
    }

    painter->setFont(Theme::font(12));
    painter->setPen(index.data(FileListModel::SizeColorRole).value<QColor>());
    painter->drawText(parts.size, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(FileListModel::SizeTextRole).toString());
    painter->setPen(Theme::textMuted());
    painter->drawText(parts.modified, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      index.data(FileListModel::ModifiedTextRole).toString());
    painter->restore();
    // Drawn after restore(), so the row's font, pen and opacity do not carry into it.
    ListKeys::paintCurrentMark(painter, option, 3);
}

QSize FileRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Width follows the view, at least 1; the height is the same for every row.
    return {std::max(option.rect.width(), 1), rowHeight()};
}

bool FileRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    const Layout parts = layout(option.rect, index);
    // The marker's hit area reaches 2 pixels further on each side. Passing the marker rect keeps
    // the tip up only while the pointer stays over it.
    if (!parts.marker.isEmpty() && parts.marker.adjusted(-2, -2, 2, 2).contains(event->pos())) {
        QToolTip::showText(event->globalPos(), QStringLiteral("Hidden file"), view->viewport(), parts.marker);
        return true;
    }
    // Anywhere else on a row no tooltip is shown and any tip still up is hidden. Returning true
    // keeps the event from the base class's own tooltip handling.
    QToolTip::hideText();
    return true;
}

#include "moc_FileRowDelegate.cpp"
