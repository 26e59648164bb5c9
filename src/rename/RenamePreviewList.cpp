/*
 * A list view over the preview list model that hands painting to the delegate. It replaces mouse
 * selection with a click test on the check box, and routes keys and menu actions to toggle, open,
 * reveal or copy a row. Every change goes through BulkRenameModel; this view and its delegate only
 * read. On a resize the delegate is given the viewport width, and rows are re-measured then and on
 * each previewChanged.
 */
#include "RenamePreviewList.h"

#include "foundation/ClipboardText.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/FileStatus.h"
#include "platform/FileViewer.h"
#include "platform/PlatformText.h"
#include "rename/BulkRenameModel.h"
#include "rename/RenamePreviewDelegate.h"
#include "rename/RenamePreviewListModel.h"
#include "rename/RenameWidgets.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QMenu>
#include <QScrollBar>

RenamePreviewList::RenamePreviewList(BulkRenameModel *model, RenamePreviewListModel *listModel, QWidget *parent)
    : QListView(parent)
    , m_model(model)
    , m_listModel(listModel)
    , m_delegate(new RenamePreviewDelegate(this))
{
    setObjectName(QStringLiteral("previewList"));
    setAccessibleName(QStringLiteral("Live Preview"));
    setModel(listModel);
    setItemDelegate(m_delegate);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Rows differ in height (long names wrap); a batched layout keeps a large listing quick to show.
    setLayoutMode(QListView::Batched);
    // Lays out 500 rows at a time, so the first rows appear before a large listing is fully
    // measured.
    setBatchSize(500);
    setStyleSheet(
            QStringLiteral("QListView { background: %1; border: none; outline: none; }").arg(Theme::background().name())
            + RenameWidgets::scrollBarStyle(Theme::background()));
    // New names may wrap differently after a rule edit: measure the rows again, keeping the scroll place.
    connect(m_model, &BulkRenameModel::previewChanged, this, [this] { scheduleDelayedItemsLayout(); });
}

void RenamePreviewList::resizeEvent(QResizeEvent *event)
{
    // The width goes to the delegate before the base class handles the resize, so the layout
    // scheduled after it measures with the new width.
    m_delegate->setRowWidth(viewport()->width());
    QListView::resizeEvent(event);
    scheduleDelayedItemsLayout();
}

void RenamePreviewList::toggleRow(int row)
{
    const QModelIndex index = m_listModel->index(row);
    // Rows whose name does not change cannot be toggled; an invalid index, such as row -1 when
    // nothing is current, does nothing.
    if (!index.isValid() || !index.data(RenamePreviewListModel::ChangedRole).toBool())
        return;
    const bool excluded = index.data(RenamePreviewListModel::ExcludedRole).toBool();
    // The flag passed is the opposite of the current state, and the name is read at this moment.
    m_model->toggleExclusion(!excluded, index.data().toString());
}

void RenamePreviewList::openRow(int row, bool reveal) const
{
    // Rejects rows out of range, since a menu action can run after the listing has shrunk.
    if (row < 0 || row >= m_listModel->rowCount())
        return;
    const QString path = m_listModel->pathOf(row);
    // An entry that is gone by now: nothing to show, and nothing to say.
    if (!FileStatus::of(path).exists)
        return;
    if (reveal)
        FileViewer::instance().revealAndSelect({path});
    else
        FileViewer::instance().openWithDefaultApp(path);
}

void RenamePreviewList::focusInEvent(QFocusEvent *event)
{
    ListKeys::keyboardMarkFocusIn(this, event->reason());
    QListView::focusInEvent(event);
}

void RenamePreviewList::keyPressEvent(QKeyEvent *event)
{
    // Any key press shows the current-row mark, since from here on the keyboard is steering.
    ListKeys::setKeyboardMarkShown(this, true);
    const int row = currentIndex().row();
    switch (event->key()) {
    case Qt::Key_Space:
        toggleRow(row);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openRow(row, false);
        return;
    case Qt::Key_Menu:
        // The Menu key does nothing when there is no current row.
        if (row >= 0)
            openRowMenu(row, viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        return;
    default:
        QListView::keyPressEvent(event);
    }
}

void RenamePreviewList::mousePressEvent(QMouseEvent *event)
{
    // Neither selects nor moves the current row.
    ListKeys::setKeyboardMarkShown(this, false);
    // Accepting without calling the base class keeps a press from selecting a row or moving the
    // current row.
    event->accept();
}

void RenamePreviewList::mouseReleaseEvent(QMouseEvent *event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a left-button release toggles, and only inside the check box enlarged by 4 pixels on
    // each side, which is more forgiving than the 16-pixel box.
    if (event->button() == Qt::LeftButton && index.isValid()
            && RenamePreviewDelegate::checkBoxRect(visualRect(index))
                       .adjusted(-4, -4, 4, 4)
                       .contains(event->position().toPoint()))
        toggleRow(index.row());
    event->accept();
}

void RenamePreviewList::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A double click is two clicks; the second toggled already.
    event->accept();
}

void RenamePreviewList::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void RenamePreviewList::contextMenuEvent(QContextMenuEvent *event)
{
    // A keyboard-triggered context menu uses the current row rather than the row under the
    // pointer.
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    const QModelIndex index = mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    openRowMenu(index.row(), event->globalPos());
}

void RenamePreviewList::openRowMenu(int row, const QPoint &globalPosition)
{
    // Only one row menu is open at a time; m_menu is a QPointer, so it becomes null once a closed
    // menu deletes itself.
    if (m_menu)
        m_menu->close();
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("previewRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each item looks at the row when it is chosen: the listing may have changed meanwhile.
    menu->addAction(QStringLiteral("Open"), this, [this, row] { openRow(row, false); });
    menu->addAction(QStringLiteral("Reveal in %1").arg(PlatformText::fileManagerName()), this,
            [this, row] { openRow(row, true); });
    menu->addAction(QStringLiteral("Copy Path"), this, [this, row] {
        // Checks only the upper bound, since any row given to the menu is non-negative.
        if (row < m_listModel->rowCount())
            ClipboardText::copy(m_listModel->pathOf(row));
    });
    menu->addSeparator();
    // The label, and the state the action sets, are both fixed when the menu opens; choosing the
    // action sets the opposite of that captured state.
    const bool excluded = m_listModel->index(row).data(RenamePreviewListModel::ExcludedRole).toBool();
    menu->addAction(excluded ? QStringLiteral("Include in Rename") : QStringLiteral("Exclude from Rename"), this,
            [this, row, excluded] {
                const QModelIndex index = m_listModel->index(row);
                if (index.isValid())
                    m_model->setExcluded(index.data().toString(), !excluded);
            });
    m_menu = menu;
    menu->popup(globalPosition);
}

#include "moc_RenamePreviewList.cpp"
