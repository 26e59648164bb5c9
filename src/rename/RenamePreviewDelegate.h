#pragma once

// Paints one row of the Bulk Rename preview: check box, current name, arrow and new name, in the four
// looks of changed/unchanged and included/excluded. Names are drawn in their one-line display form;
// long names wrap, so rows grow; the list tells the delegate its width to measure them. GUI thread.

#include <QStyledItemDelegate>

class RenamePreviewDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit RenamePreviewDelegate(QObject *parent = nullptr);

    void setRowWidth(int width) { m_rowWidth = width; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // The check box of a row drawn in rowRect.
    static QRect checkBoxRect(const QRect &rowRect);

private:
    struct Columns {
        QRect original;
        QRect arrow;
        QRect renamed;
    };
    static Columns columns(const QRect &rowRect);
    static int textHeight(const QString &text, const QFont &font, int width);

    int m_rowWidth = 600;
};
