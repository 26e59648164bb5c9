#include "FileListView.h"

#include "browser/FileListHeader.h"
#include "browser/FileListModel.h"
#include "browser/FileRowDelegate.h"

#include <QScrollBar>

FileListView::FileListView(FileListModel *model, QWidget *parent)
    : FileItemView(model, parent)
    , m_header(new FileListHeader(model->browser(), this))
{
    setObjectName(QStringLiteral("fileListView"));
    setAccessibleName(QStringLiteral("File list"));
    // A right click on the header is no click on the listing.
    m_header->setContextMenuPolicy(Qt::PreventContextMenu);
    setItemDelegate(new FileRowDelegate(this));
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setSpacing(0);
    setViewportMargins(0, m_header->sizeHint().height(), 0, 0);
    placeHeader();
}

std::pair<int, int> FileListView::candidateRows() const
{
    const int height = FileRowDelegate::rowHeight();
    const int first = verticalOffset() / height;
    return {first, first + viewport()->height() / height + 1};
}

void FileListView::resizeEvent(QResizeEvent *event)
{
    FileItemView::resizeEvent(event);
    placeHeader();
}

void FileListView::updateGeometries()
{
    FileItemView::updateGeometries();
    // Row heights are fixed: a wheel step scrolls three rows.
    verticalScrollBar()->setSingleStep(FileRowDelegate::rowHeight());
    placeHeader();
}

void FileListView::placeHeader()
{
    // Over the viewport's width only, so its columns line up with the rows beside the scroll bar.
    const QRect area = viewport()->geometry();
    m_header->setGeometry(area.left(), 0, area.width(), m_header->sizeHint().height());
}

#include "moc_FileListView.cpp"
