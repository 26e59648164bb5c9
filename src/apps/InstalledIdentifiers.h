#pragma once

// Which names the installed applications use for their data at one moment: the ids of the Flatpak apps of
// every installation (and those a launcher runs through flatpak), the desktop entry ids of every applications
// folder, the installed AppStream ids, the identifiers of the bundles and the ids inside the AppImages, and every
// installed app's names (AppCatalog::namesOf, an AppImage's name), compared without case. Tells whether a data item of
// one app is also another installed app's, so the removal of one copy never takes what another copy or another app
// still uses. A plain value made on a worker; its look-ups read launchers lazily, so one value belongs to one thread.

#include "apps/AppCatalog.h"
#include "apps/AppLocations.h"
#include "apps/AppNameIndex.h"
#include "apps/GhostRules.h"
#include "apps/RealInstalledApp.h"
#include "platform/FileStatus.h"
#include "platform/ProgramSearchPath.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct FlatpakListing;

class InstalledIdentifiers
{
public:
    // The app whose items are in question: itself, its own launchers and, for a Flatpak app, its own
    // installation never count as another app.
    struct Owner
    {
        RealInstalledApp::Kind kind = RealInstalledApp::Kind::Bundle;
        QString path; // the bundle, the AppImage file or the deployment folder
        QString identifier;
        QString installation; // a Flatpak app's
        // Every name and id the app goes by (its Name=, programs, file name; the ids in its image or of its
        // launchers), so that only other apps' resemble: its name and id alone without these.
        QStringList names;
        QStringList identifiers;

        static Owner of(const RealInstalledApp &app);
    };

    explicit InstalledIdentifiers(const AppLocations &locations);

    // Everything, read from the disk now: both installations, every applications, autostart and AppStream
    // folder, the bundles of the bundle roots and every AppImage, as the inventory finds them.
    static InstalledIdentifiers read(const AppLocations &locations);

    // A listing that failed leaves every valid Flatpak id possibly installed there, and is an unreadable place.
    void addFlatpaks(const QString &installation, const FlatpakListing &listing);
    // Every desktop entry, AppStream file and AppImage of the catalog, with their names, the Flatpak apps its
    // entries run and its unreadable places.
    void addCatalog(const AppCatalog &catalog);
    // A bundle without an identifier is known by the one its rows use, "unknown"; names are its display and
    // file names.
    void addBundle(const QString &identifier, const QString &path, const QStringList &names = {});
    void addAppImage(const QString &name, const QString &path);

    // Whether the item at path, one of owner's data items, is also another installed app's: in ~/.var/app, named
    // after a Flatpak app of another installation; in the cache, config, data or state folder, named after any other
    // app's id, identifier, desktop entry or AppStream id, or after its name or program whatever the case; in an
    // applications folder, a desktop entry that is not owner's own launcher, or a Flatpak launcher another
    // installation shares. Items anywhere else (an icon file) are owner's alone. An installation that cannot be read
    // holds no app anyone knows of: see unreadableHolderOf().
    bool isOtherAppsItem(const QString &path, const Owner &owner) const;
    // The Flatpak installation that cannot be read (other than owner's) whose apps the item at path may be the data
    // of, as isOtherAppsItem() would find it of an app of that id there: nobody can tell whose it is. None when
    // there is none, or when the item is another app's anyway.
    std::optional<AppCatalog::UnreadablePlace> unreadableHolderOf(const QString &path, const Owner &owner) const;
    // Whether the item at path, one of owner's in the cache, config, data or state folder, resembles another
    // installed app by the ghost scan's rules (GhostRules::fuzzyMatchesInstalled over every other app's names
    // and ids): its data, maybe, so it is offered unticked. An item named by one of owner's own ids resembles
    // only an app that another copy of it could be (one its id names).
    bool resemblesOtherApp(const QString &path, const Owner &owner) const;
    // The entries of the user's autostart folder that start owner, by path: their Exec runs it, or they go by
    // one of its own ids and run it by one of its own names. They are among its files: an uninstall that left
    // one would leave the desktop starting a file in the Trash.
    QStringList ownAutostartEntries(const Owner &owner) const;

    // The places that may hold installed apps and could not be looked at (a Flatpak installation, an app folder,
    // a disk that is not mounted): while there is one, nobody can tell whose any data is.
    const QList<AppCatalog::UnreadablePlace> &unreadablePlaces() const { return m_unreadablePlaces; }

private:
    struct Launch
    {
        bool read = false;
        QStringList flatpakApps; // the apps its Exec runs through flatpak (ShellCommand::flatpakApps)
        QStringList programs; // every file its Exec may run (ShellCommand::programs)
        QList<FileStatus> targets; // the programs' files, looked at only when asked
        bool targetRead = false;
    };
    // The names and ids of owner's that no other app goes by, lower-cased, as GhostRules compares them.
    struct Own
    {
        QSet<QString> names;
        QSet<QString> identifiers;
    };

    // Whether test holds for name or for an installed id that is name but for letter case: an app's own id finds its
    // data whatever the case, so such data is that app's as well.
    template<typename Test> bool anySpelling(const QString &name, const Test &test) const;
    bool isFlatpakElsewhere(const QString &id, const Owner &owner) const;
    // The installation that cannot be read that may hold a Flatpak app of id other than owner.
    const AppCatalog::UnreadablePlace *unreadableInstallationOf(const QString &id, const Owner &owner) const;
    bool isUsedByOther(const QString &name, const Owner &owner) const;
    // Whether another app than owner goes by the lower-cased name.
    bool isOtherAppsName(const QString &comparable, const Owner &owner) const;
    bool isOwnLauncher(const QString &folder, const QString &id, const Owner &owner) const;
    bool isOwnAutostart(const QString &id, const Owner &owner) const;
    QString userAutostart() const;
    Launch &launch(const QString &entryPath) const;
    const Own &own(const Owner &owner) const;
    // What an add changes: the sets made from everything added so far.
    void forgetDerived();

    AppLocations m_locations;
    QStringList m_applicationsFolders;
    QHash<QString, QStringList> m_flatpaks; // id → installations holding it
    QList<AppCatalog::UnreadablePlace> m_unreadableInstallations;
    QList<AppCatalog::UnreadablePlace> m_unreadablePlaces;
    QHash<QString, QStringList> m_flatpakRuns; // Flatpak id → the entries that run it through flatpak
    QHash<QString, QStringList> m_entries; // desktop id → applications folders holding it
    QHash<QString, QStringList> m_bundles; // identifier → bundle paths
    QHash<QString, QStringList> m_appImages; // name → AppImage files
    // Where a lower-cased name comes from: a desktop entry (its folder and id), an AppImage file or a bundle.
    struct NameSource
    {
        QString folder;
        QString id;
        QString appImage;
        QString bundle;
    };
    QHash<QString, QList<NameSource>> m_names;
    QSet<QString> m_spelledNames; // every name of m_names as written: its case tells where its words begin
    QSet<QString> m_components; // AppStream ids and launchables
    QHash<QString, QStringList> m_appImageIds; // id inside an image → AppImage files
    mutable QHash<QString, Launch> m_launches; // entry path → its Exec, read once
    mutable std::optional<ProgramSearchPath> m_search;
    // Every name and id as the ghost scan compares them, made once.
    struct Likeness
    {
        AppNameIndex names;
        GhostRules::IdentifierIndex identifiers;
    };
    mutable std::shared_ptr<const Likeness> m_likeness;
    mutable QHash<QString, Own> m_own; // owner's path → its own names and ids
    // Every id of the tables above by its lower-cased form, as written; made once when asked.
    mutable std::optional<QHash<QString, QStringList>> m_idSpellings;
};
