#pragma once

// Where the tiles of a treemap go: blocks sorted largest first (stably), then a series of single straight
// cuts, each chosen so that the worse of its two pieces is as close to square as it can be. Plain values
// in, plain values out; no widgets, any thread.

#include "foundation/StorageCategory.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>
#include <span>

struct TreemapEntry {
    QString name;
    double size = 0; // decides the area
    QString color;
    std::optional<qint64> shownSize = std::nullopt; // what the label shows when it is not the size
};

// One laid-out tile; its position in the layout is its index for hovering and tapping.
struct TreemapItem {
    QString name;
    double size = 0;
    QString color;
    QRectF rect;
    std::optional<qint64> shownSize = std::nullopt;

    // The bytes the tile's label shows.
    qint64 labelBytes() const { return shownSize.value_or(qint64(size)); }
};

class TreemapLayout
{
public:
    // From this depth on, what is left becomes one tile ("Other" when it is more than one entry).
    static constexpr int MergeDepth = 32;

    struct Labels {
        bool name = false;
        bool size = false;
    };

    static QList<TreemapEntry> entries(const QList<StorageCategory> &categories);
    static QList<TreemapItem> computeLayout(const QRectF &rect, const QList<TreemapEntry> &entries);
    // Which labels a tile shows, judged on its rectangle before the gap between tiles.
    static Labels tileLabels(const QRectF &rect);
    // Long side over short side, a short side of 1 or less counting as 1.
    static double ratio(double width, double height);
    // The cut every step makes: side by side when height <= width, else stacked; share goes first.
    static std::pair<QRectF, QRectF> cut(const QRectF &rect, double share);

private:
    // entries are sorted largest first; prefix holds the running sums of their sizes, one more than there
    // are entries (prefix[0] is the sum before the first), so any range's sum is one subtraction; total is
    // the entries' sum. Sums of whole byte counts are exact below 2^53 bytes, as a sum made entry by entry.
    static void splitLayout(std::span<const double> prefix, std::span<const TreemapEntry *const> entries,
                            const QRectF &rect, int depth, double total, QList<TreemapItem> &result);
};
