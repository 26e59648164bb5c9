#pragma once

// Paints one Organizer file row: check box in the rule's colour, type symbol, name (struck through
// while excluded) over the full path, size and the reveal button; odd rows tinted. GUI thread.

#include <QColor>
#include <QStyledItemDelegate>

class OrganizerFileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int RowHeight = 40;

    OrganizerFileDelegate(const QColor &ruleColor, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static QRect checkBoxRect(const QRect &row);
    static QRect revealRect(const QRect &row);

private:
    QColor m_ruleColor;
};
