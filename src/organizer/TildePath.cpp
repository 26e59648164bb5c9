/*
 * Expands a leading home "~": "~/a" with home "/h" gives "/h/a".
 */
#include "TildePath.h"

QString TildePath::expand(const QString &path, const QString &home)
{
    if (path == QStringLiteral("~") || path.startsWith(QStringLiteral("~/")))
        return home + path.mid(1);
    return path;
}
