#include "FileItemView.h"

#include "browser/BrowserWidgets.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileListModel.h"
#include "foundation/Theme.h"
#include "platform/SymbolIcon.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

FileItemView::FileItemView(FileListModel *model, QWidget *parent)
    : QListView(parent)
    , m_model(model)
{
    setModel(model);
    setModelColumn(FileListModel::NameColumn);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    // Clicking the listing takes the keys away from a text field, so Ctrl+Backspace acts on the selection.
    setFocusPolicy(Qt::ClickFocus);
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
    return browser()->filterText().isEmpty() ? QStringLiteral("folder") : QStringLiteral("magnifyingglass");
}

QString FileItemView::emptyMessage() const
{
    if (m_model->rowCount() > 0)
        return {};
    return browser()->filterText().isEmpty() ? QStringLiteral("Folder is empty") : QStringLiteral("No items match filter");
}

bool FileItemView::event(QEvent *event)
{
    // The padding around the viewport belongs to the listing too.
    if (event->type() == QEvent::ContextMenu) {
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
    // The modifiers held at the click itself.
    model->handleClick(index.data(FileListModel::ItemRole).value<FileItem>(), event->modifiers());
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
    model->openItem(index.data(FileListModel::ItemRole).value<FileItem>());
}

void FileItemView::keyPressEvent(QKeyEvent *event)
{
    event->ignore();
}

void FileItemView::contextMenuEvent(QContextMenuEvent *event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid())
        Q_EMIT itemContextMenuRequested(index.data(FileListModel::ItemRole).value<FileItem>(), event->globalPos());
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
        const QModelIndex index = m_model->index(row, FileListModel::NameColumn);
        if (!visualRect(index).intersects(area))
            continue;
        const FileItem &item = model->itemAt(row);
        if (item.isDirectory)
            model->ensureFolderSize(item);
    }
}
