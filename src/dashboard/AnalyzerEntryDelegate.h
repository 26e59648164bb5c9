#pragma once

// Paints one Disk Analyzer contents row: colour stripe, symbol, name over path, size, share of the folder
// with its bar, and the reveal button; below it the divider to the next row. GUI thread.

#include "foundation/FileEntry.h"

#include <QStyledItemDelegate>

class AnalyzerEntryDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 44;     // 32-point stripe, padded 6 above and below
    static constexpr int RowGap = 10;        // between a row, its divider and the next row
    static constexpr int Pitch = RowHeight + RowGap + 1 + RowGap;
    static constexpr int DividerInset = 40;

    // The columns of a row whose top-left is rect's.
    struct Columns {
        QRect content, stripe, icon, name, size, share, reveal;
    };
    static Columns columns(const QRect &rowRect);
    static QString revealText();
    // The row's symbol: by bundle suffix for a folder, by extension for a file.
    static QString iconName(const FileEntry &entry);

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
};
