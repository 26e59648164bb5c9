/*
 * Lays out a preview row as a check box, two equal-width name columns and an arrow between them,
 * then paints the row from the list model's roles. Row heights are measured against the width the
 * list passes in through setRowWidth. columns and checkBoxRect are shared by measuring, painting
 * and the list's click test, so a click on the box matches what is drawn.
 */
#include "RenamePreviewDelegate.h"

#include "foundation/DisplayName.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"
#include "rename/RenamePreviewListModel.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

namespace {

constexpr int SidePadding = 16;
constexpr int VerticalPadding = 8;
constexpr int Spacing = 10;
constexpr int CheckBoxSide = 16;
constexpr int ArrowWidth = 20;

// Long names break between words where they can and anywhere else where they must.
QTextOption wrapOption()
{
    QTextOption option(Qt::AlignLeft | Qt::AlignTop);
    // The same option serves measuring and drawing, so a measured height matches the wrapped text
    // that paint draws.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

int wrappedHeight(const QString &text, const QFont &font, int width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(wrapOption());
    layout.beginLayout();
    qreal height = 0;
    // Each line is given the full column width and the line heights are summed, then rounded up to
    // whole pixels.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        height += line.height();
    }
    layout.endLayout();
    return int(std::ceil(height));
}

QFont nameFont(bool medium)
{
    QFont font = Theme::monoFont11();
    if (medium)
        font.setWeight(QFont::Medium);
    return font;
}

} // namespace

RenamePreviewDelegate::RenamePreviewDelegate(QObject *parent)
    : QStyledItemDelegate(parent)
{
}

RenamePreviewDelegate::Columns RenamePreviewDelegate::columns(const QRect &rowRect)
{
    const int left = rowRect.left() + SidePadding + CheckBoxSide + Spacing;
    // The width left for names subtracts both side paddings, the box, the arrow and three gaps,
    // clamped at 0. A 600-pixel row gives 600 - 32 - 16 - 20 - 30 = 502, so each name column is
    // 251.
    const int available = std::max(0, rowRect.width() - 2 * SidePadding - CheckBoxSide - ArrowWidth - 3 * Spacing);
    const int nameWidth = available / 2;
    const int top = rowRect.top() + VerticalPadding;
    const int height = std::max(0, rowRect.height() - 2 * VerticalPadding);
    Columns columns;
    columns.original = QRect(left, top, nameWidth, height);
    // QRect::right() is left + width - 1, so the +1 starts the next column just past the previous
    // one.
    columns.arrow = QRect(columns.original.right() + 1 + Spacing, top, ArrowWidth, height);
    columns.renamed = QRect(columns.arrow.right() + 1 + Spacing, top, nameWidth, height);
    return columns;
}

QRect RenamePreviewDelegate::checkBoxRect(const QRect &rowRect)
{
    // Centres the box vertically, nudged down one pixel.
    return QRect(rowRect.left() + SidePadding, rowRect.center().y() - CheckBoxSide / 2 + 1, CheckBoxSide, CheckBoxSide);
}

int RenamePreviewDelegate::textHeight(const QString &text, const QFont &font, int width)
{
    const QFontMetrics metrics(font);
    // A column with no width cannot wrap, so one line height is returned.
    if (width <= 0)
        return metrics.height();
    // Shaping every name of a large listing is slow. Most names fit on one line, which a bound on their
    // width shows without shaping: monospaced Latin letters take one advance, other glyphs (wide ones
    // from fallback fonts) at most one and a half line heights.
    const int latin = metrics.horizontalAdvance(QLatin1Char('M'));
    const int wide = metrics.height() * 3 / 2;
    qint64 bound = 0;
    for (const QChar c : text)
        bound += c.unicode() < 0x0250 ? latin : wide;
    // Text is shaped into lines only when neither the cheap bound nor the measured advance fits
    // the width.
    if (bound <= width || metrics.horizontalAdvance(text) <= width)
        return metrics.height();
    return wrappedHeight(text, font, width);
}

QSize RenamePreviewDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // Only the column widths matter here; the 100-pixel height just keeps the computed rects
    // non-negative.
    const Columns layout = columns(QRect(0, 0, m_rowWidth, 100));
    const int width = layout.original.width();
    const int original = textHeight(DisplayName::of(index.data().toString()), nameFont(false), width);
    const int renamed =
        textHeight(DisplayName::of(index.data(RenamePreviewListModel::RenamedRole).toString()), nameFont(true), width);
    // The row is as tall as the tallest of the check box and the two wrapped names, plus the top
    // and bottom padding.
    return QSize(m_rowWidth, std::max({CheckBoxSide, original, renamed}) + 2 * VerticalPadding);
}

void RenamePreviewDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Names on one line each, breaks shown as marks; a long name still wraps.
    const QString original = DisplayName::of(index.data().toString());
    const QString renamed = DisplayName::of(index.data(RenamePreviewListModel::RenamedRole).toString());
    const bool changed = index.data(RenamePreviewListModel::ChangedRole).toBool();
    const bool excluded = index.data(RenamePreviewListModel::ExcludedRole).toBool();
    // A row is active when its rename will happen; that drives the wash, the strike-out and the
    // blue colours below.
    const bool active = changed && !excluded;
    const QRect row = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setOpacity(excluded ? 0.5 : 1.0);
    if (active) {
        QColor wash = Theme::blue();
        wash.setAlphaF(0.04f);
        painter->fillRect(row, wash);
    }
    // Draws the current-row tint and a 2-pixel left bar only when the keyboard mark is shown.
    if (ListKeys::showsKeyboardMark(option)) {
        QColor selection = Theme::blue();
        selection.setAlphaF(0.10f);
        painter->fillRect(row, selection);
        QColor focus = Theme::blue();
        focus.setAlphaF(0.6f);
        painter->fillRect(QRect(row.left(), row.top(), 2, row.height()), focus);
    }
    painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), Theme::divider());

    // Check box: ticked while included; at 0.3 and inert for names that do not change.
    const qreal rowOpacity = painter->opacity();
    // Multiplies the row's opacity, so an excluded unchanged row draws its box at 0.5 × 0.3 =
    // 0.15.
    painter->setOpacity(rowOpacity * (changed ? 1.0 : 0.3));
    const QRectF box = QRectF(checkBoxRect(row)).adjusted(0.5, 0.5, -0.5, -0.5);
    // An included row gets a filled blue box with a white checkmark; an excluded one gets an empty
    // bordered box.
    if (!excluded) {
        painter->setPen(QPen(Theme::blue(), 1));
        painter->setBrush(Theme::blue());
        painter->drawRoundedRect(box, 3, 3);
        painter->drawPixmap(
            checkBoxRect(row).adjusted(3, 3, -3, -3),
            SymbolIcon::pixmap(QStringLiteral("checkmark"), Qt::white, 10, painter->device()->devicePixelRatioF()));
    } else {
        painter->setPen(QPen(Theme::border(), 1));
        painter->setBrush(Theme::background());
        painter->drawRoundedRect(box, 3, 3);
    }
    // Restores the row opacity, so the names are not dimmed like the box.
    painter->setOpacity(rowOpacity);

    const Columns layout = columns(row);
    QFont originalFont = nameFont(false);
    // The current name is struck out only when it will be replaced.
    originalFont.setStrikeOut(active);
    painter->setFont(originalFont);
    painter->setPen(active ? Theme::textMuted() : Theme::textSecondary());
    painter->drawText(QRectF(layout.original), original, wrapOption());

    // Centres the 10-pixel arrow in its 20-pixel column (5 pixels in) and around the row's middle.
    const QRect arrow(layout.arrow.left() + (ArrowWidth - 10) / 2, row.center().y() - 4, 10, 10);
    painter->drawPixmap(arrow,
                        SymbolIcon::pixmap(QStringLiteral("arrow.right"), active ? Theme::blue() : Theme::textFaint(),
                                           10, painter->device()->devicePixelRatioF()));

    // A new name no file can have is drawn as a warning: its rename fails.
    const bool refused = active && index.data(RenamePreviewListModel::RefusedRole).toBool();
    painter->setFont(nameFont(active));
    // Orange for a refused new name, blue for one that will be applied, and the secondary text
    // colour otherwise.
    painter->setPen(refused ? Theme::orange() : active ? Theme::blue() : Theme::textSecondary());
    painter->drawText(QRectF(layout.renamed), renamed, wrapOption());
    painter->restore();
}

#include "moc_RenamePreviewDelegate.cpp"
