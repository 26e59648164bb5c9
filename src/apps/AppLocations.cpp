/*
 * Builds AppLocations values and derives folder lists from them. fromEnvironment starts from
 * underHome's home-based defaults and then overwrites fields from the process environment: the
 * known folders, the XDG data and config dirs, the Flatpak variables and USER or LOGNAME.
 * underHome fills everything from one home path and an optional bundle root alone. The query
 * methods compose ordered folder lists from these fields, each path added once, so callers meet
 * the user's folders before the system's. The Flatpak places combine the user and system roots
 * with the further installations the config folder declares, skipping any declared path equal to
 * either root.
 */
#include "apps/AppLocations.h"

#include "foundation/FileEntryTree.h"
#include "platform/FileName.h"
#include "platform/FlatpakInstallation.h"
#include "platform/KnownFolders.h"
#include "platform/PathReach.h"
#include "platform/ProgramSearchPath.h"

#include <QDir>

namespace {

// Returns the value decoded and cleaned only when its raw bytes start with '/'. An unset, empty or
// relative value gives an empty string, which every caller here reads as "use the default". For
// example, "/opt//apps/" becomes "/opt/apps".
QString absoluteVariable(const char *name)
{
    const QByteArray value = qgetenv(name);
    return value.startsWith('/') ? QDir::cleanPath(FileName::decode(value)) : QString();
}

// Keeps first-seen order and drops empty paths and exact duplicates. The match is textual, so "/a"
// and "/a/" would both stay; this is why the callers pass cleaned paths.
void appendOnce(QStringList &list, const QString &path)
{
    if (!path.isEmpty() && !list.contains(path))
        list.append(path);
}

} // namespace

// Fields not overwritten below, such as appImageFolders and bundleRoots, keep underHome's defaults
// for the resolved home. The cache, config, data and state homes are then replaced by the known
// folders' values.
AppLocations AppLocations::fromEnvironment()
{
    const KnownFolders folders = KnownFolders::fromEnvironment();
    const QString root = absoluteVariable(ApplicationsRootVariable);
    // An unset or relative root variable gives "/Applications" as the first bundle root.
    AppLocations locations = underHome(folders.home(), root.isEmpty() ? QStringLiteral("/Applications") : root);
    locations.cacheHome = folders.cacheHome();
    locations.configHome = folders.configHome();
    locations.dataHome = folders.dataHome();
    locations.stateHome = folders.stateHome();
    // The XDG base directory default when the variable is unset or empty.
    const QByteArray dirs = qgetenv("XDG_DATA_DIRS");
    const QString dataDirs = dirs.isEmpty() ? QStringLiteral("/usr/local/share:/usr/share") : FileName::decode(dirs);
    // Relative and repeated entries are dropped. For example, "/a::rel:/a" yields only "/a": the
    // empty part is skipped by split, "rel" fails the '/' test, and appendOnce drops the second
    // "/a".
    for (const QString &dir : dataDirs.split(u':', Qt::SkipEmptyParts)) {
        if (dir.startsWith(u'/'))
            appendOnce(locations.dataDirs, QDir::cleanPath(dir));
    }
    const QByteArray configDirs = qgetenv("XDG_CONFIG_DIRS");
    const QString configDirList = configDirs.isEmpty() ? QStringLiteral("/etc/xdg") : FileName::decode(configDirs);
    for (const QString &dir : configDirList.split(u':', Qt::SkipEmptyParts)) {
        if (dir.startsWith(u'/'))
            appendOnce(locations.configDirs, QDir::cleanPath(dir));
    }
    // Assigned whole, so it replaces the list underHome built rather than adding to it.
    locations.downloadFolders = {folders.userFolder(KnownFolders::UserFolder::Download),
                                 folders.userFolder(KnownFolders::UserFolder::Desktop)};
    locations.desktopFolder = folders.userFolder(KnownFolders::UserFolder::Desktop);
    const QString home = locations.home;
    locations.programFolders = ProgramSearchPath::fromEnvironment(
        {home + QLatin1String("/bin"), home + QLatin1String("/.local/bin"), QStringLiteral("/usr/local/bin"),
         QStringLiteral("/usr/bin"), QStringLiteral("/bin")});
    const QString flatpakConfig = absoluteVariable("FLATPAK_CONFIG_DIR");
    // The installations.d folder sits under FLATPAK_CONFIG_DIR when that is absolute, else under
    // /etc/flatpak.
    locations.flatpakInstallationsConfig =
        (flatpakConfig.isEmpty() ? QStringLiteral("/etc/flatpak") : flatpakConfig) + QLatin1String("/installations.d");
    // /media and /mnt are everybody's: a session without USER still has them.
    const QByteArray userName = qEnvironmentVariableIsEmpty("USER") ? qgetenv("LOGNAME") : qgetenv("USER");
    // The name comes from USER, or from LOGNAME when USER is unset or empty; when both are empty,
    // an empty name is passed on.
    locations.mountFolders = PathReach::systemMountFolders(FileName::decode(userName));
    const QString user = absoluteVariable("FLATPAK_USER_DIR");
    // The default sits under the dataHome just taken from the known folders, not under underHome's
    // ~/.local/share.
    locations.userFlatpak = user.isEmpty() ? locations.dataHome + QLatin1String("/flatpak") : user;
    const QString system = absoluteVariable("FLATPAK_SYSTEM_DIR");
    locations.systemFlatpak = system.isEmpty() ? QStringLiteral("/var/lib/flatpak") : system;
    locations.systemMetainfoFolders = {QStringLiteral("/usr/share/metainfo"), QStringLiteral("/usr/share/appdata")};
    return locations;
}

// Every path is made by concatenating onto home, so an empty home gives paths such as "/.cache".
// dataDirs, configDirs, systemFlatpak, flatpakInstallationsConfig and systemMetainfoFolders stay
// empty. As a result, no system folder enters the derived lists and declaredFlatpaks returns
// nothing.
AppLocations AppLocations::underHome(const QString &home, const QString &bundleRoot)
{
    AppLocations locations;
    locations.home = home;
    locations.cacheHome = home + QLatin1String("/.cache");
    locations.configHome = home + QLatin1String("/.config");
    locations.dataHome = home + QLatin1String("/.local/share");
    locations.stateHome = home + QLatin1String("/.local/state");
    locations.userFlatpak = locations.dataHome + QLatin1String("/flatpak");
    locations.appImageFolders = {home + QLatin1String("/Applications"), home + QLatin1String("/AppImages"),
                                 home + QLatin1String("/.local/bin"), home + QLatin1String("/bin")};
    // Resolves the known folders as if HOME were this home, so the download and desktop folders
    // follow that home's own settings rather than the running user's.
    const KnownFolders folders = KnownFolders::fromEnvironment({{QByteArrayLiteral("HOME"), FileName::encode(home)}});
    appendOnce(locations.downloadFolders, folders.userFolder(KnownFolders::UserFolder::Download));
    appendOnce(locations.downloadFolders, folders.userFolder(KnownFolders::UserFolder::Desktop));
    locations.desktopFolder = folders.userFolder(KnownFolders::UserFolder::Desktop);
    locations.programFolders = {home + QLatin1String("/bin"), home + QLatin1String("/.local/bin")};
    // Takes the last path component as the user name: "/home/ana" gives "ana", while a home ending
    // in '/' gives an empty name.
    locations.mountFolders = PathReach::systemMountFolders(home.mid(home.lastIndexOf(u'/') + 1));
    // An empty bundleRoot is skipped. A bundleRoot equal to home/Applications appears once, in
    // first place.
    appendOnce(locations.bundleRoots, bundleRoot);
    appendOnce(locations.bundleRoots, home + QLatin1String("/Applications"));
    return locations;
}

// Order: the user's applications folder, each data dir's applications folder, then each Flatpak
// installation's exported applications, in flatpakPlaces order.
QStringList AppLocations::applicationsFolders() const
{
    QStringList folders;
    appendOnce(folders, userApplications());
    for (const QString &dir : dataDirs)
        appendOnce(folders, dir + QLatin1String("/applications"));
    for (const QString &installation : flatpakInstallations())
        appendOnce(folders, FlatpakInstallation::exportedApplications(installation));
    return folders;
}

QStringList AppLocations::metainfoFolders() const
{
    QStringList folders;
    for (const QString &folder : systemMetainfoFolders)
        appendOnce(folders, folder);
    appendOnce(folders, dataHome + QLatin1String("/metainfo"));
    return folders;
}

QStringList AppLocations::autostartFolders() const
{
    QStringList folders;
    appendOnce(folders, configHome + QLatin1String("/autostart"));
    for (const QString &dir : configDirs)
        appendOnce(folders, dir + QLatin1String("/autostart"));
    return folders;
}

// Data dirs inside the home are skipped, so sessions under the home are not counted. With an empty
// home nothing is skipped.
QStringList AppLocations::sessionFolders() const
{
    QStringList folders;
    for (const QString &dir : dataDirs) {
        if (!home.isEmpty() && FileEntryTree::isInside(dir, home))
            continue;
        appendOnce(folders, dir + QLatin1String("/xsessions"));
        appendOnce(folders, dir + QLatin1String("/wayland-sessions"));
    }
    return folders;
}

// Returns nothing when no config folder is set, as after underHome. A declared path equal to the
// user or system root is left out, so flatpakPlaces does not list that root twice. Each one kept
// is marked as a system installation.
QList<AppLocations::FlatpakPlace> AppLocations::declaredFlatpaks() const
{
    QList<FlatpakPlace> others;
    if (flatpakInstallationsConfig.isEmpty())
        return others;
    for (const FlatpakInstallation::Declared &declared :
         FlatpakInstallation::configuredInstallations(flatpakInstallationsConfig)) {
        if (declared.path != userFlatpak && declared.path != systemFlatpak)
            others.append({declared.path, declared.name, true});
    }
    return others;
}

QStringList AppLocations::otherFlatpaks() const
{
    QStringList others;
    for (const FlatpakPlace &place : declaredFlatpaks())
        others.append(place.root);
    return others;
}

// An empty root is left out. The system root is also skipped when it equals the user's, so an
// environment that points both variables at one folder yields a single place.
QList<AppLocations::FlatpakPlace> AppLocations::flatpakPlaces() const
{
    QList<FlatpakPlace> places;
    if (!userFlatpak.isEmpty())
        places.append({userFlatpak, QString(), false});
    if (!systemFlatpak.isEmpty() && systemFlatpak != userFlatpak)
        places.append({systemFlatpak, QString(), true});
    places.append(declaredFlatpaks());
    return places;
}

QStringList AppLocations::flatpakInstallations() const
{
    QStringList installations;
    for (const FlatpakPlace &place : flatpakPlaces())
        installations.append(place.root);
    return installations;
}

// Passes the mount folders and whether the place is declared, so the listing can judge an
// installation on an unmounted disk.
FlatpakListing AppLocations::listFlatpak(const FlatpakPlace &place) const
{
    return FlatpakInstallation::list(place.root, mountFolders, place.isDeclared());
}
