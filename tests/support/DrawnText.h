#pragma once

// The texts a painted row really draws, read from a paint device that records every run of text with
// where it stands, so tests assert texts and lines rather than pixels.

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <QStyleOptionViewItem>

class QAbstractItemDelegate;
class QModelIndex;
class QWidget;

namespace DrawnText {

struct Run {
    QString text;
    QPointF baseline; // the run's origin on its baseline, in device coordinates
};

// Every run of text the delegate draws for index into option.rect, in drawing order.
QList<Run> runs(const QAbstractItemDelegate &delegate, const QStyleOptionViewItem &option, const QModelIndex &index);
// Every run of text the widget draws in one paint event.
QList<Run> runs(QWidget *widget);
// The runs as drawn lines: the runs that share a baseline (within a few pixels), left to right, joined;
// lines top to bottom.
QStringList lines(const QList<Run> &runs);

} // namespace DrawnText
