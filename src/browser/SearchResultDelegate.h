#pragma once

// Paints one Search result row: symbol and name, path shortened in the middle, size, age and the
// Open and Reveal buttons; gives the tooltips of the path and of the buttons. GUI thread.

#include <QStyledItemDelegate>

class SearchResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

    // The texts of the SIZE and MODIFIED cells.
    static QString sizeText(qint64 size, bool isDirectory);
    static QString openButtonText();
    static QString revealButtonText();
};
