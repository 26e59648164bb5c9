#pragma once

// The inventory scan's body: the Flatpak apps of every installation (the user's, the system's and those the system
// declares), the AppImages wherever the desktop can start them (AppCatalog) and the ".app" bundles under the bundle
// roots, each with its name, version, icon and size, and the data items under the XDG folders and ~/.var/app that
// belong to it. Runs synchronously on its worker and reads no shared state; the stop flag is the only thing another
// thread touches.

#include "apps/AppCatalog.h"
#include "apps/AppLocations.h"
#include "apps/RealInstalledApp.h"
#include "platform/FileStatus.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class InstalledAppScanner
{
public:
    // The identifier of a bundle or AppImage that names none, as its rows and the lists show it.
    static constexpr char UnknownIdentifier[] = "unknown";

    // Bundles directly in folder and, while depth is 0 or less, in its non-hidden sub-folders, in
    // listing order; a name ending in ".app" is taken without looking into it.
    static QList<QString> findAppBundles(const QString &folder, int depth);

    // A desktop entry of a folder the catalog reads launchers from (the applications and autostart folders, the
    // desktop folder), directly in it, whose Exec names a file that is there.
    struct Launcher
    {
        QString id;
        QString path;
        // In the user's applications folder or the desktop folder, where integration tools and people put an
        // app's own launchers: one of the app's files, gone with it.
        bool isUsers = false;
        QStringList programs; // those files (ShellCommand::programs), "~" put as home
        QList<FileStatus> targets; // one per program, links followed
    };
    // Every launcher of the catalog: the user's applications folder's first, then the desktop folder's, the user's
    // autostart folder's and the rest, each in the catalog's order.
    static QList<Launcher> launchers(const AppLocations &locations, const AppCatalog &catalog);
    // The launchers that run the file at path, by the path itself or by a link to the same file, in their order;
    // the first names the app.
    static QList<const Launcher *> launchersOf(const QList<Launcher> &launchers, const QString &path);

    // Stops before the next application once stop is set and returns what it has, sorted by size,
    // larger first (stable): Flatpak apps of the user installation, then of the system one, then of the declared
    // ones, then AppImages in the order AppCatalog finds them, then bundles, each in listing order. An item that
    // resembles another installed app comes unticked, and so does every data item while a place that may hold
    // apps cannot be read (Inventory::unreadablePlaces; the log and the page say which), and every item an app of a
    // Flatpak installation that cannot be read may use; those still count in the app's own figures.
    struct Inventory
    {
        QList<RealInstalledApp> apps;
        // The places that may hold apps and could not be read: while there is one, no data item is ticked.
        QList<AppCatalog::UnreadablePlace> unreadablePlaces;
    };
    static Inventory scan(const AppLocations &locations, quint64 job, const std::atomic<bool> &stop);

    // The data rows of an application, in table order; a row whose name or identifier cannot be one path
    // component is left out, and a path reached by two rows is listed once.
    enum class SizeField { Cache, Preferences, Support, Container, None };
    struct DataRow
    {
        QString path;
        QString category;
        SizeField field;
        bool selected; // false for rows found only by the application's name
        bool looksInstalled = false; // resembles another installed app: unticked, with the ghost scan's badge
        // Nobody can tell whose it is while a place that may hold apps cannot be read: unticked, still the app's.
        bool ownerUnknown = false;
    };
    // The entries of the data folders (~/.var/app, the cache, config, data and state folders) by folder and
    // lower-cased name ("FOLDER/name" → the names as written), read once for a scan: an app's own id finds its data
    // whatever the letter case.
    using DataSpellings = QHash<QString, QStringList>;
    static DataSpellings dataSpellings(const AppLocations &locations);
    // For identifier I: ~/.var/app/I, the cache, config, data and state folders' I, and the user's own
    // desktop entry I.desktop; with spellings, after each data folder's I the entries there that are I but for
    // letter case.
    static QList<DataRow> identifierRows(const AppLocations &locations, const QString &identifier,
                                         const DataSpellings &spellings = {});
    // config/NAME and data/NAME, unticked; none for names the desktop keeps its own things under.
    static QList<DataRow> nameRows(const AppLocations &locations, const QString &name);

    // The newest modification time of the folder and the entries directly in it; nothing when absent.
    static std::optional<QDateTime> newestChange(const QString &folder);
};
