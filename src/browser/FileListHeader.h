#pragma once

// The band above the File Browser's list: the Name, Size and Modified sort buttons, the sorted one
// marked with a chevron for its direction. A click sorts by that column, or flips the direction.
// GUI thread.

#include "browser/FileBrowserModel.h"

#include <QWidget>

class SymbolButton;

class FileListHeader : public QWidget
{
    Q_OBJECT

public:
    static constexpr int SizeWidth = 100;
    static constexpr int ModifiedWidth = 130;
    static constexpr int PaddingX = 16;

    explicit FileListHeader(FileBrowserModel *browser, QWidget *parent = nullptr);

    SymbolButton *button(FileBrowserModel::SortKey key) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void sync();

    FileBrowserModel *m_browser;
    QList<SymbolButton *> m_buttons; // in SortKey order
};
