#include "ReadingOrder.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QSet>
#include <QWidget>

namespace {

void collect(QWidget *widget, QList<QWidget *> &controls, QSet<QWidget *> &seen);

void collectLayout(QLayout *layout, QList<QWidget *> &controls, QSet<QWidget *> &seen)
{
    QList<QLayoutItem *> items;
    if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
        for (int row = 0; row < grid->rowCount(); ++row) {
            for (int column = 0; column < grid->columnCount(); ++column) {
                QLayoutItem *item = grid->itemAtPosition(row, column);
                if (item && !items.contains(item))
                    items.append(item);
            }
        }
    } else {
        for (int i = 0; i < layout->count(); ++i)
            items.append(layout->itemAt(i));
        auto *box = qobject_cast<QBoxLayout *>(layout);
        if (box && (box->direction() == QBoxLayout::RightToLeft || box->direction() == QBoxLayout::BottomToTop))
            std::reverse(items.begin(), items.end());
    }
    for (QLayoutItem *item : std::as_const(items)) {
        if (QWidget *child = item->widget())
            collect(child, controls, seen);
        else if (QLayout *inner = item->layout())
            collectLayout(inner, controls, seen);
    }
}

void collect(QWidget *widget, QList<QWidget *> &controls, QSet<QWidget *> &seen)
{
    if (widget->isWindow() || seen.contains(widget))
        return;
    seen.insert(widget);
    if (widget->focusPolicy() & Qt::TabFocus)
        controls.append(widget);
    if (QLayout *layout = widget->layout())
        collectLayout(layout, controls, seen);
    // Children placed by hand, outside any layout, after those the layout places.
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            collect(static_cast<QWidget *>(child), controls, seen);
    }
}

} // namespace

QList<QWidget *> ReadingOrder::controls(QWidget *root)
{
    QList<QWidget *> controls;
    QSet<QWidget *> seen;
    seen.insert(root);
    if (QLayout *layout = root->layout())
        collectLayout(layout, controls, seen);
    for (QObject *child : root->children()) {
        if (child->isWidgetType())
            collect(static_cast<QWidget *>(child), controls, seen);
    }
    return controls;
}

void ReadingOrder::apply(QWidget *root)
{
    const QList<QWidget *> ordered = controls(root);
    if (ordered.isEmpty())
        return;
    // Where root's controls begin in the window's chain (the first of them found, one made with root), not where the
    // first in reading order is: one made since stands at the window's end. They follow the control before them there:
    // Qt links no widget that takes no focus.
    const QSet<QWidget *> members(ordered.cbegin(), ordered.cend());
    QWidget *window = root->window();
    QWidget *previous = nullptr;
    for (QWidget *widget = window->nextInFocusChain(); widget && widget != window;
         widget = widget->nextInFocusChain()) {
        if (members.contains(widget)) {
            previous = widget->previousInFocusChain();
            break;
        }
    }
    while (previous && previous != window && previous->focusPolicy() == Qt::NoFocus)
        previous = previous->previousInFocusChain();
    if (previous == window)
        previous = nullptr;
    for (QWidget *control : ordered) {
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}
