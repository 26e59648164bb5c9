/*
 * One group's file list inside the results column: it never scrolls itself, takes exactly the
 * height of its rows and leaves scrolling to the column. Clicks, Space, Return and the context
 * menu act through m_page to include or exclude files, or open and reveal them on disk, with hits
 * tested against OrganizerFileDelegate's own rectangles. The row count comes from m_rows, and the
 * height is refitted after each reset of that model. currentRowRectChanged reports where the
 * current row lies whenever it changes.
 */
#include "OrganizerFileListView.h"

#include "foundation/ClipboardText.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/OrganizerFileDelegate.h"
#include "organizer/OrganizerFileListModel.h"
#include "platform/FileViewer.h"
#include "platform/NoReplaceMove.h"
#include "platform/PlatformText.h"

#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QWheelEvent>

OrganizerFileListView::OrganizerFileListView(FileOrganizerModel *page, OrganizerFileListModel *rows, QWidget *parent)
    : RegionListView(parent)
    , m_page(page)
    , m_rows(rows)
{
    setModel(rows);
    // Parented to the view, so the delegate lives and dies with it.
    setItemDelegate(new OrganizerFileDelegate(rows->rule().color, this));
    // All rows are one size, so Qt need not measure each row.
    setUniformItemSizes(true);
    // Laid out a batch at a time between other events: a group of a million files never holds up the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(2000);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A row's check box is its inclusion, not a selection; the current row still moves with the
    // keyboard.
    setSelectionMode(QAbstractItemView::NoSelection);
    // With the height fitted to every row there is nothing for the list to scroll.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setAccessibleName(QStringLiteral("Files of ") + rows->rule().shortName());
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    // Refitted on each new sort or preview, and once now for the rows already there.
    connect(rows, &QAbstractItemModel::modelReset, this, &OrganizerFileListView::fitToRows);
    fitToRows();
}

void OrganizerFileListView::fitToRows()
{
    // 25 rows take 25 × 40 = 1000 px.
    setFixedHeight(m_rows->rowCount() * OrganizerFileDelegate::RowHeight);
}

void OrganizerFileListView::toggle(int row)
{
    const FileItem file = m_rows->fileAt(row);
    // fileAt gives an empty FileItem past the rows; its null id means there is nothing to toggle.
    // The page is told whether the file is included now.
    if (!file.id.isNull())
        m_page->toggleFileExclusion(m_page->isIncluded(file.id), file.id);
}

void OrganizerFileListView::open(const FileItem &file)
{
    // A file gone since the preview is left alone.
    if (!file.path.isEmpty() && NoReplaceMove::exists(file.path))
        FileViewer::instance().openWithDefaultApp(file.path);
}

void OrganizerFileListView::reveal(const FileItem &file)
{
    if (!file.path.isEmpty() && NoReplaceMove::exists(file.path))
        FileViewer::instance().revealAndSelect({file.path});
}

QMenu *OrganizerFileListView::makeMenu(int row)
{
    auto *menu = new QMenu(this);
    const FileItem file = m_rows->fileAt(row);
    // Past the rows the menu stays empty; the caller still shows it and owns it.
    if (file.id.isNull())
        return menu;
    const OrganizerRule rule = m_rows->rule();
    // The actions capture the file and rule by value, so they stay right even if the rows are
    // reset while the menu is open.
    menu->addAction(QStringLiteral("Open"), this, [file] { open(file); });
    menu->addAction(QStringLiteral("Reveal in ") + PlatformText::fileManagerName(), this, [file] { reveal(file); });
    menu->addAction(QStringLiteral("Copy Source Path"), this, [path = file.path] { ClipboardText::copy(path); });
    menu->addAction(QStringLiteral("Copy Destination Path"), this, [this, rule] { m_page->copyDestinationPath(rule); });
    menu->addSeparator();
    const QUuid id = file.id;
    if (m_page->isIncluded(id))
        menu->addAction(QStringLiteral("Exclude from Move"), this, [this, id] { m_page->excludeFile(id); });
    else
        menu->addAction(QStringLiteral("Include in Move"), this, [this, id] { m_page->includeFile(id); });
    return menu;
}

void OrganizerFileListView::mousePressEvent(QMouseEvent *event)
{
    // A mouse press hides the keyboard mark; a key press shows it again.
    ListKeys::setKeyboardMarkShown(this, false);
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && event->button() == Qt::LeftButton) {
        const QPoint point = event->position().toPoint();
        // The check box is hit within 4 px around it: a 24 × 24 target for a 16 px box.
        if (OrganizerFileDelegate::checkBoxRect(visualRect(index)).adjusted(-4, -4, 4, 4).contains(point))
            toggle(index.row());
        else if (const int region = regionAt(index, point); region >= 0)
            pressRegion(index, region);
    }
    event->accept();
}

QList<RegionListView::Region> OrganizerFileListView::regions(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const QString reveal = QStringLiteral("Reveal in ") + PlatformText::fileManagerName();
    // One region only, number 0, which pressRegion treats as reveal.
    return {{OrganizerFileDelegate::revealRect(visualRect(index)), reveal, reveal}};
}

void OrganizerFileListView::pressRegion(const QModelIndex &index, int region)
{
    if (region == 0)
        reveal(m_rows->fileAt(index.row()));
}

void OrganizerFileListView::mouseReleaseEvent(QMouseEvent *event)
{
    // Presses already acted, so a release only ends the event.
    event->accept();
}

void OrganizerFileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // A click elsewhere on a row does nothing; a double click is two clicks.
    mousePressEvent(event);
}

void OrganizerFileListView::wheelEvent(QWheelEvent *event)
{
    // The rows never scroll on their own: the results column around them does.
    event->ignore();
}

void OrganizerFileListView::focusInEvent(QFocusEvent *event)
{
    ListKeys::keyboardMarkFocusIn(this, event->reason());
    RegionListView::focusInEvent(event);
}

void OrganizerFileListView::keyPressEvent(QKeyEvent *event)
{
    ListKeys::setKeyboardMarkShown(this, true);
    // −1 when there is no current row; Space, Return and Menu then do nothing.
    const int row = currentIndex().isValid() ? currentIndex().row() : -1;
    switch (event->key()) {
    case Qt::Key_Space:
        if (row >= 0)
            toggle(row);
        event->accept();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (row >= 0)
            open(m_rows->fileAt(row));
        event->accept();
        return;
    case Qt::Key_Menu:
        if (row >= 0) {
            QMenu *menu = makeMenu(row);
            menu->setAttribute(Qt::WA_DeleteOnClose);
            // A key has no pointer position, so the menu opens at the centre of the current row.
            menu->popup(viewport()->mapToGlobal(visualRect(currentIndex()).center()));
        }
        event->accept();
        return;
    default:
        RegionListView::keyPressEvent(event);
    }
}

void OrganizerFileListView::contextMenuEvent(QContextMenuEvent *event)
{
    const bool mouse = event->reason() == QContextMenuEvent::Mouse;
    // A mouse menu is for the row under the pointer; one from the keyboard is for the current row.
    const QModelIndex index = mouse ? indexAt(event->pos()) : currentIndex();
    if (!index.isValid())
        return;
    QMenu *menu = makeMenu(index.row());
    // Deleted once closed; otherwise each menu made with this view as parent would stay until the
    // view goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void OrganizerFileListView::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    RegionListView::currentChanged(current, previous);
    // Emitted only when there is a current row.
    if (current.isValid())
        Q_EMIT currentRowRectChanged(visualRect(current));
}

#include "moc_OrganizerFileListView.cpp"
