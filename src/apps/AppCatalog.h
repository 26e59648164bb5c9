#pragma once

// Every installed app as the desktop knows it, whatever installed it: each desktop entry of every
// applications and autostart folder and each launcher in the desktop folder (its id, its names and the files
// its Exec may run, read word by word), each installed AppStream file of an application (its component id and
// the desktop ids it launches) and each AppImage wherever the desktop can start it (AppImageFinder: the desktop
// entries and AppStream files inside its image, else what its file name says). A place whose apps could not be
// looked at (a folder that does not open, a disk that is not mounted) is kept with why. Files are read again only
// when they changed: one process-wide cache keyed by path, device, inode, size and modification time. A plain
// value made on a worker.

#include "apps/AppLocations.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class DesktopEntry;

class AppCatalog
{
public:
    struct Entry
    {
        QString folder; // the applications, autostart or desktop folder it was found in
        QString id;
        QString path;
        QString name; // Name=
        QStringList names; // namesOf() the entry
        QStringList programs; // the files its Exec may run, bare names found on the program folders (not looked at)
        QStringList flatpakApps; // the Flatpak apps it runs with "flatpak run"
        // Installed with the system: in a data dir's applications or a config dir's autostart folder outside the
        // home, not exported by a Flatpak installation.
        bool system = false;
    };
    struct Component
    {
        QString path;
        QString id;
        QStringList launchables;
        bool system = false; // in a system AppStream folder
    };
    struct AppImage
    {
        QString path;
        bool readable = false; // its image was read; otherwise its file name speaks for it
        QString identifier; // its first desktop entry's id inside, else its first component id; may be empty
        QStringList identifiers; // every desktop id, component id and launchable inside
        QString name; // Name= of its first desktop entry inside, else its file name's name
        QStringList names; // that name, every Name= and program inside and its file name's name
    };

    // A place that may hold installed apps and could not be looked at: nobody can tell what is installed.
    struct UnreadablePlace
    {
        QString path;
        QString reason; // for the log: "on a disk that isn't mounted", "can't be read: Permission denied", ...
        bool notMounted = false; // on a disk that is not mounted; otherwise a look at it failed
        int error = 0; // errno of the look that failed

        // A Flatpak installation whose listing failed with error (ENOMEDIUM: its disk is not mounted).
        static UnreadablePlace flatpakInstallation(const QString &root, int error);
        // Why a person cannot see into it, as a clause: "its disk isn't mounted", "permission denied".
        QString cause() const;
    };

    QList<Entry> entries;
    QList<Component> components;
    QList<AppImage> appImages;
    QList<UnreadablePlace> unreadablePlaces;

    static AppCatalog read(const AppLocations &locations);
    // One AppImage, as read() finds it.
    static AppImage readAppImage(const QString &path);

    // Every name a desktop entry gives its app: Name= with its words joined, StartupWMClass, and the name of each
    // plain word of its Exec (ShellCommand::names; an image's own "AppRun" names nothing).
    static QStringList namesOf(const DesktopEntry &entry);
    // name, and its words (AppNameIndex::words) joined when it has several ("Tiny RDM": "tinyrdm").
    static QStringList nameForms(const QString &name);
    // "PATH (REASON)" of each place, for the log line that says why nothing is ticked.
    static QString describe(const QList<UnreadablePlace> &places);
    // Adds place to told: a place in one already told of adds nothing, and one that holds places told of speaks
    // for them (a Flatpak installation for its exported entries).
    static void tell(QList<UnreadablePlace> &told, const UnreadablePlace &place);
    static void tell(QList<UnreadablePlace> &told, const QList<UnreadablePlace> &places);

    // Every name of every entry and AppImage as written; names shorter than 3 characters say nothing of an app
    // ("sh", "vi") and are left out.
    QSet<QString> names() const;
    // The same lower-cased, as names are compared.
    QSet<QString> lowerNames() const;
    // Every desktop id, component id, launchable, AppImage identifier and Flatpak app an entry runs, exactly as
    // written.
    QSet<QString> identifiers() const;
    // The desktop ids of the system's entries and the ids and launchables of its AppStream components: what the
    // distribution installed.
    QSet<QString> systemIdentifiers() const;

    // A name worth comparing: lower-cased, nothing when too short.
    static QString comparableName(const QString &name);
};
