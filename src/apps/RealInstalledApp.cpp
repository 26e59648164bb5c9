/*
 * Derives totals and folders from an app's stored fields.
 */
#include "apps/RealInstalledApp.h"

#include "apps/SaturatingSum.h"

qint64 RealInstalledApp::totalSize() const
{
    qint64 total = size;
    for (qint64 part : {cacheSize, preferencesSize, supportSize, containerSize})
        total = saturatingAdd(total, part);
    return total;
}

QString RealInstalledApp::installedIn() const
{
    if (kind == Kind::Flatpak && !installation.isEmpty())
        return installation;
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/opt/Foo.AppImage" gives "/opt"; a slash only at index 0, or no slash at all, gives "/".
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}

QString RealInstalledApp::folder() const
{
    if (kind != Kind::AppImage)
        return path;
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash > 0 ? path.left(slash) : QStringLiteral("/");
}
