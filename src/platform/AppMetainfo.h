#pragma once

// The AppStream metainfo of an application (files/share/metainfo/ID.metainfo.xml in a Flatpak app,
// /usr/share/metainfo/ID.metainfo.xml of a package): the version of its newest release, its id and the
// desktop entries it launches. Read with QXmlStreamReader from a regular file of bounded size; a
// broken document gives no version. Keeps no state; safe from any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class AppMetainfo
{
public:
    static constexpr qint64 MaxFileBytes = qint64(4) << 20;

    // The release with the latest "timestamp" (or "date") under the component's "releases"; releases
    // without a usable time rank below dated ones, and among equals the first listed wins (the format
    // lists newest first). Nothing without a release that carries a non-empty version, or when the
    // file is not a regular file, too large, or not well-formed XML.
    static std::optional<QString> readNewestVersion(const QString &path);
    static std::optional<QString> newestVersion(const QByteArray &xml);

    // Whose file it is: the component's id and the desktop ids it launches, both without a ".desktop"
    // ending (old appdata files name the desktop entry as their id), and its type as written.
    struct Component {
        QString id;
        QStringList launchables;
        QString type;

        // An application a user starts: a desktop, console or web application, an old "desktop" one, or a
        // component that names no type. Fonts, add-ons, runtimes, codecs, drivers, firmware, icon themes and
        // the like are parts of other software, no apps of their own.
        bool isApplication() const;
    };
    // Nothing when the file is not a regular file, too large, not well-formed XML, or names no id.
    static std::optional<Component> readComponent(const QString &path);
    static std::optional<Component> component(const QByteArray &xml);
};
