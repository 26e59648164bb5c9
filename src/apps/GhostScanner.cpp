#include "apps/GhostScanner.h"

#include "apps/AppBundle.h"
#include "apps/GhostRules.h"
#include "apps/InstalledAppScanner.h"
#include "apps/ItemSizes.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"
#include "platform/InstalledBundleIndex.h"
#include "platform/JobPools.h"

#include <QHash>
#include <QSet>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

struct Folder {
    const char *name;
    const char *category;
    bool identifierNamed;
};

constexpr Folder IdentifierFolders[] = {
    {"Caches", "Cache", true},
    {"Application Support", "Support", false},
    {"Containers", "Container", true},
    {"Group Containers", "Container", true},
    {"Saved Application State", "Other", true},
    {"HTTPStorages", "Other", true},
    {"WebKit", "Other", true},
};

struct Group {
    QList<AssociatedFile> files;
    bool onlyByNameRule = true;
};

// Groups in the order they were first seen, so equal totals come out the same way every run.
class Groups
{
public:
    void add(const QString &identifier, const AssociatedFile &file, bool byNameRule)
    {
        auto found = m_groups.find(identifier);
        if (found == m_groups.end()) {
            m_order.append(identifier);
            found = m_groups.insert(identifier, Group{});
        }
        found->files.append(file);
        if (!byNameRule)
            found->onlyByNameRule = false;
    }
    const QStringList &order() const { return m_order; }
    const Group &group(const QString &identifier) const { return *m_groups.constFind(identifier); }

private:
    QStringList m_order;
    QHash<QString, Group> m_groups;
};

struct Knowledge {
    QSet<QString> names;
    QSet<QString> identifiers;
    QSet<QString> vendorPrefixes;
};

Knowledge installedKnowledge(const QList<RealInstalledApp> &installed, const QStringList &roots)
{
    Knowledge known;
    for (const RealInstalledApp &app : installed) {
        known.names.insert(app.name.toLower());
        known.identifiers.insert(app.bundleID.toLower());
    }
    QSet<QString> fileNames;
    for (const QString &root : roots) {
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
    for (const QString &identifier : std::as_const(known.identifiers)) {
        if (GhostRules::components(identifier).size() >= 3) {
            if (const std::optional<QString> vendor = GhostRules::vendorPrefix(identifier))
                known.vendorPrefixes.insert(*vendor);
        }
    }
    return known;
}

QString groupIdentifier(const QString &candidate)
{
    return GhostRules::strippingContainerPrefix(candidate).toLower().remove(QStringLiteral(".binarycookies"));
}

} // namespace

QList<GhostApp> GhostScanner::findGhosts(const QList<RealInstalledApp> &installed, const QStringList &roots,
                                         const QString &home, quint64 job, const std::atomic<bool> &stop)
{
    const Knowledge known = installedKnowledge(installed, roots);
    const InstalledBundleIndex index = InstalledBundleIndex::build(roots);
    const GhostRules rules([&index](const QString &identifier) { return index.isInstalled(identifier); });
    GhostRules::LookupCache cache;
    Groups groups;
    ItemSizes sizes(job);

    // The cheap tests first, over every folder: only the items that stay are measured, together.
    struct Candidate {
        QString path;
        QString candidate;
        const Folder *folder;
        bool byNameRule;
        FileStatus status;
    };
    QList<Candidate> kept;
    for (const Folder &folder : IdentifierFolders) {
        const QString folderPath = home + QLatin1String("/Library/") + QLatin1String(folder.name);
        const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folderPath, false);
        if (!entries)
            continue;
        for (const DirectoryEntry &entry : *entries) {
            QString candidate = entry.name;
            candidate.remove(QStringLiteral(".savedState"));
            if (GhostRules::isExcludedIdentifier(candidate.toLower()))
                continue;
            bool byNameRule = false;
            if (folder.identifierNamed) {
                if (GhostRules::components(GhostRules::strippingContainerPrefix(candidate)).size() < 3
                    || rules.belongsToInstalledApp(candidate, cache, known.identifiers, known.vendorPrefixes))
                    continue;
            } else if (GhostRules::components(candidate).size() >= 3) {
                if (rules.belongsToInstalledApp(candidate, cache, known.identifiers, known.vendorPrefixes))
                    continue;
            } else {
                if (!GhostRules::isUnclaimedSupportName(entry.name, known.names, known.identifiers))
                    continue;
                byNameRule = true;
            }
            kept.append({folderPath + u'/' + entry.name, candidate, &folder, byNameRule, entry.status});
        }
    }
    QStringList measured;
    for (const Candidate &item : std::as_const(kept))
        measured.append(item.path);
    if (!stop.load())
        sizes.prefetch(measured);
    for (const Candidate &item : std::as_const(kept)) {
        // A stop skips the rest of these folders; Preferences below is still read.
        if (stop.load())
            break;
        const qint64 size = sizes.librarySize(item.path, item.status.isDirectory());
        if (size <= 0)
            continue;
        groups.add(groupIdentifier(item.candidate),
                   AssociatedFile::make(item.path, QLatin1String(item.folder->category), size,
                                        ItemIdentity::from(item.status)),
                   item.byNameRule);
    }

    // Read even after a stop: it measures no folder.
    const QString preferences = home + QLatin1String("/Library/Preferences");
    if (const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(preferences, true)) {
        for (const DirectoryEntry &entry : *entries) {
            if (!entry.name.endsWith(QLatin1String(".plist")))
                continue;
            const QString identifier = entry.name.chopped(6);
            if (GhostRules::components(identifier).size() < 3 || GhostRules::isExcludedIdentifier(identifier.toLower())
                || rules.belongsToInstalledApp(identifier, cache, known.identifiers, known.vendorPrefixes))
                continue;
            if (!entry.status.exists || entry.status.size <= 0)
                continue;
            groups.add(identifier.toLower(),
                       AssociatedFile::make(preferences + u'/' + entry.name, QStringLiteral("Preferences"),
                                            entry.status.size, ItemIdentity::from(entry.status)),
                       false);
        }
    }

    QList<GhostApp> ghosts;
    for (const QString &identifier : groups.order()) {
        const Group &group = groups.group(identifier);
        GhostApp ghost;
        ghost.files = group.files;
        if (ghost.totalSize() <= SmallGroupBytes)
            continue;
        ghost.id = QUuid::createUuid();
        ghost.inferredName = GhostRules::inferredAppName(identifier);
        ghost.bundleID = identifier;
        // A name that merely resembles no installed one is a weak clue: the user ticks such groups himself.
        ghost.selected = !group.onlyByNameRule;
        ghosts.append(std::move(ghost));
    }
    // Each group is compared with every installed name: spread over the pool, thousands of groups take no time.
    QtConcurrent::blockingMap(&JobPools::blocking(), ghosts, [&known](GhostApp &ghost) {
        ghost.looksInstalled = GhostRules::fuzzyMatchesInstalled(known.names, ghost.inferredName.toLower(),
                                                                 known.identifiers, ghost.bundleID.toLower());
    });
    std::stable_sort(ghosts.begin(), ghosts.end(),
                     [](const GhostApp &a, const GhostApp &b) { return a.totalSize() > b.totalSize(); });
    return ghosts;
}
