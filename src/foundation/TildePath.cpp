/*
 * Expands a leading "~" to home and puts home back as "~".
 */
#include "TildePath.h"

QString TildePath::expand(const QString &path, const QString &home)
{
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
        return home + path.mid(1);
    return path;
}

QString TildePath::collapse(const QString &path, const QString &home)
{
    if (home.isEmpty() || !path.startsWith(home))
        return path;
    const QString rest = path.mid(home.size());
    // A longer name that only begins with home, such as "/home/ab" for "/home/a", stays.
    if (!rest.isEmpty() && !rest.startsWith(u'/'))
        return path;
    return QStringLiteral("~") + rest;
}
