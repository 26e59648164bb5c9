#pragma once

// Path arithmetic on raw bytes, with no look at the disk: Linux paths are bytes, and a Trash records and
// compares them exactly. Keeps no state.

#include <QByteArray>

class PathBytes
{
public:
    // Without trailing slashes; "/" stays "/".
    static QByteArray trimmed(QByteArray path);
    // The folder above: "." for a bare name, "/" for an item at the top.
    static QByteArray parentOf(const QByteArray &path);
    static QByteArray joined(const QByteArray &folder, const QByteArray &name);
    // An absolute path without empty, "." or ".." components: reached without a link, it is its own real path.
    static bool isPlainAbsolute(const QByteArray &path);
    // Within, or the same as, folder.
    static bool liesIn(const QByteArray &path, const QByteArray &folder);
};
