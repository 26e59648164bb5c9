#pragma once

// Where one organized file went and where it came from, both absolute. A plain value.

#include <QString>

struct MovePair {
    QString newPath;
    QString oldPath;

    bool operator==(const MovePair &other) const = default;
};
