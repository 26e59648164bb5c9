#pragma once

// A Linux home built from real apps, as their users have them: about forty apps with their real Flatpak, AppStream
// and bundle ids, names, programs and data folders, half of them installed (Flatpaks of the user's and the
// system's installation, distribution packages' desktop entries and AppStream files, a snap's entry, AppImages in
// the places and started the ways people use) and half removed, leaving their data behind. The App Manager's
// tests and its benchmark build the same home.
//
// Under the root: home/ (the user's home), usr/share (the packages' entries and AppStream files),
// var/lib/snapd/desktop (the snaps' entries), var/lib/flatpak (the system installation) and etc/xdg.

#include "apps/AppLocations.h"

#include <QList>
#include <QString>
#include <QStringList>

class FixtureTree;

class RealAppsHome
{
public:
    enum class Install { FlatpakUser, FlatpakSystem, Package, Snap, AppImage };
    // The folders an app keeps data in under its own id.
    enum Folder { Container = 1, Cache = 2, Config = 4, Data = 8, State = 16 };

    struct App
    {
        const char *id; // the id its data goes by
        const char *name;
        Install install;
        bool installed;
        int folders = 0; // Folder flags
        const char *program = ""; // what its entries run: a Flatpak's command, a package's or an image's program
        const char *entry = ""; // a package's or snap's desktop id; the desktop id inside an image, where
                                // empty the image cannot be read (only its header says it is an AppImage)
        const char *component = ""; // its AppStream id: a package's in the system, an image's inside it
        const char *componentType = "desktop-application";
        const char *exec = ""; // Exec of a package's or snap's entry, or of an AppImage's launcher; "<image>"
                               // stands for the image's path
        const char *image = ""; // an AppImage's path under home
        const char *launcher = ""; // where the AppImage's launcher is, under home
        const char *windowClass = "";
        QStringList otherData = {}; // data folders under home not named by its id
    };

    static const QList<App> &apps();
    // Lays the home out under the tree's root; why not, when it could not (an AppImage that could not be made).
    static QString build(FixtureTree &tree);
    // Where the App Manager looks in the home built under root (read after build: the home's user folders
    // come from its user-dirs.dirs).
    static AppLocations locations(const QString &root);

    // The app's data folders named by its id, relative to home.
    static QStringList idFolders(const App &app);
    // Every data item of the app, relative to home: those named by its id, then the others.
    static QStringList dataFolders(const App &app);
    // How it is or was installed, as a person says it: "AppImage ~/bin/tiny-rdm", "Flatpak (system)".
    static QString installedAs(const App &app);
    // The app's name and how it is or was installed, unique in the table.
    static QString label(const App &app);
};
