#pragma once

// The one reading of "~" in paths a person types or reads (organizer destinations, scan folders, places named in
// a line of text): home only as the first character followed by "/" or the end. Any other "~" is part of a name
// ("/data/photos~2024" stays as it is).

#include <QString>

class TildePath
{
public:
    static QString expand(const QString &path, const QString &home);
    // path with home, when it starts the path as a whole folder, put as "~"; path unchanged otherwise.
    static QString collapse(const QString &path, const QString &home);
};
