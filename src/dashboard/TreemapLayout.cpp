#include "TreemapLayout.h"

#include <algorithm>
#include <limits>
#include <vector>

QList<TreemapEntry> TreemapLayout::entries(const QList<StorageCategory> &categories)
{
    QList<TreemapEntry> result;
    result.reserve(categories.size());
    for (const StorageCategory &category : categories)
        result.append({category.name, double(category.size), category.color});
    return result;
}

QList<TreemapItem> TreemapLayout::computeLayout(const QRectF &rect, const QList<TreemapEntry> &entries)
{
    QList<TreemapItem> result;
    if (entries.isEmpty())
        return result;
    double total = 0;
    for (const TreemapEntry &entry : entries)
        total += entry.size;
    if (!(total > 0) || !(rect.width() > 0) || !(rect.height() > 0))
        return result;

    // Pointers, not copies: a hundred thousand names would otherwise be copied twice.
    std::vector<const TreemapEntry *> sorted;
    sorted.reserve(size_t(entries.size()));
    for (const TreemapEntry &entry : entries)
        sorted.push_back(&entry);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TreemapEntry *a, const TreemapEntry *b) { return a->size > b->size; });
    std::vector<double> sizes;
    sizes.reserve(sorted.size());
    for (const TreemapEntry *entry : sorted)
        sizes.push_back(entry->size);
    result.reserve(entries.size());
    splitLayout(sizes, sorted, rect, 0, total, result);
    return result;
}

void TreemapLayout::splitLayout(std::span<const double> sizes, std::span<const TreemapEntry *const> entries,
                                const QRectF &rect, int depth, double total, QList<TreemapItem> &result)
{
    if (entries.empty() || !(rect.width() > 0) || !(rect.height() > 0) || !(total > 0))
        return;
    if (depth >= MergeDepth) {
        const TreemapEntry &largest = *entries.front();
        result.append({entries.size() == 1 ? largest.name : QStringLiteral("Other"), total, largest.color, rect});
        return;
    }
    if (entries.size() == 1) {
        const TreemapEntry &only = *entries.front();
        result.append({only.name, only.size, only.color, rect});
        return;
    }
    if (entries.size() == 2) {
        const auto [first, second] = cut(rect, sizes[0] / total);
        result.append({entries[0]->name, entries[0]->size, entries[0]->color, first});
        result.append({entries[1]->name, entries[1]->size, entries[1]->color, second});
        return;
    }

    // One running sum over the range: each cut position costs the same, however many come before it.
    // The first piece only grows with k, so once it is the long side of its own rectangle its ratio only
    // rises: from there no later cut can be strictly better, and the search stops.
    const bool sideBySide = rect.height() <= rect.width();
    const double along = sideBySide ? rect.width() : rect.height();
    const double across = sideBySide ? rect.height() : rect.width();
    double best = std::numeric_limits<double>::infinity();
    size_t bestCut = 1;
    double leftTotal = 0;
    double bestLeftTotal = 0;
    for (size_t k = 1; k < entries.size(); ++k) {
        leftTotal += sizes[k - 1];
        const double first = leftTotal / total * along;
        const double firstRatio = ratio(first, across);
        if (first >= across && firstRatio >= best)
            break;
        const double worst = std::max(firstRatio, ratio(along - first, across));
        if (worst < best) {
            best = worst;
            bestCut = k;
            bestLeftTotal = leftTotal;
        }
    }
    double rightTotal = 0;
    for (size_t i = bestCut; i < sizes.size(); ++i)
        rightTotal += sizes[i];
    const auto [a, b] = cut(rect, bestLeftTotal / total);
    splitLayout(sizes.first(bestCut), entries.first(bestCut), a, depth + 1, bestLeftTotal, result);
    splitLayout(sizes.subspan(bestCut), entries.subspan(bestCut), b, depth + 1, rightTotal, result);
}

std::pair<QRectF, QRectF> TreemapLayout::cut(const QRectF &rect, double share)
{
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();
    if (h <= w) {
        const double first = share * w;
        return {QRectF(x, y, first, h), QRectF(x + first, y, w - first, h)};
    }
    const double first = share * h;
    return {QRectF(x, y, w, first), QRectF(x, y + first, w, h - first)};
}

double TreemapLayout::ratio(double width, double height)
{
    const double shortSide = std::min(width, height);
    const double longSide = std::max(width, height);
    return longSide / (shortSide <= 1 ? 1.0 : shortSide);
}

TreemapLayout::Labels TreemapLayout::tileLabels(const QRectF &rect)
{
    return {rect.width() > 55 && rect.height() > 28, rect.width() > 45 && rect.height() > 42};
}
