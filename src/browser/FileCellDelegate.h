#pragma once

// Paints one cell of the File Browser's grid: the large symbol (with the hidden badge), up to two
// lines of name and the size line, with the rounded selection tint. The cell width comes from the
// grid, which fits its columns to the width. GUI thread.

#include <QAbstractItemDelegate>

class FileCellDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    static int cellHeight();
    void setCellWidth(int width) { m_cellWidth = width; }
    int cellWidth() const { return m_cellWidth; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    int m_cellWidth = 100;
};
