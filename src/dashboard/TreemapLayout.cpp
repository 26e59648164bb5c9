#include "TreemapLayout.h"

#include <algorithm>
#include <limits>
#include <vector>

QList<TreemapEntry> TreemapLayout::entries(const QList<StorageCategory> &categories)
{
    QList<TreemapEntry> result;
    result.reserve(categories.size());
    for (const StorageCategory &category : categories)
        result.append({category.name, double(category.size), category.color, category.shownSize});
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

    // Sizes and positions sorted side by side, then pointers: neither the names nor the entries are copied,
    // and the sort reads no entry.
    std::vector<std::pair<double, qsizetype>> keys;
    keys.reserve(size_t(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i)
        keys.emplace_back(entries.at(i).size, i);
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<const TreemapEntry *> sorted;
    sorted.reserve(keys.size());
    std::vector<double> prefix;
    prefix.reserve(keys.size() + 1);
    prefix.push_back(0);
    for (const auto &[size, index] : keys) {
        sorted.push_back(&entries.at(index));
        prefix.push_back(prefix.back() + size);
    }
    result.reserve(entries.size());
    splitLayout(prefix, sorted, rect, 0, total, result);
    return result;
}

void TreemapLayout::splitLayout(std::span<const double> prefix, std::span<const TreemapEntry *const> entries,
                                const QRectF &rect, int depth, double total, QList<TreemapItem> &result)
{
    if (entries.empty() || !(rect.width() > 0) || !(rect.height() > 0) || !(total > 0))
        return;
    if (depth >= MergeDepth) {
        const TreemapEntry &largest = *entries.front();
        std::optional<qint64> shown;
        if (std::any_of(entries.begin(), entries.end(), [](const TreemapEntry *each) { return each->shownSize; })) {
            qint64 sum = 0;
            for (const TreemapEntry *each : entries)
                sum += each->shownSize.value_or(qint64(each->size));
            shown = sum;
        }
        result.append(
            {entries.size() == 1 ? largest.name : QStringLiteral("Other"), total, largest.color, rect, shown});
        return;
    }
    if (entries.size() == 1) {
        const TreemapEntry &only = *entries.front();
        result.append({only.name, only.size, only.color, rect, only.shownSize});
        return;
    }
    if (entries.size() == 2) {
        const auto [first, second] = cut(rect, entries[0]->size / total);
        result.append({entries[0]->name, entries[0]->size, entries[0]->color, first, entries[0]->shownSize});
        result.append({entries[1]->name, entries[1]->size, entries[1]->color, second, entries[1]->shownSize});
        return;
    }

    // Every cut position k is tried, the first with the strictly smallest worst ratio winning, but most need
    // no look: while the first piece is still shorter than the rectangle is deep and the second still
    // longer, both ratios only fall as k grows, so the best of that stretch is found by bisection; after it,
    // once the growing first piece or the shrinking second one is past square, its ratio only rises, and
    // when that alone reaches the best so far no later cut can win. Negative sizes would break that order:
    // then every position is tried.
    const size_t n = entries.size();
    const bool sideBySide = rect.height() <= rect.width();
    const double along = sideBySide ? rect.width() : rect.height();
    const double across = sideBySide ? rect.height() : rect.width();
    const bool ordered = prefix[n] - prefix[n - 1] >= 0; // the smallest size, without touching its entry
    const auto firstLength = [&](size_t k) { return (prefix[k] - prefix[0]) / total * along; };
    const auto worstAt = [&](size_t k) {
        const double first = firstLength(k);
        return std::max(ratio(first, across), ratio(along - first, across));
    };

    double best = std::numeric_limits<double>::infinity();
    size_t bestCut = 1;
    size_t k = 1;
    if (ordered) {
        size_t low = 1;
        size_t high = n;
        while (low < high) {
            const size_t middle = low + (high - low) / 2;
            const double first = firstLength(middle);
            if (first >= across || along - first < across)
                high = middle;
            else
                low = middle + 1;
        }
        const size_t falling = low; // positions 1 ... falling - 1 only get better
        if (falling > 1) {
            const double floor = worstAt(falling - 1);
            size_t from = 1;
            size_t to = falling - 1;
            while (from < to) {
                const size_t middle = from + (to - from) / 2;
                if (worstAt(middle) <= floor)
                    to = middle;
                else
                    from = middle + 1;
            }
            best = floor;
            bestCut = from;
        }
        k = falling;
    }
    for (; k < n; ++k) {
        const double first = firstLength(k);
        const double firstRatio = ratio(first, across);
        if (ordered && first >= across && firstRatio >= best)
            break;
        const double secondRatio = ratio(along - first, across);
        if (ordered && along - first < across && secondRatio >= best)
            break;
        const double worst = std::max(firstRatio, secondRatio);
        if (worst < best) {
            best = worst;
            bestCut = k;
        }
    }
    const double leftTotal = prefix[bestCut] - prefix[0];
    const double rightTotal = prefix[n] - prefix[bestCut];
    const auto [a, b] = cut(rect, leftTotal / total);
    splitLayout(prefix.first(bestCut + 1), entries.first(bestCut), a, depth + 1, leftTotal, result);
    splitLayout(prefix.subspan(bestCut), entries.subspan(bestCut), b, depth + 1, rightTotal, result);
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
