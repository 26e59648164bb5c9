#pragma once

// Puts a list's items in a new order by moves, one item held aside at a time: a list of a million items is never held
// twice. order[i] is the index of the item that goes to place i; every index appears once.

#include <QList>

#include <utility>
#include <vector>

template<typename Item> void placeInOrder(QList<Item> &items, const std::vector<qsizetype> &order)
{
    std::vector<bool> placed(order.size(), false);
    for (size_t start = 0; start < order.size(); ++start) {
        if (placed[start])
            continue;
        Item held = std::move(items[qsizetype(start)]);
        size_t at = start;
        while (order[at] != qsizetype(start)) {
            items[qsizetype(at)] = std::move(items[order[at]]);
            placed[at] = true;
            at = size_t(order[at]);
        }
        items[qsizetype(at)] = std::move(held);
        placed[at] = true;
    }
}
