#pragma once

// Decodes an application's icon file (PNG, SVG, icns, ...) read as a regular file of bounded size,
// scaled down to at most Side pixels on each side. Runs on the calling thread (a scan's worker).

#include <QImage>
#include <QString>

class AppIconFile
{
public:
    static constexpr int Side = 128;
    static constexpr qint64 MaxFileBytes = qint64(16) << 20;

    // Null when the path is not a regular file, is too large or does not decode.
    static QImage load(const QString &path);
};
