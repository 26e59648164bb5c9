#pragma once

// The File Browser's list: the sort header band on top, then one painted row per shown entry, with
// uniform row heights so a folder of 100,000 entries scrolls as fast as one of ten. GUI thread.

#include "browser/FileItemView.h"

class FileListHeader;

class FileListView : public FileItemView
{
    Q_OBJECT

public:
    explicit FileListView(FileListModel *model, QWidget *parent = nullptr);

    FileListHeader *header() const { return m_header; }

protected:
    std::pair<int, int> candidateRows() const override;
    bool movesHorizontally() const override { return false; }
    void resizeEvent(QResizeEvent *event) override;
    void updateGeometries() override;

private:
    void placeHeader();

    FileListHeader *m_header;
};
