/*
 * Paints each contents row from geometry computed by columns(). Paint, the tooltip handler and the
 * list's hitAt all use columns(), so drawn parts and clickable areas line up. The reveal button,
 * share and size columns are placed from the right edge, and the name takes whatever width
 * remains. paint reads the entry, colour and percent through the model's custom roles and chooses
 * the row's symbol with iconName.
 */
#include "AnalyzerEntryDelegate.h"

#include "dashboard/AnalyzerEntriesModel.h"
#include "foundation/DisplayName.h"
#include "foundation/FileSystemService.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"
#include "platform/PlatformText.h"
#include "platform/SymbolIcon.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// Pixel sizes of the row's parts. Share and size widths are fixed, so only the name column grows
// with the row.
constexpr int PadX = 8;
constexpr int PadY = 6;
constexpr int Spacing = 10;
constexpr int StripeWidth = 3;
constexpr int IconFrame = 18;
constexpr int IconSize = 13;
constexpr int SizeWidth = 80;
constexpr int ShareWidth = 90;
constexpr int RevealWidth = 24;
constexpr int RevealSymbol = 10;

void drawLine(QPainter *painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
              Qt::Alignment alignment, Qt::TextElideMode elide)
{
    painter->setFont(font);
    painter->setPen(color);
    // Text is elided with the given mode to fit the rectangle's width, so each column stays on one
    // line.
    const QString shown = QFontMetricsF(font).elidedText(DisplayName::of(text), elide, rect.width());
    painter->drawText(rect, alignment | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

} // namespace

AnalyzerEntryDelegate::Columns AnalyzerEntryDelegate::columns(const QRect &rowRect)
{
    Columns c;
    // Example for a row at x = 0, 600 wide: inner spans x 8..591 and 32 px high. The stripe sits
    // at 8..10, the icon at 21..38, reveal at 568..591, share at 468..557, size at 378..457, and
    // the name at 49 with width 319.
    c.content = QRect(rowRect.left(), rowRect.top(), rowRect.width(), RowHeight);
    const QRect inner = c.content.adjusted(PadX, PadY, -PadX, -PadY);
    c.stripe = QRect(inner.left(), inner.top(), StripeWidth, inner.height());
    c.icon = QRect(c.stripe.right() + 1 + Spacing, inner.top(), IconFrame, inner.height());
    c.reveal = QRect(inner.right() + 1 - RevealWidth, inner.top(), RevealWidth, inner.height());
    c.share = QRect(c.reveal.left() - Spacing - ShareWidth, inner.top(), ShareWidth, inner.height());
    c.size = QRect(c.share.left() - Spacing - SizeWidth, inner.top(), SizeWidth, inner.height());
    const int nameLeft = c.icon.right() + 1 + Spacing;
    // Clamped at 0 so a very narrow row gets an empty name column, not a negative width.
    c.name = QRect(nameLeft, inner.top(), std::max(0, c.size.left() - Spacing - nameLeft), inner.height());
    return c;
}

QString AnalyzerEntryDelegate::revealText()
{
    return QStringLiteral("Reveal in ") + PlatformText::fileManagerName();
}

void AnalyzerEntryDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                  const QModelIndex &index) const
{
    const FileEntry entry = index.data(AnalyzerEntriesModel::EntryRole).value<FileEntry>();
    const QColor rowColor = index.data(AnalyzerEntriesModel::ColorRole).value<QColor>();
    const QVariant share = index.data(AnalyzerEntriesModel::PercentRole);
    // An unknown share draws as 0, which leaves the bar empty.
    const double percent = share.isValid() ? share.toDouble() : 0.0;
    const Columns c = columns(option.rect);
    // The device pixel ratio keeps the symbols sharp on high-density screens.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The focus outline shows only when the window's focus last moved by keyboard, so a mouse
    // click draws no ring.
    const bool focused = view && view->hasFocus() && view->currentIndex() == index
                         && view->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (hovered || focused) {
        // Hover fills the row without an outline; keyboard focus adds a 1 px blue outline on the
        // same fill.
        painter->setPen(focused ? QPen(Theme::blue(), 1) : Qt::NoPen);
        painter->setBrush(Theme::hover());
        // The half-pixel inset puts the 1 px pen on whole pixels.
        painter->drawRoundedRect(QRectF(c.content).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

    painter->setPen(Qt::NoPen);
    painter->setBrush(rowColor);
    painter->drawRoundedRect(QRectF(c.stripe), 2, 2);

    const QPixmap icon =
        SymbolIcon::pixmap(iconName(entry), entry.isDirectory ? rowColor : Theme::textMuted(), IconSize, ratio);
    painter->drawPixmap(QPointF(c.icon.left() + (IconFrame - IconSize) / 2.0,
                                c.icon.top() + (c.icon.height() - IconSize) / 2.0),
                        icon);

    const QFont nameFont = Theme::font(13, QFont::Medium);
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    const qreal pathHeight = QFontMetricsF(Theme::monoFont10()).height();
    // The name line, a 1 px gap and the path line are centred together as one block in the name
    // column.
    const qreal top = c.name.top() + (c.name.height() - nameHeight - 1 - pathHeight) / 2.0;
    drawLine(painter, QRectF(c.name.left(), top, c.name.width(), nameHeight), entry.name, nameFont,
             Theme::textPrimary(), Qt::AlignLeft, Qt::ElideRight);
    drawLine(painter, QRectF(c.name.left(), top + nameHeight + 1, c.name.width(), pathHeight), entry.path,
             Theme::monoFont10(), Theme::textFaint(), Qt::AlignLeft, Qt::ElideMiddle);

    // Eliding on the left keeps the end of the figure visible in the right-aligned column.
    drawLine(painter, c.size, AnalyzerEntriesModel::sizeText(entry), Theme::font(13, QFont::DemiBold),
             entry.isPartial ? Theme::textFaint() : Theme::textPrimary(),
             Qt::AlignRight, Qt::ElideLeft);

    const QFont shareFont = Theme::font(11);
    const qreal shareHeight = QFontMetricsF(shareFont).height();
    // The share text, a 3 px gap and the 3 px bar are centred together as one block.
    const qreal shareTop = c.share.top() + (c.share.height() - shareHeight - 3 - 3) / 2.0;
    drawLine(painter, QRectF(c.share.left(), shareTop, c.share.width(), shareHeight),
             share.isValid() ? AnalyzerEntriesModel::shareText(percent) : AnalyzerEntriesModel::unknownText(),
             shareFont, Theme::textMuted(), Qt::AlignRight, Qt::ElideLeft);
    const QRectF track(c.share.left(), shareTop + shareHeight + 3, c.share.width(), 3);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Theme::raised());
    painter->drawRoundedRect(track, 1.5, 1.5);
    // Example: 25% of a 90 px track fills 22.5 px. The clamp keeps values outside 0..100 inside
    // the track.
    const qreal fill = track.width() * std::clamp(percent, 0.0, 100.0) / 100.0;
    if (fill > 0) {
        painter->setBrush(rowColor);
        painter->drawRoundedRect(QRectF(track.left(), track.top(), fill, track.height()), 1.5, 1.5);
    }

    QColor revealColor = Theme::blue();
    revealColor.setAlphaF(0.5f);
    const QPixmap reveal =
        SymbolIcon::pixmap(QStringLiteral("arrow.up.right.square"), revealColor, RevealSymbol, ratio);
    painter->drawPixmap(QPointF(c.reveal.left() + (RevealWidth - RevealSymbol) / 2.0,
                                c.reveal.top() + (c.reveal.height() - RevealSymbol) / 2.0),
                        reveal);

    // Each row except the last draws a divider at top + 44 + 10 = 54, inside its 65 px pitch,
    // inset 40 px from the left.
    if (index.row() + 1 < index.model()->rowCount())
        painter->fillRect(QRect(option.rect.left() + DividerInset, option.rect.top() + RowHeight + RowGap,
                                option.rect.width() - DividerInset, 1),
                          Theme::divider());
    painter->restore();
}

QSize AnalyzerEntryDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // Every row is Pitch tall whatever its content.
    return {option.rect.width(), Pitch};
}

bool AnalyzerEntryDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view,
                                      const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const Columns c = columns(option.rect);
    QString tip;
    // The reveal area shows revealText and the name area shows the row's ToolTipRole text.
    // Elsewhere any tooltip is hidden, and returning true keeps the default tooltip from showing.
    if (c.reveal.contains(event->pos()))
        tip = revealText();
    else if (c.name.contains(event->pos()))
        tip = index.data(Qt::ToolTipRole).toString();
    if (tip.isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), tip, view);
    return true;
}

QString AnalyzerEntryDelegate::iconName(const FileEntry &entry)
{
    // A folder's symbol depends only on its name suffix, and the first matching suffix wins.
    if (entry.isDirectory) {
        const QString &name = entry.name;
        if (name.endsWith(QLatin1String(".app")))
            return QStringLiteral("app.fill");
        if (name.endsWith(QLatin1String(".photoslibrary")))
            return QStringLiteral("photo.fill");
        if (name.endsWith(QLatin1String(".xcodeproj")) || name.endsWith(QLatin1String(".xcworkspace")))
            return QStringLiteral("hammer.fill");
        return QStringLiteral("folder.fill");
    }
    struct Kind {
        std::initializer_list<const char *> extensions;
        const char *symbol;
    };
    static const Kind kinds[] = {
        {{"jpg", "jpeg", "png", "gif", "heic", "webp"}, "photo.fill"},
        {{"mp4", "mov", "avi", "mkv"}, "film.fill"},
        {{"mp3", "aac", "wav", "flac", "m4a"}, "music.note"},
        {{"pdf"}, "doc.richtext.fill"},
        {{"zip", "gz", "tar", "rar", "7z"}, "doc.zipper"},
        {{"swift", "py", "js", "ts", "java", "c", "cpp", "h"}, "chevron.left.forwardslash.chevron.right"},
        {{"dmg", "iso", "img"}, "externaldrive.fill"},
    };
    // The extension comes from the last component of the entry's path. The first kind listing it
    // wins, and no match gives the plain document symbol.
    const QString extension = FileSystemService::pathExtension(FileSystemService::lastPathComponent(entry.path));
    for (const Kind &kind : kinds) {
        for (const char *each : kind.extensions) {
            if (extension == QLatin1String(each))
                return QString::fromLatin1(kind.symbol);
        }
    }
    return QStringLiteral("doc.fill");
}

#include "moc_AnalyzerEntryDelegate.cpp"
