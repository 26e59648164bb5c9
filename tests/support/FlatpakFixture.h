#pragma once

// Hand-made Flatpak installations and AppImages for App Manager tests: an installation folder laid out
// as Flatpak deploys an app (app/ID/current → x86_64/stable, stable/active → a commit folder holding
// export/ and files/), with the exported desktop entry, icon and metainfo, and the installation's
// exports/ links. Nothing here runs flatpak.

#include "FixtureTree.h"

#include <QBuffer>
#include <QFile>
#include <QImage>

struct FlatpakApp {
    QString id;
    QString name;
    QString version;
    QString categories = QStringLiteral("Utility;");
    qint64 payload = 20000;
    // Written as the desktop entry when set, instead of one made from the values above.
    QByteArray desktopEntry = {};
    QByteArray metainfo = {};
    bool icon = true;
};

namespace FlatpakFixture {

inline constexpr char Commit[] = "1a2b3c4d5e6f7a8b9c0d1e2f3a4b5c6d7e8f9a0b1c2d3e4f5a6b7c8d9e0f1a2b";

inline QByteArray png(int side, QColor color = Qt::blue)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

inline QByteArray metainfo(const QString &id, const QString &releases)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\">\n"
                          "  <id>%1</id>\n  <releases>\n%2  </releases>\n</component>\n")
        .arg(id, releases)
        .toUtf8();
}

// Deploys the app into the installation at relative (a path inside tree); its deployment folder.
inline QString deploy(FixtureTree &tree, const QString &relative, const FlatpakApp &app)
{
    const QString appFolder = relative + QStringLiteral("/app/") + app.id;
    const QString commit = appFolder + QStringLiteral("/x86_64/stable/") + QLatin1String(Commit);
    tree.file(commit + QStringLiteral("/metadata"), QByteArray("[Application]\nname=") + app.id.toUtf8() + '\n');
    tree.file(commit + QStringLiteral("/files/share/payload.bin"), app.payload);
    const QString entryName = QStringLiteral("/export/share/applications/") + app.id + QStringLiteral(".desktop");
    const QByteArray entry = !app.desktopEntry.isEmpty()
        ? app.desktopEntry
        : QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=/usr/bin/flatpak run %2\nIcon=%2\n"
                         "Categories=%3\n")
              .arg(app.name, app.id, app.categories)
              .toUtf8();
    tree.file(commit + entryName, entry);
    if (app.icon)
        tree.file(commit + QStringLiteral("/export/share/icons/hicolor/64x64/apps/") + app.id + QStringLiteral(".png"),
                  png(64));
    const QByteArray info = !app.metainfo.isEmpty()
        ? app.metainfo
        : metainfo(app.id, QStringLiteral("    <release version=\"%1\" date=\"2026-01-01\"/>\n"
                                          "    <release version=\"0.1\" date=\"2020-01-01\"/>\n")
                               .arg(app.version));
    tree.file(commit + QStringLiteral("/files/share/metainfo/") + app.id + QStringLiteral(".metainfo.xml"), info);
    tree.link(appFolder + QStringLiteral("/x86_64/stable/active"), QLatin1String(Commit));
    tree.link(appFolder + QStringLiteral("/current"), QStringLiteral("x86_64/stable"));
    tree.link(relative + QStringLiteral("/exports/share/applications/") + app.id + QStringLiteral(".desktop"),
              QStringLiteral("../../../app/") + app.id + QStringLiteral("/current/active") + entryName);
    return tree.path(commit);
}

} // namespace FlatpakFixture
