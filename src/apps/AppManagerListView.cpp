/*
 * A list view over AppManagerListModel that turns clicks and keys into requests by record id
 * instead of selecting rows: toggleRequested, showRequested and menuRequested leave the decision
 * to the page. A left press in the row's check area, or in trailing-remove mode its remove area,
 * asks for a toggle, elsewhere a show. The current row's check state is remembered so a tick
 * arriving from the model can be told to a screen reader as a state change on that row.
 */
#include "AppManagerListView.h"

#include "apps/AppManagerListModel.h"
#include "apps/AppManagerRowDelegate.h"
#include "foundation/Labels.h"
#include "foundation/ListKeys.h"
#include "foundation/ScrollBarStyle.h"
#include "foundation/Theme.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

AppManagerListView::AppManagerListView(AppManagerListModel *model, QWidget *parent)
    : QListView(parent)
    , m_rows(model)
{
    setModel(model);
    setFrameShape(QFrame::NoFrame);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    ScrollBarStyle::apply(this);
    // The list and the track of its always-shown scroll bar are the page's background, not a card.
    Labels::fillBackground(this, Theme::background());
    Labels::fillBackground(viewport(), Theme::background());
    viewport()->setBackgroundRole(QPalette::Window);
    setAccessibleName(model->kind() == AppManagerListModel::Kind::Installed ? QStringLiteral("Installed apps")
                                                                            : QStringLiteral("Ghost files"));
}

void AppManagerListView::restoreCurrent(const QModelIndex &index)
{
    // The flag holds only for this call, so currentChanged skips QListView's own handling and a
    // current row put back this way raises no focus event for the row.
    m_restoring = true;
    setCurrentIndex(index);
    m_restoring = false;
}

void AppManagerListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // Taken as the row becomes current, so dataChanged compares later ticks with this row's state
    // and not with another row's.
    m_currentCheck = current.data(Qt::CheckStateRole);
    // QListView's own adds the focus event for the row.
    if (m_restoring)
        QAbstractItemView::currentChanged(current, previous);
    else
        QListView::currentChanged(current, previous);
}

void AppManagerListView::focusInEvent(QFocusEvent *event)
{
    QListView::focusInEvent(event);
    ListKeys::tellCurrentRowOnFocus(this);
}

void AppManagerListView::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                     const QList<int> &roles)
{
    QListView::dataChanged(topLeft, bottomRight, roles);
    const QModelIndex current = currentIndex();
    if (!current.isValid() || current.row() < topLeft.row() || current.row() > bottomRight.row())
        return;
    const QVariant check = current.data(Qt::CheckStateRole);
    // std::exchange stores the new state and returns the old one, so Unchecked to Checked passes;
    // an unchanged state, a list without focus or no active accessibility client stops here.
    if (check == std::exchange(m_currentCheck, check) || !hasFocus() || !QAccessible::isActive())
        return;
    // The row the keyboard is on was ticked or unticked: its own state says so, where the screen reader is.
    QAccessibleInterface *list = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface *table = list ? list->tableInterface() : nullptr;
    if (QAccessibleInterface *cell = table ? table->cellAt(current.row(), 0) : nullptr) {
        // Only the checked flag is marked as changed; the cell reports its new value itself.
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(cell, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void AppManagerListView::mousePressEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Other buttons and presses below the last row go to QListView unchanged.
    if (event->button() != Qt::LeftButton || !index.isValid()) {
        QListView::mousePressEvent(event);
        return;
    }
    setCurrentIndex(index);
    const QUuid id = m_rows->idAt(index.row());
    if (m_removeAtTrailing) {
        // In this mode only a press at x from the viewport's width minus RemoveAreaWidth onward
        // toggles; a press elsewhere only makes the row current.
        if (event->position().x() >= viewport()->width() - AppManagerRowDelegate::RemoveAreaWidth)
            Q_EMIT toggleRequested(id);
    } else if (event->position().x() < AppManagerRowDelegate::CheckAreaWidth)
        Q_EMIT toggleRequested(id);
    else
        Q_EMIT showRequested(id);
    event->accept();
}

void AppManagerListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Accepted without QListView's handling, which would emit clicked; the press has already sent
    // the request.
    event->accept();
}

void AppManagerListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Two clicks on the check circle tick and untick it, as two single clicks would.
    mousePressEvent(event);
}

void AppManagerListView::keyPressEvent(QKeyEvent *event)
{
    const QModelIndex current = currentIndex();
    const QUuid id = current.isValid() ? m_rows->idAt(current.row()) : QUuid();
    switch (ListKeys::command(event)) {
    case ListKeys::Command::Preview:
    // Preview and ToggleCurrent both toggle. Each handled command is accepted even without a
    // current row, so the key never reaches QListView.
    case ListKeys::Command::ToggleCurrent:
        if (!id.isNull())
            Q_EMIT toggleRequested(id);
        event->accept();
        return;
    case ListKeys::Command::Open:
        if (!id.isNull())
            Q_EMIT showRequested(id);
        event->accept();
        return;
    case ListKeys::Command::Menu:
        if (!id.isNull())
            Q_EMIT menuRequested(id, viewport()->mapToGlobal(ListKeys::menuPosition(this, current)));
        event->accept();
        return;
    default:
        break;
    }
    // With no current row, a cursor key first lands on row 0 instead of QListView's own choice of
    // row.
    if (!current.isValid() && m_rows->rowCount() > 0 && ListKeys::cursorMove(event, false)) {
        setCurrentIndex(m_rows->index(0));
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void AppManagerListView::contextMenuEvent(QContextMenuEvent *event)
{
    // A menu opened from the keyboard goes to the current row; either way it opens at the event's
    // global position.
    const QModelIndex index = event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    setCurrentIndex(index);
    Q_EMIT menuRequested(m_rows->idAt(index.row()), event->globalPos());
}

#include "moc_AppManagerListView.cpp"
