#pragma once

// The ghost scan's body: items in ~/.var/app and the XDG cache, data, state and config folders named
// after applications that are no longer installed, grouped by identifier. Only reverse-domain names are
// candidates there (those folders hold the desktop's own state under short names). Runs synchronously on
// its worker over a copy of the installed list taken on the GUI thread; the stop flag is the only thing
// another thread touches.

#include "apps/AppCatalog.h"
#include "apps/AppLocations.h"
#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <optional>

class GhostScanner
{
public:
    struct Scan
    {
        QList<GhostApp> ghosts;
        // The places that may hold apps and could not be read: while there is one, nothing is ticked.
        QList<AppCatalog::UnreadablePlace> unreadablePlaces;
    };

    // An identifier counts as installed when an app of the list, a Flatpak app of any installation,
    // a desktop entry of any applications folder, an installed AppStream file, an AppImage's own image or a
    // bundle under the bundle roots has it; names come from the same apps (Name= and programs too). A folder
    // of ~/.var/app is only ever a Flatpak app's, and a link there is nobody's. In the other folders, what lies
    // under the namespace of a desktop whose shell or session is installed with the system (and freedesktop's) is the
    // desktop's own data.
    // The files of a group that resembles an installed app, or lies in a shared namespace that holds one, come
    // back unticked and looking installed, but for those in ~/.var/app; while a place that may hold apps cannot
    // be read (Scan::unreadablePlaces), every file comes back unticked, its owner unknown. A Flatpak
    // installation that cannot be read (a declared one not there included) leaves ~/.var/app out (which of its
    // folders belong to installed apps is unknown) and the log says why. Once stop
    // is set the rest of the identifier folders is skipped; the config folder's files are still read and
    // the groups found so far come back, largest first, equal totals in the order first seen.
    static Scan findGhosts(const QList<RealInstalledApp> &installed, const AppLocations &locations, quint64 job,
                           const std::atomic<bool> &stop);

    // What an app may have among items of ghost groups, everything read afresh from the disk: those whose names
    // an app installed now claims by the scan's own rules, and, in ~/.var/app, all the others while a Flatpak
    // installation cannot be read (whose they are, nobody can tell). A removal leaves these where they are.
    struct Claimed
    {
        QSet<QString> byApps;
        QSet<QString> unknown;
        std::optional<AppCatalog::UnreadablePlace> unreadable; // the installation that cannot be read, for unknown
    };
    static Claimed claimedNow(const QStringList &paths, const AppLocations &locations);

    // A group of this many bytes or fewer is not listed.
    static constexpr qint64 SmallGroupBytes = 1024;
};
