#include "apps/GhostScanner.h"

#include "apps/AppBundle.h"
#include "apps/AppCatalog.h"
#include "apps/GhostRules.h"
#include "apps/InstalledAppScanner.h"
#include "apps/ItemSizes.h"
#include "foundation/AppLog.h"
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
struct Folder {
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

struct Knowledge {
    QSet<QString> names;
    QSet<QString> identifiers;
    QSet<QString> vendorPrefixes;
    // Exact identifiers that count as installed besides the bundles: Flatpak apps, desktop entries,
    // AppStream components and their launchables, and what AppImages say of themselves.
    QSet<QString> installedIds;
    // A Flatpak installation that could not be read: which ~/.var/app folders are its apps' is unknown.
    bool flatpakUnknown = false;
    // Places that may hold apps and could not be read: whose any group is, nobody can tell.
    QList<AppCatalog::UnreadablePlace> unreadablePlaces;
};

Knowledge installedKnowledge(const QList<RealInstalledApp> &installed, const AppLocations &locations, bool scanning)
{
    Knowledge known;
    for (const RealInstalledApp &app : installed) {
        known.names.insert(app.name.toLower());
        known.identifiers.insert(app.bundleID.toLower());
    }
    QSet<QString> fileNames;
    for (const QString &root : locations.bundleRoots) {
        for (const QString &path : InstalledAppScanner::findAppBundles(root, 0)) {
            const std::optional<AppBundle> bundle = AppBundle::open(path);
            QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
            fileName.chop(4); // ".app"
            fileNames.insert(fileName.toLower());
            if (!bundle)
                continue;
            known.names.insert(bundle->displayName().toLower());
            if (const std::optional<QString> identifier = bundle->identifier())
                known.identifiers.insert(identifier->toLower());
        }
    }
    known.names.unite(fileNames);
    // Whatever the inventory saw, the installations and the desktop entries say what is installed now.
    for (const QString &root : locations.flatpakInstallations()) {
        const FlatpakListing listing = FlatpakInstallation::list(root, locations.mountFolders);
        if (!listing.isReadable()) {
            known.flatpakUnknown = true;
            known.unreadablePlaces.append({root,
                                           QStringLiteral("a Flatpak installation that can't be read: %1")
                                               .arg(SystemError::text(listing.error))});
            if (scanning)
                AppLog::appManager().info(QStringLiteral("Ghost scan leaves out %1: the Flatpak installation %2 can't "
                                                         "be read (%3)")
                                              .arg(locations.flatpakData(), root, SystemError::text(listing.error)));
        }
        for (const FlatpakDeployment &app : listing.apps)
            known.installedIds.insert(app.id);
        for (const QString &id : listing.unreadableIds)
            known.installedIds.insert(id);
    }
    // Every installed app by the names and ids the desktop knows it by, however it was installed.
    const AppCatalog catalog = AppCatalog::read(locations);
    known.installedIds.unite(catalog.identifiers());
    known.names.unite(catalog.lowerNames());
    known.unreadablePlaces.append(catalog.unreadablePlaces);
    if (scanning && !known.unreadablePlaces.isEmpty())
        AppLog::appManager().info(
            QStringLiteral("Ghost scan ticks nothing: %1").arg(AppCatalog::describe(known.unreadablePlaces)));
    for (const QString &id : std::as_const(known.installedIds))
        known.identifiers.insert(id.toLower());
    for (const QString &identifier : std::as_const(known.identifiers)) {
        if (const std::optional<QString> vendor = GhostRules::vendorPrefix(identifier))
            known.vendorPrefixes.insert(*vendor);
    }
    return known;
}

QString groupIdentifier(const QString &candidate)
{
    return GhostRules::strippingContainerPrefix(candidate).toLower().remove(QStringLiteral(".binarycookies"));
}

} // namespace

QList<GhostApp> GhostScanner::findGhosts(const QList<RealInstalledApp> &installed, const AppLocations &locations,
                                         quint64 job, const std::atomic<bool> &stop)
{
    const Knowledge known = installedKnowledge(installed, locations, true);
    const InstalledBundleIndex index = InstalledBundleIndex::build(locations.bundleRoots);
    const GhostRules rules([&index, &known](const QString &identifier) {
        return known.installedIds.contains(identifier) || index.isInstalled(identifier);
    });
    GhostRules::LookupCache cache;
    const GhostRules::IdentifierIndex installedIds(known.identifiers);
    Groups groups;
    ItemSizes sizes(job, stop);

    const Folder folders[] = {{locations.flatpakData(), "Container"},
                              {locations.cacheHome, "Cache"},
                              {locations.dataHome, "Support"},
                              {locations.stateHome, "Other"}};
    // The cheap tests first, over every folder: only the items that stay are measured, together.
    struct Candidate {
        QString path;
        QString identifier; // the group's
        const char *category;
        FileStatus status;
    };
    QList<Candidate> kept;
    for (const Folder &folder : folders) {
        if (known.flatpakUnknown && folder.path == locations.flatpakData())
            continue;
        const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder.path, false);
        if (!entries)
            continue;
        for (const DirectoryEntry &entry : *entries) {
            const QString &candidate = entry.name;
            // The shape first: it turns away most of the desktop's own entries without a look-up.
            if (!GhostRules::isCandidateName(candidate) || GhostRules::isExcludedIdentifier(candidate.toLower())
                || rules.belongsToInstalledApp(candidate, cache, installedIds, known.vendorPrefixes))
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
                || rules.belongsToInstalledApp(identifier, cache, installedIds, known.vendorPrefixes))
                continue;
            configured.append({locations.configHome + u'/' + identifier, identifier.toLower(), "Preferences",
                               entry.status});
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
                groups.add(item.identifier, AssociatedFile::make(item.path, QLatin1String(item.category), size,
                                                                scannedIdentity(item.status)));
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
            groups.add(item.identifier, AssociatedFile::make(item.path, QLatin1String(item.category), size,
                                                            scannedIdentity(item.status)));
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
    QtConcurrent::blockingMap(&JobPools::blocking(), ghosts, [&known](GhostApp &ghost) {
        // While a place that may hold apps cannot be read, any group may be an installed app's data.
        ghost.looksInstalled = !known.unreadablePlaces.isEmpty()
            || GhostRules::fuzzyMatchesInstalled(known.names, ghost.inferredName.toLower(), known.identifiers,
                                                 ghost.bundleID.toLower());
        // What resembles an installed app may be its data: the user ticks it, never the scan.
        if (ghost.looksInstalled) {
            ghost.selected = false;
            for (AssociatedFile &file : ghost.files)
                file.selected = false;
        }
    });
    std::stable_sort(ghosts.begin(), ghosts.end(),
                     [](const GhostApp &a, const GhostApp &b) { return a.totalSize() > b.totalSize(); });
    return ghosts;
}

QSet<QString> GhostScanner::claimedNow(const QStringList &paths, const AppLocations &locations)
{
    const Knowledge known = installedKnowledge({}, locations, false);
    const InstalledBundleIndex index = InstalledBundleIndex::build(locations.bundleRoots);
    const GhostRules rules([&index, &known](const QString &identifier) {
        return known.installedIds.contains(identifier) || index.isInstalled(identifier);
    });
    GhostRules::LookupCache cache;
    const GhostRules::IdentifierIndex installedIds(known.identifiers);
    QSet<QString> claimed;
    for (const QString &path : paths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        const QString name = path.mid(slash + 1);
        if ((known.flatpakUnknown && path.left(slash) == locations.flatpakData())
            || rules.belongsToInstalledApp(name, cache, installedIds, known.vendorPrefixes))
            claimed.insert(path);
    }
    return claimed;
}
