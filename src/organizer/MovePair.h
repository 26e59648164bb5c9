#pragma once

// Where one organized file went and where it came from, and the file as it arrived, so an undo moves back only that
// very file. A plain value, kept small: a run over a million files keeps one for each. Both folders are absolute and
// shared by every pair of the same folders; the name is the same at both ends.

#include "platform/ItemIdentity.h"

#include <QString>

struct MovePair
{
    QString newFolder;
    QString oldFolder;
    QString name;
    ItemIdentity moved{};

    QString newPath() const { return joined(newFolder); }
    QString oldPath() const { return joined(oldFolder); }

    bool operator==(const MovePair &other) const = default;

private:
    QString joined(const QString &folder) const { return folder.endsWith(u'/') ? folder + name : folder + u'/' + name; }
};
