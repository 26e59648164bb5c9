#pragma once

// The File Browser's grid: as many equal columns of at least 100 points as the width allows (at
// least one), 6 points apart, 16 points from the edges, re-fitted whenever the width changes. Cells
// have one uniform size, so large folders lay out and scroll in linear time. GUI thread.

#include "browser/FileItemView.h"

class FileCellDelegate;

class FileGridView : public FileItemView
{
    Q_OBJECT

public:
    static constexpr int MinimumCellWidth = 100;
    static constexpr int CellSpacing = 6;
    static constexpr int Padding = 16;

    explicit FileGridView(FileListModel *model, QWidget *parent = nullptr);

    int columnCount() const { return m_columns; }
    int cellWidth() const;

protected:
    std::pair<int, int> candidateRows() const override;
    bool movesHorizontally() const override { return true; }
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    // The width QListView lays items out in.
    int layoutWidth() const;
    void fitColumns();

    FileCellDelegate *m_delegate;
    int m_columns = 1;
};
