/*
 * Draws the treemap widget. items() builds the tile layout from the blocks through TreemapLayout
 * at the widget's current size and caches it; setCategories and resizeEvent mark that cache stale.
 * Mouse events turn a point into a tile index through tileAt. Hover repaints only the old and new
 * tiles' rectangles. A left press and release on the same tile reaches handleTap, which maps the
 * index back to a block in the same stable largest-first order the layout uses. Painting clips
 * only the tiles that reach into a rounded corner of the widget.
 */
#include "TreemapView.h"

#include "foundation/Color.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Sizes passed to Theme::font for the name line and the size line; LabelSpacing is the vertical
// gap between the two lines.
constexpr int NameSize = 11;
constexpr int SizeSize = 10;
constexpr int LabelSpacing = 2;

} // namespace

TreemapView::TreemapView(QWidget *parent)
    : QWidget(parent)
{
    // Without tracking, mouseMoveEvent arrives only while a button is held, and hover needs every
    // move.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // The widget is not declared opaque, so what lies under the gaps between tiles and outside the
    // rounded corners is painted before paintEvent runs.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAccessibleName(QStringLiteral("Visual map"));
}

void TreemapView::setCategories(const QList<StorageCategory> &categories)
{
    m_categories = categories;
    // The old layout and indices no longer match the blocks. Hover and press are dropped so that a
    // later release cannot tap whatever tile now sits at an old index.
    m_itemsValid = false;
    m_hoveredIndex.reset();
    m_pressedIndex = -1;
    unsetCursor();
    update();
}

void TreemapView::setOnTap(TapHandler handler)
{
    m_onTap = std::move(handler);
}

void TreemapView::setCornerRadius(qreal radius)
{
    m_cornerRadius = radius;
    update();
}

// The method is const but fills the mutable cache. The layout covers the widget from (0, 0) at its
// current size and is reused until m_itemsValid is cleared.
const QList<TreemapItem> &TreemapView::items() const
{
    if (!m_itemsValid) {
        m_items = TreemapLayout::computeLayout(QRectF(0, 0, width(), height()), TreemapLayout::entries(m_categories));
        m_itemsValid = true;
    }
    return m_items;
}

QRectF TreemapView::tileRect(const TreemapItem &item)
{
    // Shrinks the tile by TileGap on every side. A layout rectangle 2 wide or narrower becomes
    // empty or inverted, and tileAt and paintTile both skip it.
    return item.rect.adjusted(TileGap, TileGap, -TileGap, -TileGap);
}

int TreemapView::tileAt(const QPointF &point) const
{
    const QList<TreemapItem> &tiles = items();
    // A linear scan that returns the first hit. Inset tiles do not overlap, so at most one can
    // contain the point.
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const QRectF rect = tileRect(tiles.at(i));
        // A point in a gap lies outside every inset rectangle, so it falls through to -1.
        if (rect.width() > 0 && rect.height() > 0 && rect.contains(point))
            return int(i);
    }
    return -1;
}

void TreemapView::setHovered(bool hovering, int index)
{
    // The previous value is kept so that moves within one tile, or within no tile, end here with
    // no cursor change or repaint.
    const std::optional<int> previous = m_hoveredIndex;
    if (hovering)
        m_hoveredIndex = index;
    else
        m_hoveredIndex.reset();
    if (previous == m_hoveredIndex)
        return;
    if (m_hoveredIndex)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    // The old tile is repainted without its highlight, then the new one is repainted with it.
    if (previous)
        updateTile(*previous);
    if (m_hoveredIndex)
        updateTile(*m_hoveredIndex);
}

void TreemapView::handleTap(int index)
{
    // Out-of-range indices are ignored, and so is any index when no handler is set.
    if (index < 0 || index >= m_categories.size() || !m_onTap)
        return;
    // Tiles come out largest first, so a tile's position names the block at that place of the same order.
    QList<StorageCategory> sorted = m_categories;
    // The stable sort keeps equal sizes in input order, so positions line up with the tile order
    // the layout produces from the same blocks.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const StorageCategory &a, const StorageCategory &b) { return a.size > b.size; });
    // A copy: the handler may replace this view's blocks.
    const TapHandler handler = m_onTap;
    handler(sorted.at(index));
}

QString TreemapView::singleLine(const QString &text)
{
    return DisplayName::of(text);
}

// The aligned rectangle is grown by one pixel on each side so antialiased edge pixels are
// repainted with the tile.
void TreemapView::updateTile(int index)
{
    const QList<TreemapItem> &tiles = items();
    if (index >= 0 && index < tiles.size())
        update(tiles.at(index).rect.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void TreemapView::paintEvent(QPaintEvent *event)
{
    const QList<TreemapItem> &tiles = items();
    // No tiles: nothing is drawn beyond the background that is already painted.
    if (tiles.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A clip path slows every fill it covers: only tiles reaching into a rounded corner get one.
    QPainterPath clip;
    QList<QRectF> corners;
    // The four corner squares have sides equal to the radius. A tile that touches none of them
    // cannot cross the rounded outline, so it is filled without a clip.
    if (m_cornerRadius > 0) {
        clip.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
        const qreal side = m_cornerRadius;
        corners = {QRectF(0, 0, side, side), QRectF(width() - side, 0, side, side),
                   QRectF(0, height() - side, side, side), QRectF(width() - side, height() - side, side, side)};
    }
    // Only tiles meeting the dirty rectangle are painted, so updateTile's small rectangles keep a
    // hover change cheap.
    const QRectF dirty = event->rect();
    for (qsizetype i = 0; i < tiles.size(); ++i) {
        const TreemapItem &tile = tiles.at(i);
        if (!tile.rect.intersects(dirty))
            continue;
        const bool inCorner = std::any_of(corners.cbegin(), corners.cend(),
                                          [&](const QRectF &corner) { return corner.intersects(tile.rect); });
        if (inCorner) {
            // save and restore keep one tile's clip from staying on the painter for the tiles
            // after it.
            painter.save();
            painter.setClipPath(clip);
        }
        paintTile(painter, tile, m_hoveredIndex == i);
        if (inCorner)
            painter.restore();
    }
}

void TreemapView::paintTile(QPainter &painter, const TreemapItem &item, bool hovered) const
{
    const QRectF rect = tileRect(item);
    // Too thin to hold a rounded tile; it keeps its index all the same.
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    QColor fill = Color::fromHex(item.color);
    // Hover shows as an 80% opaque fill plus a 2-pixel stroke of 40% white around the same rounded
    // shape.
    if (hovered)
        fill.setAlphaF(0.8f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, TileRadius, TileRadius);
    if (hovered) {
        QColor stroke(Qt::white);
        stroke.setAlphaF(0.4f);
        painter.setPen(QPen(stroke, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(rect, TileRadius, TileRadius);
    }

    // Whether labels fit is judged on the layout rectangle, but the text is drawn inside the inset
    // rectangle less LabelPadding.
    const TreemapLayout::Labels labels = TreemapLayout::tileLabels(item.rect);
    if (!labels.name && !labels.size)
        return;
    const QRectF text = rect.adjusted(LabelPadding, LabelPadding, -LabelPadding, -LabelPadding);
    // With 8 of padding per side, an inset tile 16 wide or narrower leaves no room for text.
    if (text.width() <= 0)
        return;
    qreal y = text.top();
    if (labels.name) {
        const QFont font = Theme::font(NameSize, QFont::DemiBold);
        const QFontMetricsF metrics(font);
        QColor color(Qt::white);
        color.setAlphaF(0.9f);
        painter.setFont(font);
        painter.setPen(color);
        const QString shown = metrics.elidedText(singleLine(item.name), Qt::ElideRight, text.width());
        painter.drawText(QRectF(text.left(), y, text.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
        // When the name is hidden, the size line starts at the top of the text area instead of
        // below the name.
        y += metrics.height() + LabelSpacing;
    }
    if (labels.size) {
        const QFont font = Theme::font(SizeSize);
        const QFontMetricsF metrics(font);
        QColor color(Qt::white);
        color.setAlphaF(0.6f);
        painter.setFont(font);
        painter.setPen(color);
        const QString shown = metrics.elidedText(formatBytes(item.labelBytes()), Qt::ElideRight, text.width());
        painter.drawText(QRectF(text.left(), y, text.width(), metrics.height()),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, shown);
    }
}

void TreemapView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The next items() call lays the tiles out at the new size. The hovered index named a tile of
    // the old layout, so it is dropped.
    m_itemsValid = false;
    m_hoveredIndex.reset();
}

void TreemapView::mouseMoveEvent(QMouseEvent *event)
{
    const int index = tileAt(event->position());
    setHovered(index >= 0, index);
    QWidget::mouseMoveEvent(event);
}

void TreemapView::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records a tile. Any other button clears the record, so its release cannot
    // complete a tap.
    m_pressedIndex = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
    event->accept();
}

void TreemapView::mouseReleaseEvent(QMouseEvent *event)
{
    const int index = event->button() == Qt::LeftButton ? tileAt(event->position()) : -1;
    // A tap needs the press and the release on the same tile, so dragging off the tile before
    // release cancels it.
    const bool sameTile = index >= 0 && index == m_pressedIndex;
    // The pressed index is cleared before the handler runs, since the handler may call
    // setCategories.
    m_pressedIndex = -1;
    event->accept();
    if (sameTile)
        handleTap(index);
}

void TreemapView::leaveEvent(QEvent *event)
{
    // Leaving the widget clears the highlight, repaints that tile and restores the cursor.
    setHovered(false, -1);
    QWidget::leaveEvent(event);
}

#include "moc_TreemapView.cpp"
