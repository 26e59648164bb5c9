#include "FileGridView.h"

#include "browser/FileCellDelegate.h"

#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

FileGridView::FileGridView(FileListModel *model, QWidget *parent)
    : FileItemView(model, parent)
    , m_delegate(new FileCellDelegate(this))
{
    setObjectName(QStringLiteral("fileGridView"));
    setAccessibleName(QStringLiteral("File grid"));
    setItemDelegate(m_delegate);
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // QListView puts its spacing on both sides of every cell: half the gap each, and the margins
    // make up the rest of the padding.
    setSpacing(CellSpacing / 2);
    // A bar that is always there keeps the width steady: the columns never change as it comes and goes.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const int margin = Padding - CellSpacing / 2;
    setViewportMargins(margin, margin, margin, margin);
    fitColumns();
}

int FileGridView::cellWidth() const
{
    return m_delegate->cellWidth();
}

int FileGridView::layoutWidth() const
{
    int width = maximumViewportSize().width();
    if (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded
        && !style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, verticalScrollBar())) {
        int frame = 0;
        if (style()->styleHint(QStyle::SH_ScrollView_FrameOnlyAroundContents, nullptr, this)) {
            QStyleOption option;
            option.initFrom(this);
            frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this) * 2;
        }
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar()) + frame;
    }
    return width;
}

void FileGridView::fitColumns()
{
    // Each cell takes its width plus the gap, and QListView keeps n of them on a line while that
    // stays below the layout width.
    const int room = layoutWidth() - 1;
    const int columns = std::max(1, room / (MinimumCellWidth + CellSpacing));
    const int width = std::max(1, room / columns - CellSpacing);
    if (columns == m_columns && width == m_delegate->cellWidth())
        return;
    m_columns = columns;
    m_delegate->setCellWidth(width);
    scheduleDelayedItemsLayout();
}

std::pair<int, int> FileGridView::candidateRows() const
{
    const int height = FileCellDelegate::cellHeight() + CellSpacing;
    const int firstLine = verticalOffset() / height;
    const int lines = viewport()->height() / height + 2;
    return {firstLine * m_columns, (firstLine + lines) * m_columns - 1};
}

void FileGridView::resizeEvent(QResizeEvent *event)
{
    fitColumns();
    FileItemView::resizeEvent(event);
}

void FileGridView::updateGeometries()
{
    FileItemView::updateGeometries();
    verticalScrollBar()->setSingleStep((FileCellDelegate::cellHeight() + CellSpacing) / 3);
}

#include "moc_FileGridView.cpp"
