/*
 * Path arithmetic done purely on bytes: trimmed strips trailing slashes and parentOf builds on it,
 * joined avoids a doubled slash at the root, and isPlainAbsolute and liesIn check the shape and
 * containment of a path without touching the disk.
 */
#include "PathBytes.h"

#include <QByteArrayView>

QByteArray PathBytes::trimmed(QByteArray path)
{
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    return path;
}

QByteArray PathBytes::parentOf(const QByteArray &path)
{
    const QByteArray trimmedPath = trimmed(path);
    const qsizetype slash = trimmedPath.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return trimmedPath.left(slash);
}

QByteArray PathBytes::joined(const QByteArray &folder, const QByteArray &name)
{
    // The root joins as "/name", not "//name".
    return folder == "/" ? '/' + name : folder + '/' + name;
}

bool PathBytes::isPlainAbsolute(const QByteArray &path)
{
    if (!path.startsWith('/'))
        return false;
    if (path == "/")
        return true;
    // Letting start reach size gives a trailing slash an empty last part, so "/a/" is rejected, as
    // "//a" is for its empty first part.
    for (qsizetype start = 1; start <= path.size();) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        const QByteArrayView part = QByteArrayView(path).sliced(start, end - start);
        if (part.isEmpty() || part == ".." || part == ".")
            return false;
        start = end + 1;
    }
    return true;
}

bool PathBytes::liesIn(const QByteArray &path, const QByteArray &folder)
{
    if (!path.startsWith(folder))
        return false;
    // The byte after folder must be '/', so "/ab" does not lie in "/a"; "/" holds every path that
    // starts with a slash.
    return path.size() == folder.size() || folder == "/" || path.at(folder.size()) == '/';
}
