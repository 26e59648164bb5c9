#pragma once

// Draws sized, coloured blocks as a treemap filling the widget: one rounded tile per laid-out block, its
// name and size where they fit, a highlight under the pointer, and a click reported as the block at the
// tile's position in the largest-first order. Knows nothing of files. The layout is kept until the size or
// the blocks change. Tiles take no focus: their owner offers the same actions by keyboard. GUI thread.

#include "dashboard/TreemapLayout.h"
#include "foundation/StorageCategory.h"

#include <QWidget>

#include <functional>
#include <optional>

class TreemapView : public QWidget
{
    Q_OBJECT

public:
    using TapHandler = std::function<void(const StorageCategory &)>;

    static constexpr qreal TileGap = 1;   // on each side of a tile, so neighbours are 2 apart
    static constexpr qreal TileRadius = 4;
    static constexpr int LabelPadding = 8;

    explicit TreemapView(QWidget *parent = nullptr);

    QList<StorageCategory> categories() const { return m_categories; }
    void setCategories(const QList<StorageCategory> &categories);
    // Empty: clicks do nothing.
    void setOnTap(TapHandler handler);
    // Clips the tiles to a rounded rectangle of this radius; 0 for none.
    void setCornerRadius(qreal radius);
    std::optional<int> hoveredIndex() const { return m_hoveredIndex; }

    // The tiles at the current size, in layout order.
    const QList<TreemapItem> &items() const;
    // The tile under a point, or -1 (gaps and tiles too small to draw belong to none).
    int tileAt(const QPointF &point) const;
    void setHovered(bool hovering, int index);
    void handleTap(int index);

    // The text drawn for a name: one line whatever the name holds, breaks shown as marks (DisplayName).
    static QString singleLine(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    static QRectF tileRect(const TreemapItem &item);
    void paintTile(QPainter &painter, const TreemapItem &item, bool hovered) const;
    void updateTile(int index);

    QList<StorageCategory> m_categories;
    TapHandler m_onTap;
    std::optional<int> m_hoveredIndex;
    int m_pressedIndex = -1;
    qreal m_cornerRadius = 0;
    mutable QList<TreemapItem> m_items;
    mutable bool m_itemsValid = false;
};
