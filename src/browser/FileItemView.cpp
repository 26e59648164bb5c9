#include "FileItemView.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileListModel.h"
#include "foundation/ListKeys.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

FileItemView::FileItemView(FileListModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(model);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setUniformItemSizes(true);
    // Laid out a batch at a time between other events: a folder of a million rows never holds up the window.
    setLayoutMode(QListView::Batched);
    setBatchSize(LayoutBatch);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Tab and clicks both reach the listing; a click takes the keys away from a text field, so
    // Ctrl+Backspace acts on the selection.
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    BrowserWidgets::styleScrollBars(this);

    QPalette palette = this->palette();
    palette.setColor(QPalette::Base, Theme::background());
    palette.setColor(QPalette::Window, Theme::background());
    setPalette(palette);
    setAutoFillBackground(true);
    viewport()->setAutoFillBackground(true);

    m_sizeTimer.setSingleShot(true);
    m_sizeTimer.setInterval(0);
    connect(&m_sizeTimer, &QTimer::timeout, this, &FileItemView::requestVisibleSizes);
    connect(model, &QAbstractItemModel::modelReset, this, &FileItemView::scheduleSizeRequests);
    connect(model, &QAbstractItemModel::layoutChanged, this, &FileItemView::scheduleSizeRequests);
    connect(model, &QAbstractItemModel::modelReset, viewport(), qOverload<>(&QWidget::update));
    // A reset empties the selection model; a new order keeps it on its items by itself.
    connect(model, &QAbstractItemModel::modelReset, this, &FileItemView::syncItemSelection);
    connect(model->browser(), &FileBrowserModel::selectionChanged, this, &FileItemView::syncItemSelection);
}

FileBrowserModel *FileItemView::browser() const
{
    return m_model->browser();
}

QRect FileItemView::itemRect(const QString &path) const
{
    const QModelIndex index = m_model->indexOfPath(path);
    return index.isValid() ? visualRect(index) : QRect();
}

QString FileItemView::emptySymbol() const
{
    if (m_model->rowCount() > 0)
        return {};
    if (!browser()->filterText().isEmpty())
        return QStringLiteral("magnifyingglass");
    return browser()->isUnreadable() ? QStringLiteral("lock.fill") : QStringLiteral("folder");
}

QString FileItemView::emptyMessage() const
{
    if (m_model->rowCount() > 0)
        return {};
    if (!browser()->filterText().isEmpty())
        return QStringLiteral("No items match filter");
    // Nothing is said of a folder before its listing has come.
    if (browser()->isListing())
        return QStringLiteral("Listing folder\u2026");
    return browser()->isUnreadable() ? QStringLiteral("Can't read this directory") : QStringLiteral("Folder is empty");
}

FileItem FileItemView::itemOf(const QModelIndex &index) const
{
    return index.data(FileListModel::ItemRole).value<FileItem>();
}

std::optional<FileItem> FileItemView::keyboardItem() const
{
    const QModelIndex current = currentIndex();
    if (current.isValid())
        return itemOf(current);
    return browser()->selectedItem();
}

bool FileItemView::event(QEvent *event)
{
    if (event->type() == QEvent::ContextMenu) {
        // The Menu key, as the platform reports it, opens the menu of what is selected.
        if (static_cast<QContextMenuEvent *>(event)->reason() == QContextMenuEvent::Keyboard) {
            openKeyboardMenu();
            return true;
        }
        // The padding around the viewport belongs to the listing too.
        Q_EMIT backgroundContextMenuRequested(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    return QListView::event(event);
}

void FileItemView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid()) {
        m_beforeClick.reset();
        return;
    }
    FileBrowserModel *model = browser();
    m_beforeClick = SelectionState{model->selected(), model->lastSelected()};
    // The keys go on from the clicked item.
    setCurrentIndex(index);
    // The modifiers held at the click itself.
    model->handleClick(itemOf(index), event->modifiers());
}

void FileItemView::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void FileItemView::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void FileItemView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (!index.isValid())
        return;
    FileBrowserModel *model = browser();
    // A double click opens and leaves the selection as it was before its first click.
    if (m_beforeClick) {
        model->setSelected(m_beforeClick->selected);
        model->setLastSelected(m_beforeClick->anchor);
        m_beforeClick.reset();
    }
    model->openItem(itemOf(index));
}

void FileItemView::keyPressEvent(QKeyEvent *event)
{
    static_assert(int(MovePageDown) == int(ListKeys::Move::PageDown) && int(MoveUp) == int(ListKeys::Move::Up));
    if (const auto move = ListKeys::cursorMove(event, movesHorizontally())) {
        moveCurrent(CursorAction(*move), event);
        event->accept();
        return;
    }
    FileBrowserModel *model = browser();
    // F2 renames, as in every desktop file manager.
    if (event->key() == Qt::Key_F2 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (const std::optional<FileItem> item = keyboardItem())
            model->beginRename(*item);
        event->accept();
        return;
    }
    switch (ListKeys::command(event)) {
    case ListKeys::Command::Open:
        if (const std::optional<FileItem> item = keyboardItem()) {
            if (item->isDirectory)
                Q_EMIT folderOpenedFromKeys(item->path);
            model->openItem(*item);
        }
        break;
    case ListKeys::Command::Preview:
        // The preview panel shows one selected item: the current one, opened if hidden.
        if (const std::optional<FileItem> item = keyboardItem()) {
            if (model->selected() != QSet<QString>{item->path})
                model->handleClick(*item, Qt::NoModifier);
            model->setShowPreview(true);
        }
        break;
    case ListKeys::Command::ToggleCurrent:
        if (currentIndex().isValid())
            model->handleClick(itemOf(currentIndex()), Qt::ControlModifier);
        break;
    case ListKeys::Command::SelectAll:
        model->selectAllShown();
        break;
    case ListKeys::Command::Menu:
        openKeyboardMenu();
        break;
    case ListKeys::Command::None: {
        // Typing a name jumps to the first shown item that starts with it.
        const QString text = event->text();
        const bool typing = !text.isEmpty() && text.at(0).isPrint()
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (!typing) {
            event->ignore();
            return;
        }
        const QModelIndex before = currentIndex();
        keyboardSearch(text);
        if (currentIndex().isValid() && currentIndex() != before)
            model->handleClick(itemOf(currentIndex()), Qt::NoModifier);
        break;
    }
    }
    event->accept();
}

void FileItemView::syncItemSelection()
{
    // The view of the other mode catches up when it is shown. From the selected paths, not from every
    // row: a large folder with little selected costs nothing.
    if (!isVisible())
        return;
    const FileBrowserModel *model = browser();
    std::vector<int> rows;
    for (const QString &path : model->selected()) {
        const qsizetype row = model->rowOfPath(path);
        if (row >= 0 && row < m_model->rowCount())
            rows.push_back(int(row));
    }
    std::sort(rows.begin(), rows.end());
    QItemSelection selection;
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i;
        while (end + 1 < rows.size() && rows[end + 1] == rows[end] + 1)
            ++end;
        selection.select(m_model->index(rows[i]), m_model->index(rows[end]));
        i = end + 1;
    }
    // Its change signals only make the view find the rectangles to repaint, item by item in the grid,
    // and tell a listening screen reader; the delegates paint the page's selection themselves.
    const QSignalBlocker quiet(QAccessible::isActive() ? nullptr : selectionModel());
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void FileItemView::focusInEvent(QFocusEvent *event)
{
    // Not QAbstractItemView's: it makes the first row current, so the first Down would skip it.
    QAbstractScrollArea::focusInEvent(event);
    syncCurrentToAnchor();
    viewport()->update();
}

void FileItemView::syncCurrentToAnchor()
{
    // After a listing change, or a file chosen in the path editor, the keys start at the anchor.
    if (currentIndex().isValid())
        return;
    if (const std::optional<QString> anchor = browser()->lastSelected()) {
        const QModelIndex index = m_model->indexOfPath(*anchor);
        if (index.isValid())
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
    }
}

void FileItemView::moveCurrent(QAbstractItemView::CursorAction action, const QKeyEvent *event)
{
    syncCurrentToAnchor();
    // From no current item every key starts at the top, but End goes to the bottom.
    const int rows = m_model->rowCount();
    const QModelIndex next = currentIndex().isValid() ? moveCursor(action, event->modifiers())
        : rows == 0                                   ? QModelIndex()
                                                      : m_model->index(action == MoveEnd ? rows - 1 : 0, 0);
    if (!next.isValid())
        return;
    setCurrentIndex(next);
    scrollTo(next);
    if (ListKeys::movesOnly(event))
        return;
    FileBrowserModel *model = browser();
    const FileItem item = itemOf(next);
    const std::optional<QString> anchor = model->lastSelected();
    const qsizetype anchorRow = anchor ? model->rowOfPath(*anchor) : -1;
    if (!ListKeys::extends(event) || anchorRow < 0) {
        model->handleClick(item, Qt::NoModifier);
        return;
    }
    // Exactly the shown items from the anchor to here, so stepping back shrinks the range.
    QSet<QString> range;
    for (qsizetype row = std::min<qsizetype>(anchorRow, next.row()); row <= std::max<qsizetype>(anchorRow, next.row());
         ++row)
        range.insert(model->itemAt(row).path);
    model->setSelected(range);
}

void FileItemView::openKeyboardMenu()
{
    syncCurrentToAnchor();
    const QSet<QString> selected = browser()->selected();
    QModelIndex index = currentIndex();
    if (!index.isValid() || !selected.contains(itemOf(index).path))
        index = selected.size() == 1 ? m_model->indexOfPath(*selected.constBegin()) : QModelIndex();
    if (!index.isValid()) {
        Q_EMIT backgroundContextMenuRequested(ListKeys::menuPosition(this, currentIndex()));
        return;
    }
    scrollTo(index);
    Q_EMIT itemContextMenuRequested(itemOf(index), ListKeys::menuPosition(this, index));
}

void FileItemView::contextMenuEvent(QContextMenuEvent *event)
{
    if (event->reason() == QContextMenuEvent::Keyboard) {
        openKeyboardMenu();
        return;
    }
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        Q_EMIT itemContextMenuRequested(itemOf(index), event->globalPos());
    else
        Q_EMIT backgroundContextMenuRequested(event->globalPos());
}

void FileItemView::paintEvent(QPaintEvent *event)
{
    QListView::paintEvent(event);
    if (m_model->rowCount() > 0)
        return;
    QPainter painter(viewport());
    constexpr int SymbolSize = 32;
    constexpr int Top = 48;
    const QPixmap symbol = SymbolIcon::pixmap(emptySymbol(), Theme::textFaint(), SymbolSize, devicePixelRatioF());
    painter.drawPixmap(QPointF((viewport()->width() - SymbolSize) / 2.0, Top), symbol);
    const QFont font = Theme::font(12, QFont::Medium);
    painter.setFont(font);
    painter.setPen(Theme::textMuted());
    const QRect line(0, Top + SymbolSize + 8, viewport()->width(), QFontMetrics(font).height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, emptyMessage());
}

void FileItemView::showEvent(QShowEvent *event)
{
    QListView::showEvent(event);
    syncItemSelection();
    scheduleSizeRequests();
}

void FileItemView::updateGeometries()
{
    QListView::updateGeometries();
    scheduleSizeRequests();
}

void FileItemView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    scheduleSizeRequests();
}

void FileItemView::scheduleSizeRequests()
{
    if (!m_sizeTimer.isActive())
        m_sizeTimer.start();
}

void FileItemView::requestVisibleSizes()
{
    // The view of the other mode stays hidden and measures nothing.
    if (!isVisible() || m_model->rowCount() == 0)
        return;
    const auto [first, last] = candidateRows();
    const QRect area = viewport()->rect();
    FileBrowserModel *model = browser();
    for (int row = std::max(0, first); row <= std::min(last, m_model->rowCount() - 1); ++row) {
        const QModelIndex index = m_model->index(row);
        if (!visualRect(index).intersects(area))
            continue;
        const FileItem &item = model->itemAt(row);
        if (item.isDirectory)
            model->ensureFolderSize(item);
    }
}

#include "moc_FileItemView.cpp"
