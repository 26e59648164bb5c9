#pragma once

// Paints one row of the File Browser's list: symbol, name (with the hidden look and marker), size and
// relative date, the selection tint and the separator line. No widget per row. GUI thread.

#include <QAbstractItemDelegate>

class FileRowDelegate : public QAbstractItemDelegate
{
    Q_OBJECT

public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    static int rowHeight();

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    struct Layout {
        QRect icon;
        QRect name;
        QRect marker; // empty unless hidden
        QRect size;
        QRect modified;
        QString shownName;
    };
    static Layout layout(const QRect &rect, const QModelIndex &index);
};
