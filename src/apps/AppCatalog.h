#pragma once

// Every installed app as the desktop knows it, whatever installed it: each desktop entry of every
// applications and autostart folder (its id, Name= and the program it runs), each installed AppStream file
// (its component id and the desktop ids it launches) and each AppImage wherever the desktop can start it
// (AppImageFinder: the desktop entries and AppStream files inside its image, else what its file name says). Files are
// read again only when they changed: one process-wide cache keyed by path, device, inode, size and modification time. A
// plain value made on a worker.

#include "apps/AppLocations.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class AppCatalog
{
public:
    struct Entry {
        QString folder; // the applications or autostart folder it was found in
        QString id;
        QString name;
        QString program;
    };
    struct Component {
        QString path;
        QString id;
        QStringList launchables;
    };
    struct AppImage {
        QString path;
        bool readable = false; // its image was read; otherwise its file name speaks for it
        QString identifier;    // its first desktop entry's id inside, else its first component id; may be empty
        QStringList identifiers; // every desktop id, component id and launchable inside
        QString name;          // Name= of its first desktop entry inside, else its file name's name
        QStringList names;     // that name, every Name= and program inside and its file name's name
    };

    QList<Entry> entries;
    QList<Component> components;
    QList<AppImage> appImages;

    static AppCatalog read(const AppLocations &locations);
    // One AppImage, as read() finds it.
    static AppImage readAppImage(const QString &path);

    // Names compared without case: every Name=, program and AppImage name, lower-cased; names shorter
    // than 3 characters say nothing of an app ("sh", "vi") and are left out.
    QSet<QString> lowerNames() const;
    // Every desktop id, component id, launchable and AppImage identifier, exactly as written.
    QSet<QString> identifiers() const;

    // A name worth comparing: lower-cased, nothing when too short.
    static QString comparableName(const QString &name);
};
