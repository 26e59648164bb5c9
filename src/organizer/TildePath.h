#pragma once

// The one reading of "~" in organizer paths, shared by the run, the labels, the tooltips and the copied
// destination: home only as the first character followed by "/" or the end. Any other "~" is part of a
// name ("/data/photos~2024" stays as it is).

#include <QString>

class TildePath
{
public:
    static QString expand(const QString &path, const QString &home);
};
