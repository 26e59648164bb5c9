/*
 * Paints one grid cell with save and restore around the painter: a rounded tint when the row's
 * selected role is set, the symbol centred at the top, a link mark and a hidden badge over it, up
 * to two elided name lines, and a size line at a fixed depth. sizeHint gives every cell one size,
 * the width the grid sets and the fixed cellHeight, and helpEvent shows the full name as a
 * tooltip. The current-item mark is drawn last, outside the saved state.
 */
#include "FileCellDelegate.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileItemIcon.h"
#include "browser/FileListModel.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int PaddingY = 10;
constexpr int PaddingX = 4;
constexpr int IconSize = 36;
constexpr int Gap = 6;
constexpr int NameBoxHeight = 30;
constexpr int BadgeSize = 16;
constexpr int BadgeSymbolSize = 10;

QFont nameFont(bool hidden)
{
    QFont font = Theme::font(11);
    font.setItalic(hidden);
    return font;
}

QFont sizeFont()
{
    return Theme::font(10);
}
} // namespace

// The sum of the fixed rows plus the size font's height: with a size font 13 pixels high, 10 + 36
// + 6 + 30 + 6 + 13 + 10 = 111.
int FileCellDelegate::cellHeight()
{
    return PaddingY + IconSize + Gap + NameBoxHeight + Gap + QFontMetrics(sizeFont()).height() + PaddingY;
}

void FileCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect cell = option.rect;
    if (index.data(FileListModel::IsSelectedRole).toBool()) {
        QColor tint = Theme::blue();
        tint.setAlphaF(0.15f);
        QColor edge = Theme::blue();
        edge.setAlphaF(0.30f);
        painter->setPen(QPen(edge, 1));
        painter->setBrush(tint);
        // The half-pixel inset puts the 1-pixel edge on pixel centres, so it stays crisp and
        // inside the cell.
        painter->drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

    const bool hidden = index.data(FileListModel::IsHiddenRole).toBool();
    // The device's pixel ratio lets the symbol pixmaps come out sharp on high-density screens;
    // with no device it falls back to 1.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // Centred across the cell: in a 100-wide cell the 36-pixel symbol starts 32 in and sits
    // PaddingY below the top.
    const QRect icon(cell.left() + (cell.width() - IconSize) / 2, cell.top() + PaddingY, IconSize, IconSize);
    // Hidden items draw their symbol at half opacity; opacity goes back to 1 right after, so the
    // link mark, badge and text are not faded.
    painter->setOpacity(hidden ? 0.5 : 1.0);
    painter->drawPixmap(icon.topLeft(),
                        SymbolIcon::pixmap(index.data(FileListModel::SymbolRole).toString(),
                                           index.data(FileListModel::SymbolColorRole).value<QColor>(), IconSize, ratio));
    painter->setOpacity(1.0);
    if (index.data(FileListModel::IsLinkRole).toBool())
        FileItemIcon::drawLinkMark(painter, icon, ratio);
    // With the symbol at (32, 10), the badge is a 16-pixel disc from (60, 34), poking out past the
    // symbol's corner.
    if (hidden) {
        // Aligned with the symbol's bottom-trailing corner, then moved 8 right and 4 down.
        const QRectF badge(icon.right() + 1 + 8 - BadgeSize, icon.bottom() + 1 + 4 - BadgeSize, BadgeSize, BadgeSize);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Theme::surface());
        // A surface-coloured disc behind the badge symbol keeps it readable over the symbol.
        painter->drawEllipse(badge);
        painter->drawPixmap(QPointF(badge.center().x() - BadgeSymbolSize / 2.0, badge.center().y() - BadgeSymbolSize / 2.0),
                            SymbolIcon::pixmap(QStringLiteral("eye.slash.fill"), Theme::textFaint(), BadgeSymbolSize, ratio));
    }

    const QFont font = nameFont(hidden);
    painter->setFont(font);
    painter->setPen(hidden ? Theme::textMuted() : Theme::textSecondary());
    const int textWidth = cell.width() - 2 * PaddingX;
    const int lineHeight = QFontMetrics(font).height();
    // QRect's bottom is inclusive, hence the + 1 before the gap.
    int y = icon.bottom() + 1 + Gap;
    for (const QString &line : BrowserWidgets::elidedLines(DisplayName::of(index.data(Qt::DisplayRole).toString()), font, textWidth, 2)) {
        painter->drawText(QRect(cell.left() + PaddingX, y, textWidth, lineHeight),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, line);
        y += lineHeight;
    }

    // Folders show a size only once it is known: no "…" or "—" here.
    const FileItem item = index.data(FileListModel::ItemRole).value<FileItem>();
    QString sizeText;
    if (!item.isDirectory) {
        sizeText = formatBytes(item.size);
    } else if (const auto *model = qobject_cast<const FileListModel *>(index.model()); model && model->browser()) {
        if (const std::optional<qint64> size = model->browser()->folderSize(item.path))
            sizeText = formatBytes(*size);
    }
    if (!sizeText.isEmpty()) {
        painter->setFont(sizeFont());
        painter->setPen(Theme::textFaint());
        // The size line sits below the whole two-line name box, not below the lines drawn, so size
        // lines line up across cells whose names take one line or two.
        const int top = icon.bottom() + 1 + Gap + NameBoxHeight + Gap;
        painter->drawText(QRect(cell.left() + PaddingX, top, textWidth, QFontMetrics(sizeFont()).height()),
                          Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, sizeText);
    }
    // Restored before the current mark, which is then painted with the caller's painter state.
    painter->restore();
    ListKeys::paintCurrentMark(painter, option, 8);
}

QSize FileCellDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    // The index is ignored: uniform cells let the view lay out without asking each row.
    return {m_cellWidth, cellHeight()};
}

bool FileCellDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                 const QModelIndex &index)
{
    // Anything other than a tooltip, or a tooltip off any item, goes to the base handling.
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QAbstractItemDelegate::helpEvent(event, view, option, index);
    // Passing the cell's rectangle hides the tooltip once the pointer leaves that cell.
    QToolTip::showText(event->globalPos(), index.data(Qt::DisplayRole).toString(), view->viewport(), option.rect);
    return true;
}

#include "moc_FileCellDelegate.cpp"
