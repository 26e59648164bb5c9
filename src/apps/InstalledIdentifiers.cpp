/*
 * Builds a snapshot of the ids and names that installed apps go by, and answers whether a data
 * item of one app also belongs to another. read() fills it through the add functions, which each
 * call forgetDerived() so that the caches built from added data are rebuilt on the next query.
 * Queries route an item by its parent folder to isFlatpakElsewhere, isUsedByOther or
 * isOwnLauncher. isOwnLauncher reads each desktop entry at most once through launch(). Queries
 * fill mutable caches without locking, while bundleFacts keeps one mutex-guarded cache shared by
 * every call.
 */
#include "apps/InstalledIdentifiers.h"

#include "apps/AppBundle.h"
#include "apps/GhostRules.h"
#include "apps/InstalledAppScanner.h"
#include "platform/DesktopEntry.h"
#include "platform/FileStatus.h"
#include "platform/FlatpakInstallation.h"

#include <QDir>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace {

constexpr QLatin1String DesktopSuffix(".desktop");

// True when path is folder itself or lies inside it at a slash boundary: with folder "/A/Foo.app",
// "/A/Foo.app/Contents/x" is inside but "/A/Foo.app2" is not, since the character at folder.size()
// is '2'. An empty folder matches nothing. path.at() is reached only when path starts with folder
// and differs from it, so path is longer.
bool isAtOrBelow(const QString &path, const QString &folder)
{
    return !folder.isEmpty() && (path == folder || (path.startsWith(folder) && path.at(folder.size()) == u'/'));
}

// The part of a bundle that is cached: its identifier, or the caller's fallback when it has none,
// and its display name.
struct BundleFacts
{
    QString identifier;
    QString name;
};

// A bundle's identifier and name, read again only when its Info.plist is another file or changed: a removal
// reads every installed app right before an app's items move, and a bulk uninstall does so once per app.
std::optional<BundleFacts> bundleFacts(const QString &path, const QString &unknown)
{
    // The file's identity, size and modification time when its facts were read; a hit needs all
    // four to be equal.
    struct Known
    {
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = 0;
        QDateTime modified;
        BundleFacts facts;
    };
    // Function statics shared by every call and thread, keyed by bundle path; the mutex guards
    // each look-up and insert.
    static QMutex mutex;
    static QHash<QString, Known> known;
    // The cache is consulted only when Info.plist exists as a regular file; otherwise the bundle
    // is opened every time.
    const FileStatus info = FileStatus::ofTarget(path + QLatin1String("/Contents/Info.plist"));
    if (info.exists && info.kind == FileStatus::Kind::Regular) {
        // The lock covers only the look-up, so AppBundle::open runs unlocked. Two threads may
        // parse the same bundle, and the later insert wins.
        const QMutexLocker lock(&mutex);
        const auto found = known.constFind(path);
        if (found != known.cend() && found->device == info.device && found->inode == info.inode
            && found->size == info.size && found->modified == info.modified)
            return found->facts;
    }
    // A bundle that fails to open is not cached, so it is tried again on every call.
    const std::optional<AppBundle> bundle = AppBundle::open(path);
    if (!bundle)
        return std::nullopt;
    const BundleFacts facts{bundle->identifier().value_or(unknown), bundle->displayName()};
    // The status taken before opening is stored, so a plist that changes during the open is read
    // again next time.
    if (info.exists && info.kind == FileStatus::Kind::Regular) {
        const QMutexLocker lock(&mutex);
        known.insert(path, Known{info.device, info.inode, info.size, info.modified, facts});
    }
    return facts;
}

// Both files must exist, so two missing files with equal zeroed fields never count as the same.
bool isSameFile(const FileStatus &a, const FileStatus &b)
{
    return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
}

} // namespace

InstalledIdentifiers::Owner InstalledIdentifiers::Owner::of(const RealInstalledApp &app)
{
    Owner owner;
    owner.kind = app.kind;
    owner.path = app.path;
    owner.identifier = app.bundleID;
    owner.installation = app.installation;
    owner.names = app.ownNames;
    owner.identifiers = app.ownIds;
    return owner;
}

InstalledIdentifiers::InstalledIdentifiers(const AppLocations &locations)
    : m_locations(locations)
    , m_applicationsFolders(locations.applicationsFolders())
{
}

// Fills in a fixed order: Flatpak installations, then the catalog's entries, AppStream components
// and AppImages, then the bundles under each bundle root, then the AppImage names.
InstalledIdentifiers InstalledIdentifiers::read(const AppLocations &locations)
{
    InstalledIdentifiers installed(locations);
    for (const AppLocations::FlatpakPlace &place : locations.flatpakPlaces())
        installed.addFlatpaks(place.root, locations.listFlatpak(place));
    const AppCatalog catalog = AppCatalog::read(locations);
    installed.addCatalog(catalog);
    const QString unknown = QString::fromLatin1(InstalledAppScanner::UnknownIdentifier);
    for (const QString &root : locations.bundleRoots) {
        for (const QString &path : InstalledAppScanner::findAppBundles(root, 0)) {
            // "/Applications/Foo.app" gives "Foo.app", then chop(4) leaves "Foo", the bundle's
            // file name used as a second name.
            QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
            fileName.chop(4); // ".app"
            if (const std::optional<BundleFacts> facts = bundleFacts(path, unknown))
                installed.addBundle(facts->identifier, path, {facts->name, fileName});
        }
    }
    QList<InstalledAppScanner::Launcher> launchers;
    bool launchersRead = false;
    // Named as the inventory names them: by their launcher, else by what their image or file name says.
    for (const AppCatalog::AppImage &app : catalog.appImages) {
        // The launchers are listed only once, and only if the catalog holds at least one AppImage;
        // std::exchange returns false just on the first pass.
        if (!std::exchange(launchersRead, true))
            launchers = InstalledAppScanner::launchers(locations, catalog);
        QString name = app.name;
        // The first launcher that reads decides. If its Name is empty the image keeps its catalog
        // name, and later launchers are not tried.
        for (const InstalledAppScanner::Launcher *launcher : InstalledAppScanner::launchersOf(launchers, app.path)) {
            if (const std::optional<DesktopEntry> entry = DesktopEntry::read(launcher->path)) {
                if (!entry->name().isEmpty())
                    name = entry->name();
                break;
            }
        }
        installed.addAppImage(name, app.path);
    }
    return installed;
}

// A failed listing is kept both as an unreadable installation, for per-id look-ups, and among all
// unreadable places. Ids listed as apps and ids that could not be read both map to the
// installation, so either one counts as installed there.
void InstalledIdentifiers::addFlatpaks(const QString &installation, const FlatpakListing &listing)
{
    forgetDerived();
    if (!listing.isReadable()) {
        const AppCatalog::UnreadablePlace place =
            AppCatalog::UnreadablePlace::flatpakInstallation(installation, listing.error);
        m_unreadableInstallations.append(place);
        AppCatalog::tell(m_unreadablePlaces, place);
    }
    for (const FlatpakDeployment &app : listing.apps)
        m_flatpaks[app.id].append(installation);
    for (const QString &id : listing.unreadableIds)
        m_flatpaks[id].append(installation);
}

void InstalledIdentifiers::addCatalog(const AppCatalog &catalog)
{
    forgetDerived();
    // Names whose comparable form is empty are dropped. The source records where a name came from:
    // folder and id for a desktop entry, the path for an AppImage.
    const auto addName = [this](const QString &name, const NameSource &source) {
        if (const QString comparable = AppCatalog::comparableName(name); !comparable.isEmpty()) {
            m_names[comparable].append(source);
            m_spelledNames.insert(name.trimmed());
        }
    };
    for (const AppCatalog::Entry &entry : catalog.entries) {
        // An id found in one folder twice keeps that folder once.
        QStringList &folders = m_entries[entry.id];
        if (!folders.contains(entry.folder))
            folders.append(entry.folder);
        for (const QString &name : entry.names)
            addName(name, {entry.folder, entry.id, QString(), QString()});
        for (const QString &app : entry.flatpakApps)
            m_flatpakRuns[app].append(entry.path);
    }
    AppCatalog::tell(m_unreadablePlaces, catalog.unreadablePlaces);
    // AppStream ids and their launchables go into one set, so either spelling counts as a
    // component.
    for (const AppCatalog::Component &component : catalog.components) {
        m_components.insert(component.id);
        for (const QString &launchable : component.launchables)
            m_components.insert(launchable);
    }
    for (const AppCatalog::AppImage &app : catalog.appImages) {
        for (const QString &id : app.identifiers)
            m_appImageIds[id].append(app.path);
        for (const QString &name : app.names)
            addName(name, {QString(), QString(), app.path, QString()});
    }
}

// Each bundle path is appended under its identifier, so bundles sharing "unknown" all collect
// there. Its names point back to its path.
void InstalledIdentifiers::addBundle(const QString &identifier, const QString &path, const QStringList &names)
{
    forgetDerived();
    m_bundles[identifier].append(path);
    for (const QString &name : names) {
        if (const QString comparable = AppCatalog::comparableName(name); !comparable.isEmpty()) {
            m_names[comparable].append({QString(), QString(), QString(), path});
            m_spelledNames.insert(name.trimmed());
        }
    }
}

void InstalledIdentifiers::addAppImage(const QString &name, const QString &path)
{
    forgetDerived();
    m_appImages[name].append(path);
}

// Clears only what is built from the added data. m_launches and m_search are kept.
void InstalledIdentifiers::forgetDerived()
{
    m_likeness.reset();
    m_own.clear();
    m_idSpellings.reset();
}

// A path without a slash has no folder to route by, so it is nobody else's.
bool InstalledIdentifiers::isOtherAppsItem(const QString &path, const Owner &owner) const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (slash < 0)
        return false;
    const QString folder = path.left(slash);
    const QString name = path.mid(slash + 1);
    // Only Flatpak apps keep their data in ~/.var/app.
    if (folder == m_locations.flatpakData())
        return anySpelling(name, [&](const QString &id) { return isFlatpakElsewhere(id, owner); });
    if (folder == m_locations.cacheHome || folder == m_locations.configHome || folder == m_locations.dataHome
        || folder == m_locations.stateHome)
        return anySpelling(name, [&](const QString &id) { return isUsedByOther(id, owner); });
    // An autostart entry of owner's goes with it, unless another installation runs the same Flatpak app.
    if (name.endsWith(DesktopSuffix) && folder == userAutostart()) {
        // "org.a.B.desktop" gives the id "org.a.B".
        const QString id = name.chopped(DesktopSuffix.size());
        // An entry that is not owner's belongs to another app. An entry owner starts still counts
        // as another's when the same Flatpak id is installed in another installation.
        return !isOwnAutostart(id, owner)
            || (owner.kind == RealInstalledApp::Kind::Flatpak && isFlatpakElsewhere(owner.identifier, owner));
    }
    // Applications-folder entries count only when the catalog saw that id in that very folder.
    if (name.endsWith(DesktopSuffix) && m_applicationsFolders.contains(folder)) {
        const QString id = name.chopped(DesktopSuffix.size());
        // No entry of that id there: nothing anybody uses.
        if (!m_entries.value(id).contains(folder))
            return false;
        // A Flatpak launcher serves whichever installation runs the id.
        return !isOwnLauncher(folder, id, owner)
            || (owner.kind == RealInstalledApp::Kind::Flatpak && isFlatpakElsewhere(id, owner));
    }
    return false;
}

// Tries the exact name first, and builds the case-folded index only when that fails. Example: with
// "org.Foo.App" in a table, the name "org.foo.app" finds ["org.Foo.App"] and tests it. The
// spelling equal to name is skipped, since it was already tested.
template<typename Test> bool InstalledIdentifiers::anySpelling(const QString &name, const Test &test) const
{
    if (test(name))
        return true;
    if (!m_idSpellings) {
        QHash<QString, QStringList> spellings;
        const auto add = [&spellings](const QString &id) {
            QStringList &spelled = spellings[id.toLower()];
            if (!spelled.contains(id))
                spelled.append(id);
        };
        // All five tables map a QString to a QStringList, so one pointer list walks their keys.
        for (const auto *table : {&m_flatpaks, &m_flatpakRuns, &m_entries, &m_bundles, &m_appImageIds}) {
            for (auto each = table->cbegin(); each != table->cend(); ++each)
                add(each.key());
        }
        for (const QString &id : m_components)
            add(id);
        m_idSpellings = std::move(spellings);
    }
    const QStringList spelled = m_idSpellings->value(name.toLower());
    return std::any_of(spelled.cbegin(), spelled.cend(), [&](const QString &id) { return id != name && test(id); });
}

// Example: owner is the Flatpak "org.a.B" in installation X, and m_flatpaks["org.a.B"] is [X, Y],
// so Y makes this true. For a non-Flatpak owner any installation, X too, counts.
bool InstalledIdentifiers::isFlatpakElsewhere(const QString &id, const Owner &owner) const
{
    // Only owner's own id in its own installation is owner: any other id (one that differs from it in letter case
    // too) is another app's.
    const bool isFlatpak = owner.kind == RealInstalledApp::Kind::Flatpak && id == owner.identifier;
    // A launcher that runs the id through flatpak: a Flatpak app of that id is installed somewhere.
    if (!isFlatpak && m_flatpakRuns.contains(id))
        return true;
    const auto holds = m_flatpaks.constFind(id);
    if (holds != m_flatpaks.cend()) {
        for (const QString &installation : *holds) {
            if (!isFlatpak || installation != owner.installation)
                return true;
        }
    }
    return false;
}

// Returns a pointer into m_unreadableInstallations; any addFlatpaks call may append to that list.
const AppCatalog::UnreadablePlace *InstalledIdentifiers::unreadableInstallationOf(const QString &id,
                                                                                  const Owner &owner) const
{
    // An installation that could not be read may hold any valid id: another copy of owner too, but in owner's own.
    if (m_unreadableInstallations.isEmpty() || !FlatpakInstallation::isValidId(id))
        return nullptr;
    const bool isFlatpak = owner.kind == RealInstalledApp::Kind::Flatpak && id == owner.identifier;
    // For owner's own id the first unreadable installation other than owner's is returned; for any
    // other valid id, the first one.
    for (const AppCatalog::UnreadablePlace &installation : m_unreadableInstallations) {
        if (!isFlatpak || installation.path != owner.installation)
            return &installation;
    }
    return nullptr;
}

// Mirrors the routing of isOtherAppsItem, but matches the name exactly, without other spellings.
// An item already known to be another app's returns none.
std::optional<AppCatalog::UnreadablePlace> InstalledIdentifiers::unreadableHolderOf(const QString &path,
                                                                                    const Owner &owner) const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    if (m_unreadableInstallations.isEmpty() || slash < 0 || isOtherAppsItem(path, owner))
        return std::nullopt;
    const QString folder = path.left(slash);
    const QString name = path.mid(slash + 1);
    const AppCatalog::UnreadablePlace *holder = nullptr;
    if (folder == m_locations.flatpakData() || folder == m_locations.cacheHome || folder == m_locations.configHome
        || folder == m_locations.dataHome || folder == m_locations.stateHome) {
        holder = unreadableInstallationOf(name, owner);
    } else if (name.endsWith(DesktopSuffix) && owner.kind == RealInstalledApp::Kind::Flatpak) {
        // Owner's own launcher serves whichever installation runs its id.
        const QString id = name.chopped(DesktopSuffix.size());
        if (folder == userAutostart() && isOwnAutostart(id, owner))
            holder = unreadableInstallationOf(owner.identifier, owner);
        else if (m_applicationsFolders.contains(folder) && m_entries.value(id).contains(folder)
                 && isOwnLauncher(folder, id, owner))
            holder = unreadableInstallationOf(id, owner);
    }
    return holder ? std::optional<AppCatalog::UnreadablePlace>(*holder) : std::nullopt;
}

// Checks in turn Flatpak installs, bundles, AppImages named so, desktop entries, AppStream ids,
// ids inside AppImages and finally app names, returning true at the first hit.
bool InstalledIdentifiers::isUsedByOther(const QString &name, const Owner &owner) const
{
    if (isFlatpakElsewhere(name, owner))
        return true;
    for (const QString &bundle : m_bundles.value(name)) {
        // A bundle at or below owner's own bundle, a nested helper for example, is owner's.
        if (owner.kind != RealInstalledApp::Kind::Bundle || !isAtOrBelow(bundle, owner.path))
            return true;
    }
    for (const QString &appImage : m_appImages.value(name)) {
        if (owner.kind != RealInstalledApp::Kind::AppImage || appImage != owner.path)
            return true;
    }
    // An entry of that id in any folder that is not owner's launcher counts as another app's.
    for (const QString &folder : m_entries.value(name)) {
        if (!isOwnLauncher(folder, name, owner))
            return true;
    }
    // A package's AppStream file is no app's own data: nothing the App Manager removes installed it.
    if (m_components.contains(name))
        return true;
    const auto isOwnAppImage = [&owner](const QString &path) {
        return owner.kind == RealInstalledApp::Kind::AppImage && path == owner.path;
    };
    for (const QString &appImage : m_appImageIds.value(name)) {
        if (!isOwnAppImage(appImage))
            return true;
    }
    // Named after another app whatever the case ("Nextcloud" of the package "nextcloud" beside its AppImage).
    return isOtherAppsName(AppCatalog::comparableName(name), owner);
}

// An empty bundle and appImage mark a desktop-entry source, which is owner's only when it is
// owner's launcher.
bool InstalledIdentifiers::isOtherAppsName(const QString &comparable, const Owner &owner) const
{
    for (const NameSource &source : m_names.value(comparable)) {
        if (!source.bundle.isEmpty()) {
            if (owner.kind != RealInstalledApp::Kind::Bundle || !isAtOrBelow(source.bundle, owner.path))
                return true;
        } else if (!source.appImage.isEmpty()) {
            if (owner.kind != RealInstalledApp::Kind::AppImage || source.appImage != owner.path)
                return true;
        } else if (!isOwnLauncher(source.folder, source.id, owner)) {
            return true;
        }
    }
    return false;
}

bool InstalledIdentifiers::resemblesOtherApp(const QString &path, const Owner &owner) const
{
    const qsizetype slash = path.lastIndexOf(u'/');
    const QString folder = path.left(slash);
    // Only items directly inside the cache, config, data or state folder are compared; deeper
    // paths and other folders never resemble.
    if (slash < 0
        || (folder != m_locations.cacheHome && folder != m_locations.configHome && folder != m_locations.dataHome
            && folder != m_locations.stateHome))
        return false;
    // Built once from every name as written and every table's id lower-cased; forgetDerived drops
    // it when data is added.
    if (!m_likeness) {
        QSet<QString> ids;
        for (const auto *table : {&m_flatpaks, &m_flatpakRuns, &m_entries, &m_bundles, &m_appImageIds}) {
            for (auto each = table->cbegin(); each != table->cend(); ++each)
                ids.insert(each.key().toLower());
        }
        for (const QString &id : m_components)
            ids.insert(id.toLower());
        m_likeness = std::make_shared<const Likeness>(AppNameIndex(m_spelledNames), GhostRules::IdentifierIndex(ids));
    }
    // As spelled: its case tells where the words of its name begin.
    const QString group = path.mid(slash + 1);
    const Own &mine = own(owner);
    // An item named by the app's own id is the app's, however like another app its id looks, unless another
    // app goes by that very name: another copy of the same program.
    const bool named = mine.identifiers.contains(group.toLower());
    return GhostRules::fuzzyMatchesInstalled(m_likeness->names, GhostRules::inferredAppName(group),
                                             m_likeness->identifiers, group, mine.names, mine.identifiers, named);
}

const InstalledIdentifiers::Own &InstalledIdentifiers::own(const Owner &owner) const
{
    if (const auto known = m_own.constFind(owner.path); known != m_own.cend())
        return *known;
    Own mine;
    for (const QString &name : owner.names) {
        const QString comparable = AppCatalog::comparableName(name);
        if (!comparable.isEmpty() && !isOtherAppsName(comparable, owner))
            mine.names.insert(comparable);
    }
    // Ids are stored lower-cased, so later look-ups must lower-case too.
    for (const QString &id : owner.identifiers + QStringList{owner.identifier}) {
        if (!id.isEmpty() && !isUsedByOther(id, owner))
            mine.identifiers.insert(id.toLower());
    }
    return *m_own.insert(owner.path, mine);
}

QString InstalledIdentifiers::userAutostart() const
{
    return m_locations.configHome + QLatin1String("/autostart");
}

// Only ids the catalog found in the autostart folder are tried. The paths are sorted so that
// repeated calls give the same order.
QStringList InstalledIdentifiers::ownAutostartEntries(const Owner &owner) const
{
    const QString folder = userAutostart();
    QStringList paths;
    for (auto each = m_entries.cbegin(); each != m_entries.cend(); ++each) {
        if (each->contains(folder) && isOwnAutostart(each.key(), owner))
            paths.append(folder + u'/' + each.key() + DesktopSuffix);
    }
    paths.sort();
    return paths;
}

// First its Exec is checked. Failing that, a non-Flatpak owner owns the entry when the id is one
// of its own ids, case aside, and some program's base name compares equal to one of its own names.
bool InstalledIdentifiers::isOwnAutostart(const QString &id, const Owner &owner) const
{
    const QString folder = userAutostart();
    if (isOwnLauncher(folder, id, owner))
        return true;
    // Named after the app, it starts the app when one of its programs bears a name no other app goes by: a
    // script on the PATH that starts the image, or a copy of it renamed into ~/.local/bin.
    if (owner.kind == RealInstalledApp::Kind::Flatpak || !own(owner).identifiers.contains(id.toLower()))
        return false;
    const Launch &entry = launch(folder + u'/' + id + DesktopSuffix);
    const QSet<QString> &names = own(owner).names;
    return std::any_of(entry.programs.cbegin(), entry.programs.cend(), [&names](const QString &program) {
        return names.contains(AppCatalog::comparableName(program.section(u'/', -1)));
    });
}

// For a Flatpak app in its exported folder only the file name counts: "org.a.B" owns
// "org.a.B.desktop" and "org.a.B.Helper.desktop", but not "org.a.Bx.desktop". The entry is still
// read first.
bool InstalledIdentifiers::isOwnLauncher(const QString &folder, const QString &id, const Owner &owner) const
{
    Launch &entry = launch(folder + u'/' + id + DesktopSuffix);
    if (owner.kind == RealInstalledApp::Kind::Flatpak) {
        // An installation exports its apps' own entries, each named after its app's id.
        if (!owner.installation.isEmpty() && folder == FlatpakInstallation::exportedApplications(owner.installation))
            return id == owner.identifier || id.startsWith(owner.identifier + u'.');
        // Elsewhere (the user's copy of the exported entry) it must run the app through flatpak.
        return entry.flatpakApps.contains(owner.identifier);
    }
    // A launcher of a bundle or an AppImage runs the program inside it, or the AppImage through a link to it.
    for (const QString &program : std::as_const(entry.programs)) {
        if (isAtOrBelow(program, owner.path))
            return true;
    }
    // Only an AppImage may be reached through a link, so only AppImages go on to compare file
    // identities.
    if (owner.kind != RealInstalledApp::Kind::AppImage || entry.programs.isEmpty())
        return false;
    // Each program's target status is read once per entry, while owner's own status is read on
    // every call.
    if (!std::exchange(entry.targetRead, true)) {
        for (const QString &program : std::as_const(entry.programs))
            entry.targets.append(FileStatus::ofTarget(program));
    }
    const FileStatus self = FileStatus::ofTarget(owner.path);
    return std::any_of(entry.targets.cbegin(), entry.targets.cend(),
                       [&self](const FileStatus &target) { return isSameFile(target, self); });
}

// The entry is marked read before reading, so an unreadable file is not tried again and keeps
// empty programs. The program search path is built at the first readable entry.
InstalledIdentifiers::Launch &InstalledIdentifiers::launch(const QString &entryPath) const
{
    Launch &launch = m_launches[entryPath];
    if (!launch.read) {
        launch.read = true;
        // An entry that cannot be read launches nothing anyone can name: it is not the owner's.
        if (const std::optional<DesktopEntry> entry = DesktopEntry::read(entryPath)) {
            if (!m_search)
                m_search.emplace(m_locations.programFolders);
            const ShellCommand command = entry->command();
            launch.programs = command.programs(*m_search, m_locations.home);
            launch.flatpakApps = command.flatpakApps();
        }
    }
    return launch;
}
