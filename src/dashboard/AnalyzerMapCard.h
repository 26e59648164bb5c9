#pragma once

// The Disk Analyzer's visual map: the shown folder's children as a treemap of its largest blocks, with the
// folder's item count and size above it. A click on a block reports the child it stands for. GUI thread.

#include "foundation/FileEntry.h"
#include "foundation/StorageCategory.h"

#include <QList>
#include <QWidget>

class QColor;
class QLabel;
class TreemapView;

class AnalyzerMapCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MapHeight = 220;
    static constexpr qsizetype MaxBlocks = 12;
    static constexpr double BlockThreshold = 0.02;
    static constexpr double InflateFraction = 0.05;
    static constexpr char OthersColor[] = "484f58";

    explicit AnalyzerMapCard(QWidget *parent = nullptr);

    // children in the order sortedChildren gives, of a folder whose children take total bytes in itemCount
    // entries (more than are listed when the list was cut); countText is what the header says of them.
    void setFolder(const QString &countText, const QList<FileEntry> &children, qint64 total, qsizetype itemCount);

    // The map's blocks for children largest first: those of at least 2 % of total (at most 12) in palette
    // colours, the rest of the itemCount entries and of total gathered in one "N others" block, small blocks
    // raised to 5 %. Without total and itemCount, the listed children are all there is.
    static QList<StorageCategory> treemapCategories(const QList<FileEntry> &children);
    static QList<StorageCategory> treemapCategories(const QList<FileEntry> &children, qint64 total,
                                                    qsizetype itemCount);
    // Raises the area of blocks below fraction of the total to it and scales all back to the total; a changed
    // block keeps its true size in shownSize for its label.
    static QList<StorageCategory> inflateSmallCategories(QList<StorageCategory> blocks, double fraction);
    // Six lower-case hex digits; "58a6ff" for a colour that cannot be read.
    static QString colorHexString(const QColor &color);

    TreemapView *treemap() const { return m_treemap; }

Q_SIGNALS:
    void childTapped(const FileEntry &child);

private:
    QList<FileEntry> m_children;
    QLabel *m_count = nullptr;
    TreemapView *m_treemap = nullptr;
};
