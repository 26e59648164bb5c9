#include "apps/GhostScanner.h"

#include "apps/AppBundle.h"
#include "apps/AppCatalog.h"
#include "apps/AppNameIndex.h"
#include "apps/GhostRules.h"
#include "apps/InstalledAppScanner.h"
#include "apps/ItemSizes.h"
#include "foundation/AppLog.h"
#include "platform/DesktopEntry.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"
#include "platform/FlatpakInstallation.h"
#include "platform/InstalledBundleIndex.h"
#include "platform/JobPools.h"
#include "platform/SystemError.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

constexpr qsizetype ItemsPerBatch = 1024;

// The group's size counts what a folder holds, so a folder whose own entries changed counts as changed.
ItemIdentity scannedIdentity(const FileStatus &status)
{
    return ItemIdentity::from(status, ItemIdentity::Match::Unchanged);
}

// The identifier-named folders, in scan order, then the config folder's own pass.
struct Folder
{
    QString path;
    const char *category;
};

// Groups in the order they were first seen, so equal totals come out the same way every run.
class Groups
{
public:
    void add(const QString &identifier, const AssociatedFile &file)
    {
        auto found = m_groups.find(identifier);
        if (found == m_groups.end()) {
            m_order.append(identifier);
            found = m_groups.insert(identifier, {});
        }
        found->append(file);
    }
    const QStringList &order() const { return m_order; }
    const QList<AssociatedFile> &files(const QString &identifier) const { return *m_groups.constFind(identifier); }

private:
    QStringList m_order;
    QHash<QString, QList<AssociatedFile>> m_groups;
};

struct Knowledge
{
    QSet<QString> names;
    QSet<QString> identifiers;
    QSet<QString> vendorPrefixes;
    // Exact identifiers that count as installed besides the bundles: Flatpak apps, desktop entries,
    // AppStream components and their launchables, and what AppImages say of themselves.
    QSet<QString> installedIds;
    // The Flatpak apps of every installation, lower-cased: the only apps whose data is in ~/.var/app.
    QSet<QString> flatpakIds;
    // The shared namespaces (GhostRules::sharedNamespace) some installed id lies in.
    QSet<QString> heldNamespaces;
    // The namespaces of the desktops whose shell or session is installed with the system (GhostRules::shellNamespace,
    // GhostRules::sessionNamespace), and freedesktop's: what lies under them in the XDG folders is the desktop's own
    // data.
    QSet<QString> desktopNamespaces{GhostRules::commonDesktopNamespace()};
    // A Flatpak installation that could not be read: which ~/.var/app folders are its apps' is unknown.
    bool flatpakUnknown = false;
    std::optional<AppCatalog::UnreadablePlace> unreadableInstallation; // the first of them

    // Places that may hold apps and could not be read: whose any group is, nobody can tell.
    QList<AppCatalog::UnreadablePlace> unreadablePlaces;
};

Knowledge installedKnowledge(const QList<RealInstalledApp> &installed, const AppLocations &locations, bool scanning)
{
    Knowledge known;
    for (const RealInstalledApp &app : installed) {
        known.names.insert(app.name);
        known.identifiers.insert(app.bundleID.toLower());
        if (app.isFlatpak())
            known.flatpakIds.insert(app.bundleID.toLower());
    }
    QSet<QString> fileNames;
    for (const QString &root : locations.bundleRoots) {
        for (const QString &path : InstalledAppScanner::findAppBundles(root, 0)) {
            const std::optional<AppBundle> bundle = AppBundle::open(path);
            QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
            fileName.chop(4); // ".app"
            fileNames.insert(fileName);
            if (!bundle)
                continue;
            known.names.insert(bundle->displayName());
            if (const std::optional<QString> identifier = bundle->identifier())
                known.identifiers.insert(identifier->toLower());
        }
    }
    known.names.unite(fileNames);
    // Whatever the inventory saw, the installations and the desktop entries say what is installed now.
    for (const AppLocations::FlatpakPlace &place : locations.flatpakPlaces()) {
        const FlatpakListing listing = locations.listFlatpak(place);
        if (!listing.isReadable()) {
            known.flatpakUnknown = true;
            const AppCatalog::UnreadablePlace unreadable =
                AppCatalog::UnreadablePlace::flatpakInstallation(place.root, listing.error);
            if (!known.unreadableInstallation)
                known.unreadableInstallation = unreadable;
            AppCatalog::tell(known.unreadablePlaces, unreadable);
            if (scanning)
                AppLog::appManager().info(
                    QStringLiteral("Ghost scan leaves out %1: the Flatpak installation %2 can't be read (%3)")
                        .arg(locations.flatpakData(), place.root, SystemError::text(listing.error)));
        }
        QStringList ids = listing.unreadableIds;
        for (const FlatpakDeployment &app : listing.apps)
            ids.append(app.id);
        for (const QString &id : std::as_const(ids)) {
            known.installedIds.insert(id);
            known.flatpakIds.insert(id.toLower());
        }
    }
    // Every installed app by the names and ids the desktop knows it by, however it was installed.
    const AppCatalog catalog = AppCatalog::read(locations);
    known.installedIds.unite(catalog.identifiers());
    known.names.unite(catalog.names());
    // A desktop is installed with the system when its shell or session is, not when an app of its namespace is.
    for (const QString &id : catalog.systemIdentifiers()) {
        if (const QString space = GhostRules::shellNamespace(id); !space.isEmpty())
            known.desktopNamespaces.insert(space);
    }
    for (const QString &folder : locations.sessionFolders()) {
        for (const DesktopEntry::Listed &session : DesktopEntry::listIn(folder, false)) {
            const std::optional<DesktopEntry> entry = DesktopEntry::read(session.path);
            if (!entry)
                continue;
            // "ubuntu:GNOME" as sessions write it, or a list of the desktop entry format.
            const QString names = entry->value(QStringLiteral("DesktopNames")).replace(u':', u';');
            for (const QString &name : names.split(u';', Qt::SkipEmptyParts)) {
                if (const QString space = GhostRules::sessionNamespace(name); !space.isEmpty())
                    known.desktopNamespaces.insert(space);
            }
        }
    }
    // A launcher that runs an app through flatpak says that Flatpak is installed, whichever installation holds it.
    for (const AppCatalog::Entry &entry : catalog.entries) {
        for (const QString &id : entry.flatpakApps)
            known.flatpakIds.insert(id.toLower());
    }
    AppCatalog::tell(known.unreadablePlaces, catalog.unreadablePlaces);
    if (scanning && !known.unreadablePlaces.isEmpty())
        AppLog::appManager().info(
            QStringLiteral("Ghost scan ticks nothing: %1").arg(AppCatalog::describe(known.unreadablePlaces)));
    for (const QString &id : std::as_const(known.installedIds))
        known.identifiers.insert(id.toLower());
    for (const QString &identifier : std::as_const(known.identifiers)) {
        if (const std::optional<QString> vendor = GhostRules::vendorPrefix(identifier))
            known.vendorPrefixes.insert(*vendor);
        if (const QString space = GhostRules::sharedNamespace(identifier); !space.isEmpty())
            known.heldNamespaces.insert(space);
    }
    return known;
}

// The scan's decisions on single names, over what it knows of the installed apps. Belongs to one scan.
class Claims
{
public:
    Claims(const Knowledge &known, const AppLocations &locations)
        : m_known(known)
        , m_bundles(InstalledBundleIndex::build(locations.bundleRoots))
        , m_rules([this](const QString &identifier) {
            return m_known.installedIds.contains(identifier) || m_bundles.isInstalled(identifier);
        })
        , m_flatpakRules([this](const QString &identifier) { return m_known.flatpakIds.contains(identifier); })
        , m_identifiers(known.identifiers)
        , m_flatpaks(known.flatpakIds)
    {
    }

    // An item of ~/.var/app is the data of the Flatpak app of its id, or of an id above or below it, and of
    // nothing else: no package or AppImage of that id keeps its data there, and no maker or likeness says whose
    // it is.
    bool isContainerClaimed(const QString &name) { return m_known.flatpakUnknown || isContainerClaimedByApp(name); }
    // The same, by an app installed now alone.
    bool isContainerClaimedByApp(const QString &name)
    {
        const QString lowered = name.toLower();
        return m_flatpakRules.matchesInstalledIdentifier(lowered, m_flatpakCache) || m_flatpaks.isAboveOrBelow(lowered);
    }
    // An item of the XDG folders: an installed app's, or the desktop's own under its namespace.
    bool isClaimed(const QString &name)
    {
        return m_known.desktopNamespaces.contains(
                   GhostRules::desktopNamespace(GhostRules::strippingContainerPrefix(name)))
            || m_rules.belongsToInstalledApp(name, m_cache, m_identifiers, m_known.vendorPrefixes);
    }

private:
    const Knowledge &m_known;
    const InstalledBundleIndex m_bundles;
    const GhostRules m_rules;
    const GhostRules m_flatpakRules;
    const GhostRules::IdentifierIndex m_identifiers;
    const GhostRules::IdentifierIndex m_flatpaks;
    GhostRules::LookupCache m_cache;
    GhostRules::LookupCache m_flatpakCache;
};

// A group's identifier as an item of it spells it: its case tells where the words of its name begin.
QString spelledIdentifier(const QString &candidate)
{
    return GhostRules::strippingContainerPrefix(candidate).remove(QStringLiteral(".binarycookies"),
                                                                  Qt::CaseInsensitive);
}

QString groupIdentifier(const QString &candidate)
{
    return spelledIdentifier(candidate).toLower();
}

} // namespace

GhostScanner::Scan GhostScanner::findGhosts(const QList<RealInstalledApp> &installed, const AppLocations &locations,
                                            quint64 job, const std::atomic<bool> &stop)
{
    const Knowledge known = installedKnowledge(installed, locations, true);
    Claims claims(known, locations);
    Groups groups;
    ItemSizes sizes(job, stop);

    const Folder folders[] = {{locations.flatpakData(), "Container"},
                              {locations.cacheHome, "Cache"},
                              {locations.dataHome, "Support"},
                              {locations.stateHome, "Other"}};
    // The cheap tests first, over every folder: only the items that stay are measured, together.
    struct Candidate
    {
        QString path;
        QString identifier; // the group's
        const char *category;
        FileStatus status;
    };
    QList<Candidate> kept;
    for (const Folder &folder : folders) {
        const bool isContainer = folder.path == locations.flatpakData();
        if (known.flatpakUnknown && isContainer)
            continue;
        const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder.path, false);
        if (!entries)
            continue;
        for (const DirectoryEntry &entry : *entries) {
            const QString &candidate = entry.name;
            // Flatpak makes each app's folder there itself: a link is the user's doing (or a trap, one that leads
            // to itself), never an app's data folder, and it is not followed.
            if (isContainer && entry.status.kind == FileStatus::Kind::SymbolicLink)
                continue;
            // The shape first: it turns away most of the desktop's own entries without a look-up.
            if (!GhostRules::isCandidateName(candidate) || GhostRules::isExcludedIdentifier(candidate.toLower())
                || (isContainer ? claims.isContainerClaimed(candidate) : claims.isClaimed(candidate)))
                continue;
            kept.append({folder.path + u'/' + candidate, groupIdentifier(candidate), folder.category, entry.status});
        }
    }
    // The config folder: any entry named like an identifier, grouped under its name as it stands.
    QList<Candidate> configured;
    if (const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(locations.configHome, false)) {
        for (const DirectoryEntry &entry : *entries) {
            const QString &identifier = entry.name;
            if (!GhostRules::isCandidateName(identifier) || GhostRules::isExcludedIdentifier(identifier.toLower())
                || claims.isClaimed(identifier))
                continue;
            configured.append(
                {locations.configHome + u'/' + identifier, identifier.toLower(), "Preferences", entry.status});
        }
    }

    QStringList configFolders;
    for (const Candidate &item : std::as_const(configured)) {
        if (item.status.kind != FileStatus::Kind::Regular)
            configFolders.append(item.path);
    }
    if (kept.isEmpty() && !stop.load())
        sizes.prefetch(configFolders);
    // Measured a batch at a time: one walk per batch, and a stop still leaves the batches done before it.
    for (qsizetype from = 0; from < kept.size() && !stop.load(); from += ItemsPerBatch) {
        const qsizetype to = std::min(kept.size(), from + ItemsPerBatch);
        QStringList measured;
        for (qsizetype i = from; i < to; ++i)
            measured.append(kept.at(i).path);
        // The config folder's folders come with the last batch.
        if (to == kept.size())
            measured.append(configFolders);
        sizes.prefetch(measured);
        bool stopped = false;
        for (qsizetype i = from; i < to; ++i) {
            const Candidate &item = kept.at(i);
            // A stop skips the rest of these folders from the first item it left unmeasured; the config
            // folder below is still read.
            if (stop.load() && !sizes.isKnown(item.path)) {
                stopped = true;
                break;
            }
            const qint64 size = sizes.librarySize(item.path, item.status.isDirectory());
            if (size > 0)
                groups.add(
                    item.identifier,
                    AssociatedFile::make(item.path, QLatin1String(item.category), size, scannedIdentity(item.status)));
        }
        if (stopped)
            break;
    }
    for (const Candidate &item : std::as_const(configured)) {
        // A file's size needs no probe, so it is counted even after a stop; a folder needs one.
        const bool isFile = item.status.kind == FileStatus::Kind::Regular;
        if (!isFile && stop.load())
            continue;
        const qint64 size = isFile ? item.status.size : sizes.librarySize(item.path, item.status.isDirectory());
        if (size > 0)
            groups.add(
                item.identifier,
                AssociatedFile::make(item.path, QLatin1String(item.category), size, scannedIdentity(item.status)));
    }

    QList<GhostApp> ghosts;
    for (const QString &identifier : groups.order()) {
        GhostApp ghost;
        ghost.files = groups.files(identifier);
        if (ghost.totalSize() <= SmallGroupBytes)
            continue;
        ghost.id = QUuid::createUuid();
        ghost.inferredName = GhostRules::inferredAppName(identifier);
        ghost.bundleID = identifier;
        ghost.selected = true;
        ghosts.append(std::move(ghost));
    }
    // Each group is compared with every installed name: spread over the pool, thousands of groups take no time.
    const AppNameIndex names(known.names);
    const GhostRules::IdentifierIndex identifiers(known.identifiers);
    const QString containers = locations.flatpakData() + u'/';
    // While a place that may hold apps cannot be read, any item, in ~/.var/app too, may be an installed app's data.
    const bool unknown = !known.unreadablePlaces.isEmpty();
    QtConcurrent::blockingMap(&JobPools::blocking(), ghosts, [&](GhostApp &ghost) {
        // A namespace many makers share says nothing of whose a name is: with an app of it installed, a leftover
        // under it may be that app's data as well as anybody's.
        const QString first = ghost.files.constFirst().path;
        const QString spelled = spelledIdentifier(first.mid(first.lastIndexOf(u'/') + 1));
        const bool resembles = known.heldNamespaces.contains(GhostRules::sharedNamespace(ghost.bundleID))
            || GhostRules::fuzzyMatchesInstalled(names, GhostRules::inferredAppName(spelled), identifiers, spelled);
        // What resembles an installed app may be its data: the user ticks it, never the scan. Only a Flatpak app
        // keeps data in ~/.var/app, so no likeness makes one of its folders another app's. An item nobody can
        // tell about is unticked too, but it looks like nothing: it is said as such.
        for (AssociatedFile &file : ghost.files) {
            file.looksInstalled = resembles && !file.path.startsWith(containers);
            file.ownerUnknown = unknown;
            if (file.looksInstalled || file.ownerUnknown)
                file.selected = false;
        }
        const auto any = [&ghost](bool AssociatedFile::*flag) {
            return std::any_of(ghost.files.cbegin(), ghost.files.cend(),
                               [flag](const AssociatedFile &file) { return file.*flag; });
        };
        ghost.looksInstalled = any(&AssociatedFile::looksInstalled);
        ghost.ownerUnknown = any(&AssociatedFile::ownerUnknown);
        ghost.selected = any(&AssociatedFile::selected);
    });
    std::stable_sort(ghosts.begin(), ghosts.end(),
                     [](const GhostApp &a, const GhostApp &b) { return a.totalSize() > b.totalSize(); });
    return {ghosts, known.unreadablePlaces};
}

GhostScanner::Claimed GhostScanner::claimedNow(const QStringList &paths, const AppLocations &locations)
{
    const Knowledge known = installedKnowledge({}, locations, false);
    Claims claims(known, locations);
    Claimed claimed;
    claimed.unreadable = known.unreadableInstallation;
    for (const QString &path : paths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString name = path.mid(slash + 1);
        const bool container = path.left(slash) == locations.flatpakData();
        if (container ? claims.isContainerClaimedByApp(name) : claims.isClaimed(name))
            claimed.byApps.insert(path);
        else if (container && known.flatpakUnknown)
            claimed.unknown.insert(path);
    }
    return claimed;
}
