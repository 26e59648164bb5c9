/*
 * Test helpers that read a painted list row the way a pointer and a screen reader reach it. Tool
 * tips come from sending a help event to the viewport, and a row's parts come from the view's
 * accessibility tree, where each row is a child of the view's node and each region a child of the
 * row. rowNode is the step that both regionNames and press walk down from.
 */
#include "RowRegions.h"

#include <QAbstractItemView>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

namespace RowRegions {

QString toolTipAt(QAbstractItemView *view, const QPoint &point)
{
    // A tip fades out after a moment: let the last one go first.
    QToolTip::hideText();
    // Waits up to two seconds for the previous tip to vanish, so a stale tip cannot be read
    // afterwards as the one this point shows.
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000))
        return QStringLiteral("(a tip that never hid)");
    // The event carries both the viewport position and its global one, as a real hover does.
    QHelpEvent help(QEvent::ToolTip, point, view->viewport()->mapToGlobal(point));
    QApplication::sendEvent(view->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
}

QAccessibleInterface *rowNode(QAbstractItemView *view, int row)
{
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(view);
    return list ? list->child(row) : nullptr;
}

QStringList regionNames(QAbstractItemView *view, int row)
{
    QStringList names;
    QAccessibleInterface *node = rowNode(view, row);
    // A missing row node yields an empty list instead of a dereference.
    for (int i = 0; node && i < node->childCount(); ++i)
        names.append(node->child(i)->text(QAccessible::Name));
    return names;
}

void press(QAbstractItemView *view, int row, int region)
{
    QAccessibleInterface *node = rowNode(view, row);
    QAccessibleInterface *part = node ? node->child(region) : nullptr;
    // A missing row, part or action does nothing.
    if (part && part->actionInterface())
        part->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace RowRegions
