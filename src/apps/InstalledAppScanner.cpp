#include "apps/InstalledAppScanner.h"

#include "apps/AppBundle.h"
#include "apps/AppCatalog.h"
#include "apps/AppIconFile.h"
#include "apps/GhostRules.h"
#include "apps/InstalledIdentifiers.h"
#include "apps/ItemSizes.h"
#include "apps/SaturatingSum.h"
#include "foundation/AppLog.h"
#include "platform/AppImageName.h"
#include "platform/AppMetainfo.h"
#include "platform/DesktopEntry.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FlatpakInstallation.h"
#include "platform/HicolorIcon.h"
#include "platform/MountBoundary.h"
#include "platform/MountedPlace.h"
#include "platform/ProgramSearchPath.h"
#include "platform/RawDirectory.h"
#include "platform/ShellCommand.h"
#include "platform/SystemError.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

const QString EmDash = QStringLiteral("\u2014");
constexpr qsizetype AppsPerBatch = 64;
const QString Unknown = QString::fromLatin1(InstalledAppScanner::UnknownIdentifier);

// Names the desktop itself keeps in the config and data folders: never offered by an app's name.
const QSet<QString> DesktopOwnNames{
    QStringLiteral("applications"),
    QStringLiteral("autostart"),
    QStringLiteral("backgrounds"),
    QStringLiteral("dbus-1"),
    QStringLiteral("dconf"),
    QStringLiteral("desktop-directories"),
    QStringLiteral("environment.d"),
    QStringLiteral("flatpak"),
    QStringLiteral("fontconfig"),
    QStringLiteral("fonts"),
    QStringLiteral("gnome-shell"),
    QStringLiteral("gtk-2.0"),
    QStringLiteral("gtk-3.0"),
    QStringLiteral("gtk-4.0"),
    QStringLiteral("gvfs-metadata"),
    QStringLiteral("icons"),
    QStringLiteral("keyrings"),
    QStringLiteral("menus"),
    QStringLiteral("mime"),
    QStringLiteral("mimeapps.list"),
    QStringLiteral("nautilus"),
    QStringLiteral("pulse"),
    QStringLiteral("recently-used.xbel"),
    QStringLiteral("sounds"),
    QStringLiteral("systemd"),
    QStringLiteral("themes"),
    QStringLiteral("trash"),
    QStringLiteral("user-dirs.dirs"),
    QStringLiteral("user-dirs.locale"),
    QStringLiteral("xdg-desktop-portal"),
};

// What the inventory knows of one application before anything is measured.
struct Found
{
    RealInstalledApp::Kind kind = RealInstalledApp::Kind::Bundle;
    QString path;
    QString name;
    QString version;
    QString identifier;
    QStringList categories;
    QString iconFile;
    bool systemInstallation = false;
    QString installation;
    QString installationName;
    QString dataFolder; // a Flatpak app's ~/.var/app folder
    std::optional<MountedPlace> placeMount;
    std::optional<AppBundle> bundle;
    QList<InstalledAppScanner::DataRow> rows;
    QList<FileStatus> rowStatuses; // one per row, looked at once right before the rows are measured
    // Every name and id the app goes by (its own and its launchers'), so that only other apps' are compared.
    QStringList ownNames;
    QStringList ownIds;
};

void addRow(QList<InstalledAppScanner::DataRow> &rows, const InstalledAppScanner::DataRow &row)
{
    if (std::none_of(rows.cbegin(), rows.cend(), [&row](const auto &each) { return each.path == row.path; }))
        rows.append(row);
}

void addRows(QList<InstalledAppScanner::DataRow> &rows, const QList<InstalledAppScanner::DataRow> &more)
{
    for (const InstalledAppScanner::DataRow &row : more)
        addRow(rows, row);
}

QList<Found> findFlatpaks(const AppLocations &locations, const InstalledAppScanner::DataSpellings &spellings,
                          InstalledIdentifiers &installed)
{
    QList<Found> found;
    for (const AppLocations::FlatpakPlace &place : locations.flatpakPlaces()) {
        const FlatpakListing listing = locations.listFlatpak(place);
        if (!listing.isReadable())
            AppLog::appManager().info(QStringLiteral("Can't read the Flatpak installation %1 (%2): its apps aren't "
                                                     "listed")
                                          .arg(place.root, SystemError::text(listing.error)));
        installed.addFlatpaks(place.root, listing);
        for (const FlatpakDeployment &deployment : listing.apps) {
            Found app;
            app.kind = RealInstalledApp::Kind::Flatpak;
            app.path = deployment.path;
            app.identifier = deployment.id;
            app.systemInstallation = place.system;
            app.installation = place.root;
            app.installationName = place.name;
            app.dataFolder = locations.flatpakData() + u'/' + deployment.id;
            app.name = deployment.id;
            app.ownIds = {deployment.id};
            if (const std::optional<DesktopEntry> entry =
                    DesktopEntry::read(FlatpakInstallation::desktopFile(deployment))) {
                if (!entry->name().isEmpty())
                    app.name = entry->name();
                app.ownNames.append(AppCatalog::namesOf(*entry));
                app.categories = entry->categories();
                app.iconFile =
                    HicolorIcon::find(FlatpakInstallation::iconsFolder(deployment), entry->icon(), AppIconFile::Side);
            }
            app.version = EmDash;
            for (const QString &metainfo : FlatpakInstallation::metainfoFiles(deployment)) {
                if (const std::optional<QString> version = AppMetainfo::readNewestVersion(metainfo)) {
                    app.version = *version;
                    break;
                }
            }
            app.ownNames.append(app.name);
            app.rows = InstalledAppScanner::identifierRows(locations, app.identifier, spellings);
            found.append(std::move(app));
        }
    }
    return found;
}

// An icon the integration tool installed in the user's own icon folder, by absolute path or by name.
QString userIconFile(const AppLocations &locations, const QString &icon)
{
    const QString icons = locations.dataHome + QLatin1String("/icons");
    if (icon.startsWith(u'/'))
        return FileStatus::ofTarget(icon).exists ? QDir::cleanPath(icon) : QString();
    return HicolorIcon::find(icons, icon, AppIconFile::Side);
}

// The icon file as one of the app's own files, to go to the Trash with it: only a regular file below the
// user's icon folder, reached through real folders, named after the entry's icon with an image extension.
// A launcher may name a theme folder or a link into files shared with other apps; those are never offered.
bool isOwnIconFile(const AppLocations &locations, const QString &icon, const QString &path)
{
    static const QStringList ImageSuffixes{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"),
                                           QStringLiteral("xpm")};
    const QString icons = locations.dataHome + QLatin1String("/icons/");
    if (path.isEmpty() || !path.startsWith(icons))
        return false;
    const QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 1 || !ImageSuffixes.contains(fileName.mid(dot + 1).toLower()))
        return false;
    // By name the file is NAME.EXT; by absolute path it is the very file the entry names.
    const QString iconName = icon.startsWith(u'/') ? QDir::cleanPath(icon) : icon;
    if (iconName.startsWith(u'/') ? iconName != path : fileName.left(dot) != iconName)
        return false;
    const QStringList below = path.mid(icons.size()).split(u'/');
    QString walked = icons;
    for (qsizetype i = 0; i < below.size(); ++i) {
        if (!GhostRules::isPathComponent(below.at(i)))
            return false;
        walked += below.at(i);
        const FileStatus status = FileStatus::of(walked);
        const bool last = i == below.size() - 1;
        if (last ? status.kind != FileStatus::Kind::Regular || !status.exists : !status.isDirectory())
            return false;
        walked += u'/';
    }
    return true;
}

QList<Found> findAppImageApps(const AppLocations &locations, const AppCatalog &catalog,
                              const InstalledAppScanner::DataSpellings &spellings, InstalledIdentifiers &installed)
{
    QList<Found> found;
    QList<InstalledAppScanner::Launcher> launchers;
    bool launchersRead = false;
    for (const AppCatalog::AppImage &read : catalog.appImages) {
        if (!std::exchange(launchersRead, true))
            launchers = InstalledAppScanner::launchers(locations, catalog);
        const QString &path = read.path;
        Found app;
        app.kind = RealInstalledApp::Kind::AppImage;
        app.path = path;
        const AppImageName::Parts parts = AppImageName::parse(path.mid(path.lastIndexOf(u'/') + 1));
        app.version = parts.version.isEmpty() ? EmDash : parts.version;
        app.identifier = Unknown;
        app.ownNames = read.names;
        app.ownIds = read.identifiers;
        if (!read.identifier.isEmpty()) {
            app.identifier = read.identifier;
            addRows(app.rows, InstalledAppScanner::identifierRows(locations, read.identifier, spellings));
        }
        // Every id its image names is its own: its data may go by any of them.
        for (const QString &id : read.identifiers)
            addRows(app.rows, InstalledAppScanner::identifierRows(locations, id, spellings));
        // Every launcher that starts it is its own, wherever the desktop shows it; the first names it.
        std::optional<DesktopEntry> first;
        for (const InstalledAppScanner::Launcher *launcher : InstalledAppScanner::launchersOf(launchers, path)) {
            const std::optional<DesktopEntry> entry = DesktopEntry::read(launcher->path);
            if (!entry)
                continue;
            app.ownIds.append(launcher->id);
            app.ownNames.append(AppCatalog::namesOf(*entry));
            if (launcher->isUsers)
                addRow(app.rows, {launcher->path, QStringLiteral("Other"), InstalledAppScanner::SizeField::None, true});
            if (first)
                continue;
            first = entry;
            app.categories = entry->categories();
            if (read.identifier.isEmpty())
                app.identifier = launcher->id;
            app.iconFile = userIconFile(locations, entry->icon());
            if (launcher->isUsers)
                addRows(app.rows, InstalledAppScanner::identifierRows(locations, launcher->id, spellings));
            // Only an icon the integration installed for the user; never one of the system's.
            if (isOwnIconFile(locations, entry->icon(), app.iconFile))
                addRow(app.rows, {app.iconFile, QStringLiteral("Other"), InstalledAppScanner::SizeField::None, true});
        }
        // What the image says of itself: the id its data goes by, and its name when no launcher names it.
        app.name = first && !first->name().isEmpty() ? first->name() : read.name;
        installed.addAppImage(app.name, path);
        app.ownNames.append(app.name);
        addRows(app.rows, InstalledAppScanner::nameRows(locations, app.name));
        found.append(std::move(app));
    }
    return found;
}

QList<Found> findBundles(const AppLocations &locations, const InstalledAppScanner::DataSpellings &spellings,
                         InstalledIdentifiers &installed)
{
    QList<Found> found;
    for (const QString &root : locations.bundleRoots) {
        for (const QString &path : InstalledAppScanner::findAppBundles(root, 0)) {
            std::optional<AppBundle> bundle = AppBundle::open(path);
            if (!bundle)
                continue;
            Found app;
            app.path = path;
            app.name = bundle->displayName();
            app.version = bundle->value(QStringLiteral("CFBundleShortVersionString")).value_or(EmDash);
            app.identifier = bundle->identifier().value_or(Unknown);
            QString fileName = path.mid(path.lastIndexOf(u'/') + 1);
            fileName.chop(4); // ".app"
            app.ownNames = {app.name, fileName};
            app.ownIds = {app.identifier};
            installed.addBundle(app.identifier, path, app.ownNames);
            app.rows = InstalledAppScanner::identifierRows(locations, app.identifier, spellings);
            app.bundle = std::move(bundle);
            found.append(std::move(app));
        }
    }
    return found;
}

// Larger first; apps of equal size keep the order they were found in.
QList<RealInstalledApp> sortedBySize(QList<RealInstalledApp> apps)
{
    std::stable_sort(apps.begin(), apps.end(),
                     [](const RealInstalledApp &a, const RealInstalledApp &b) { return a.size > b.size; });
    return apps;
}

bool isMeasured(const Found &found, const ItemSizes &sizes)
{
    if (!sizes.isKnown(found.path))
        return false;
    for (qsizetype r = 0; r < found.rows.size(); ++r) {
        if (found.rowStatuses.at(r).exists && !sizes.isKnown(found.rows.at(r).path))
            return false;
    }
    return true;
}

RealInstalledApp readApp(const Found &found, ItemSizes &sizes)
{
    RealInstalledApp app;
    app.id = QUuid::createUuid();
    app.kind = found.kind;
    app.path = found.path;
    app.name = found.name;
    app.version = found.version;
    app.bundleID = found.identifier;
    app.categories = found.categories;
    app.ownNames = found.ownNames;
    app.ownIds = found.ownIds;
    app.systemInstallation = found.systemInstallation;
    app.installation = found.installation;
    app.installationName = found.installationName;
    app.placeMount = found.placeMount;
    app.size = sizes.size(found.path);
    app.icon = found.bundle ? found.bundle->loadIcon()
                            : (found.iconFile.isEmpty() ? QImage() : AppIconFile::load(found.iconFile));

    using SizeField = InstalledAppScanner::SizeField;
    for (qsizetype r = 0; r < found.rows.size(); ++r) {
        const InstalledAppScanner::DataRow &row = found.rows.at(r);
        const FileStatus &status = found.rowStatuses.at(r);
        if (!status.exists)
            continue;
        const qint64 size = sizes.librarySize(row.path, status.isDirectory());
        // The app's own, whoever else may use it: its figures count it.
        if (row.selected && !row.looksInstalled) {
            switch (row.field) {
            case SizeField::Cache:
                app.cacheSize = saturatingAdd(app.cacheSize, size);
                break;
            case SizeField::Preferences:
                app.preferencesSize = saturatingAdd(app.preferencesSize, size);
                break;
            case SizeField::Support:
                app.supportSize = saturatingAdd(app.supportSize, size);
                break;
            case SizeField::Container:
                app.containerSize = saturatingAdd(app.containerSize, size);
                break;
            case SizeField::None:
                break;
            }
        }
        if (size >= 1) {
            AssociatedFile file = AssociatedFile::make(row.path, row.category, size,
                                                       ItemIdentity::from(status, ItemIdentity::Match::Unchanged));
            file.selected = row.selected && !row.looksInstalled && !row.ownerUnknown;
            file.looksInstalled = row.looksInstalled;
            file.ownerUnknown = row.ownerUnknown;
            app.associatedFiles.append(file);
        }
    }

    const FileStatus status = FileStatus::of(found.path);
    app.identity = ItemIdentity::from(status, ItemIdentity::Match::Unchanged);
    // A Flatpak app's deployment changes only with updates; its data folder changes when it runs.
    if (found.kind == RealInstalledApp::Kind::Flatpak)
        app.lastUsed = InstalledAppScanner::newestChange(found.dataFolder);
    else if (status.exists && status.modified.isValid())
        app.lastUsed = status.modified;
    return app;
}

} // namespace

QList<QString> InstalledAppScanner::findAppBundles(const QString &folder, int depth)
{
    QList<QString> bundles;
    // Dot names too: a bundle named ".Hidden.app" in a root is still a bundle.
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, true);
    if (!entries)
        return bundles;
    for (const DirectoryEntry &entry : *entries) {
        const QString path = folder + u'/' + entry.name;
        if (entry.name.endsWith(QLatin1String(".app"))) {
            bundles.append(path);
            continue;
        }
        if (depth > 0 || entry.name.startsWith(u'.'))
            continue;
        const bool isFolder = entry.status.isDirectory()
            || (entry.status.kind == FileStatus::Kind::SymbolicLink && FileStatus::ofTarget(path).isDirectory());
        if (isFolder)
            bundles.append(findAppBundles(path, depth + 1));
    }
    return bundles;
}

QList<InstalledAppScanner::Launcher> InstalledAppScanner::launchers(const AppLocations &locations,
                                                                    const AppCatalog &catalog)
{
    const QString userApplications = locations.userApplications();
    const QString userAutostart = locations.configHome + QLatin1String("/autostart");
    const auto rank = [&](const QString &folder) {
        return folder == userApplications ? 0 : folder == locations.desktopFolder ? 1 : folder == userAutostart ? 2 : 3;
    };
    QList<std::pair<int, Launcher>> ranked;
    for (const AppCatalog::Entry &entry : catalog.entries) {
        // Only entries directly in their folder: an id from a sub-folder has no file of that name.
        if (entry.path != entry.folder + u'/' + entry.id + QLatin1String(".desktop"))
            continue;
        const int place = rank(entry.folder);
        Launcher launcher{entry.id, entry.path, place <= 1, {}, {}};
        for (const QString &program : entry.programs) {
            // Only files that are there can be an app's: the rest of the words name nothing on this disk.
            const FileStatus target = FileStatus::ofTarget(program);
            if (!target.exists || target.kind != FileStatus::Kind::Regular)
                continue;
            launcher.programs.append(program);
            launcher.targets.append(target);
        }
        if (!launcher.programs.isEmpty())
            ranked.append({place, std::move(launcher)});
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<Launcher> launchers;
    launchers.reserve(ranked.size());
    for (auto &each : ranked)
        launchers.append(std::move(each.second));
    return launchers;
}

QList<const InstalledAppScanner::Launcher *> InstalledAppScanner::launchersOf(const QList<Launcher> &launchers,
                                                                              const QString &path)
{
    QList<const Launcher *> found;
    const QString clean = QDir::cleanPath(path);
    // A launcher of a link to the file, or the file of a link: the same file by device and inode.
    const FileStatus target = FileStatus::ofTarget(clean);
    const auto isTarget = [&target](const FileStatus &each) {
        return target.exists && each.device == target.device && each.inode == target.inode;
    };
    for (const Launcher &launcher : launchers) {
        if (launcher.programs.contains(clean)
            || std::any_of(launcher.targets.cbegin(), launcher.targets.cend(), isTarget))
            found.append(&launcher);
    }
    return found;
}

InstalledAppScanner::DataSpellings InstalledAppScanner::dataSpellings(const AppLocations &locations)
{
    DataSpellings spellings;
    for (const QString &folder : {locations.flatpakData(), locations.cacheHome, locations.configHome,
                                  locations.dataHome, locations.stateHome}) {
        // Names alone: nothing here needs a look at the entries themselves.
        RawDirectory directory(FileName::encode(folder));
        if (!directory.isOpen())
            continue;
        RawDirectory::Type type;
        qsizetype length = 0;
        while (const char *entry = directory.nextEntry(&type, &length)) {
            const QString name = FileName::decode(entry, length);
            spellings[folder + u'/' + name.toLower()].append(name);
        }
    }
    return spellings;
}

QList<InstalledAppScanner::DataRow> InstalledAppScanner::identifierRows(const AppLocations &locations,
                                                                        const QString &identifier,
                                                                        const DataSpellings &spellings)
{
    QList<DataRow> rows;
    if (!GhostRules::isPathComponent(identifier))
        return rows;
    const QString lowered = identifier.toLower();
    const auto add = [&](const QString &folder, const QString &category, SizeField field) {
        addRow(rows, {folder + u'/' + identifier, category, field, true});
        // The same id in another letter case is the app's own as well.
        for (const QString &spelled : spellings.value(folder + u'/' + lowered))
            addRow(rows, {folder + u'/' + spelled, category, field, true});
    };
    add(locations.flatpakData(), QStringLiteral("Container"), SizeField::Container);
    add(locations.cacheHome, QStringLiteral("Cache"), SizeField::Cache);
    add(locations.configHome, QStringLiteral("Preferences"), SizeField::Preferences);
    add(locations.dataHome, QStringLiteral("Support"), SizeField::Support);
    add(locations.stateHome, QStringLiteral("Other"), SizeField::None);
    addRow(rows,
           {locations.userApplications() + u'/' + identifier + QLatin1String(".desktop"), QStringLiteral("Other"),
            SizeField::None, true});
    return rows;
}

QList<InstalledAppScanner::DataRow> InstalledAppScanner::nameRows(const AppLocations &locations, const QString &name)
{
    QList<DataRow> rows;
    // Short names say too little to be anybody's in particular.
    if (!GhostRules::isPathComponent(name) || name.startsWith(u'.') || name.size() <= 4
        || DesktopOwnNames.contains(name.toLower()))
        return rows;
    addRow(rows, {locations.configHome + u'/' + name, QStringLiteral("Preferences"), SizeField::Preferences, false});
    addRow(rows, {locations.dataHome + u'/' + name, QStringLiteral("Support"), SizeField::Support, false});
    return rows;
}

std::optional<QDateTime> InstalledAppScanner::newestChange(const QString &folder)
{
    if (folder.isEmpty())
        return std::nullopt;
    const FileStatus status = FileStatus::of(folder);
    if (!status.isDirectory() || !status.modified.isValid())
        return std::nullopt;
    QDateTime newest = status.modified;
    if (const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, true)) {
        for (const DirectoryEntry &entry : *entries) {
            if (entry.status.modified.isValid() && entry.status.modified > newest)
                newest = entry.status.modified;
        }
    }
    return newest;
}

InstalledAppScanner::Inventory InstalledAppScanner::scan(const AppLocations &locations, quint64 job,
                                                         const std::atomic<bool> &stop)
{
    InstalledIdentifiers installed(locations);
    const AppCatalog catalog = AppCatalog::read(locations);
    const DataSpellings spellings = dataSpellings(locations);
    QList<Found> found = findFlatpaks(locations, spellings, installed);
    found.append(findAppImageApps(locations, catalog, spellings, installed));
    found.append(findBundles(locations, spellings, installed));
    installed.addCatalog(catalog);
    // Each app's place is tied to the mount it was read on: an uninstall acts only while that mount still shows it.
    const MountBoundary table;
    QHash<QString, std::optional<MountedPlace>> installations;
    for (Found &app : found) {
        const bool flatpak = app.kind == RealInstalledApp::Kind::Flatpak;
        if (flatpak && installations.contains(app.installation)) {
            app.placeMount = installations.value(app.installation);
            continue;
        }
        app.placeMount = MountedPlace::of(flatpak ? app.installation : app.path, table);
        if (app.placeMount)
            MountedPlace::remember(*app.placeMount);
        if (flatpak)
            installations.insert(app.installation, app.placeMount);
    }
    const auto ownerOf = [](const Found &app) {
        InstalledIdentifiers::Owner owner;
        owner.kind = app.kind;
        owner.path = app.path;
        owner.identifier = app.identifier;
        owner.installation = app.installation;
        owner.names = app.ownNames;
        owner.identifiers = app.ownIds;
        return owner;
    };
    // Data another installed app uses too is not this app's to offer: removing one copy must leave it to the
    // other. An installation that cannot be read takes nothing: what its apps may use stays, unticked.
    for (Found &app : found) {
        const InstalledIdentifiers::Owner owner = ownerOf(app);
        for (const QString &entry : installed.ownAutostartEntries(owner))
            addRow(app.rows, {entry, QStringLiteral("Other"), SizeField::None, true});
        app.rows.removeIf([&](const DataRow &row) { return installed.isOtherAppsItem(row.path, owner); });
    }
    // A place that could not be read may hold an app whose data any of these is: the user ticks it, never the scan.
    const bool unknown = !installed.unreadablePlaces().isEmpty();
    const QStringList dataFolders{locations.flatpakData(), locations.cacheHome, locations.configHome,
                                  locations.dataHome, locations.stateHome};
    const auto isData = [&dataFolders](const DataRow &row) {
        return dataFolders.contains(row.path.left(row.path.lastIndexOf(u'/')));
    };
    if (unknown)
        AppLog::appManager().info(
            QStringLiteral("No app's data comes ticked: %1").arg(AppCatalog::describe(installed.unreadablePlaces())));

    // Measured a batch of apps at a time: one walk per batch, and a stop still leaves the apps of the batches
    // done before it to publish.
    ItemSizes sizes(job, stop);
    QList<RealInstalledApp> apps;
    for (qsizetype from = 0; from < found.size(); from += AppsPerBatch) {
        const qsizetype to = std::min(found.size(), from + AppsPerBatch);
        QStringList measured;
        for (qsizetype i = from; i < to; ++i) {
            Found &app = found[i];
            measured.append(app.path);
            app.rowStatuses.clear();
            const InstalledIdentifiers::Owner owner = ownerOf(app);
            for (DataRow &row : app.rows) {
                app.rowStatuses.append(FileStatus::of(row.path));
                if (!app.rowStatuses.constLast().exists)
                    continue;
                measured.append(row.path);
                // What resembles another installed app may be its data: the user ticks it, never the scan. The same
                // holds for what an app of a place that cannot be read may use, which still counts as the app's own.
                row.looksInstalled = installed.resemblesOtherApp(row.path, owner);
                row.ownerUnknown =
                    (unknown && isData(row)) || installed.unreadableHolderOf(row.path, owner).has_value();
            }
        }
        if (!stop.load())
            sizes.prefetch(measured);
        for (qsizetype i = from; i < to; ++i) {
            const Found &app = found.at(i);
            // After a stop, only the apps measured in full before it count; the next one ends the list.
            if (stop.load() && !isMeasured(app, sizes))
                return {sortedBySize(apps), installed.unreadablePlaces()};
            RealInstalledApp record = readApp(app, sizes);
            // A stop during its probes left zeros in its sizes: those are no result.
            if (stop.load() && !isMeasured(app, sizes))
                return {sortedBySize(apps), installed.unreadablePlaces()};
            apps.append(std::move(record));
        }
    }
    return {sortedBySize(apps), installed.unreadablePlaces()};
}
