#pragma once

// Where one organized file went and where it came from, both absolute, and the file as it arrived, so an
// undo moves back only that very file. A plain value.

#include "platform/ItemIdentity.h"

#include <QString>

struct MovePair {
    QString newPath;
    QString oldPath;
    ItemIdentity moved{};

    bool operator==(const MovePair &other) const = default;
};
