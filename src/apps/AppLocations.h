#pragma once

// Where the App Manager looks for applications and their data on Linux: the Flatpak installations, the
// AppImage folders, the folders of ".app" bundles, the XDG data folders and ~/.var/app, and the
// applications and autostart folders whose desktop entries say what is installed. A plain value, settable like
// KnownFolders so tests and benchmarks point it at fixture homes.

#include "platform/FlatpakInstallation.h"

#include <QString>
#include <QStringList>

struct AppLocations {
    QString home;
    QString cacheHome;
    QString configHome;
    QString dataHome;
    QString stateHome;
    // $XDG_DATA_DIRS: each one's applications/ folder holds desktop entries of installed software.
    QStringList dataDirs;
    // $XDG_CONFIG_DIRS (default /etc/xdg): each one's autostart/ folder holds desktop entries too.
    QStringList configDirs;
    QString userFlatpak;   // $FLATPAK_USER_DIR, else $XDG_DATA_HOME/flatpak
    QString systemFlatpak; // $FLATPAK_SYSTEM_DIR, else /var/lib/flatpak; empty for none
    // $FLATPAK_CONFIG_DIR/installations.d, else /etc/flatpak/installations.d: its files name further system
    // installations. Empty for none.
    QString flatpakInstallationsConfig;
    // ~/Applications, ~/AppImages, ~/.local/bin, ~/bin: AppImages there and one folder down
    QStringList appImageFolders;
    QStringList downloadFolders; // the XDG download and desktop folders: AppImages run from where they were saved
    // The XDG desktop folder: its ".desktop" launchers count as desktop entries.
    QString desktopFolder;
    // Where a launcher's bare program name is looked for: $PATH, then ~/bin, ~/.local/bin, /usr/local/bin,
    // /usr/bin and /bin.
    QStringList programFolders;
    // Where disks get mounted (/media, /media/USER, /run/media/USER, /mnt): a place missing there is on a disk
    // that is not mounted (PathReach).
    QStringList mountFolders;
    QStringList bundleRoots;     // /Applications (or $QUILLMERE_APPLICATIONS_ROOT) and ~/Applications
    // The system's AppStream folders (/usr/share/metainfo, /usr/share/appdata); the user's is under dataHome.
    QStringList systemMetainfoFolders;

    static constexpr char ApplicationsRootVariable[] = "QUILLMERE_APPLICATIONS_ROOT";

    // From the process environment.
    static AppLocations fromEnvironment();
    // Everything under one home with the XDG defaults (the user folders from its user-dirs.dirs): no system
    // installation, no data or config dirs, no system AppStream folders, programs looked for in ~/bin and
    // ~/.local/bin only, and bundleRoot (when given) before home/Applications. For tests, benchmarks and manual
    // runs.
    static AppLocations underHome(const QString &home, const QString &bundleRoot = QString());

    // ~/.var/app: where Flatpak apps keep their data.
    QString flatpakData() const { return home + QLatin1String("/.var/app"); }
    QString userApplications() const { return dataHome + QLatin1String("/applications"); }
    // Every folder whose desktop entries count as installed: the user's, each data dir's and both
    // installations' exports, each once, in that order.
    QStringList applicationsFolders() const;
    // Every folder whose AppStream files count as installed: the system's, then $XDG_DATA_HOME/metainfo.
    QStringList metainfoFolders() const;
    // Every folder of autostart entries, which count as desktop entries: the user's, then each config dir's.
    QStringList autostartFolders() const;
    // The folders of the desktop sessions installed with the system: each data dir's xsessions and wayland-sessions,
    // but those in the home.
    QStringList sessionFolders() const;
    // One Flatpak installation: the user's, the system's, or a further one the system declares by name.
    struct FlatpakPlace
    {
        QString root;
        QString name; // a declared one's, as `flatpak --installation=NAME` takes it; empty for the other two
        bool system = false; // the system's or a declared one: changed only with an administrator's consent

        bool isDeclared() const { return !name.isEmpty(); }
    };
    // The further system installations flatpakInstallationsConfig names, besides the user's and the system's.
    QList<FlatpakPlace> declaredFlatpaks() const;
    QStringList otherFlatpaks() const;
    // Every Flatpak installation: the user's, the system's, then the declared ones; each root once.
    QList<FlatpakPlace> flatpakPlaces() const;
    QStringList flatpakInstallations() const;
    // The apps of one of them, an installation on a disk that is not mounted told as one that cannot be read.
    FlatpakListing listFlatpak(const FlatpakPlace &place) const;
};
