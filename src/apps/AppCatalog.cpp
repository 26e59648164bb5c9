/*
 * Gathers every installed app into an AppCatalog. `read` lists desktop entries from the
 * applications, autostart and desktop folders, and AppStream components of applications from the
 * metainfo folders. It then hands the AppImage and download folders, and every existing program an
 * entry runs, to AppImageFinder and reads each AppImage it returns. Parsed files go through one
 * static FileCache per kind, shared by every thread and keyed by path and a Stamp, so an unchanged
 * file is parsed once. Places that could not be looked at are gathered during the scan and merged
 * into unreadablePlaces at the end by `tell`, which keeps only the outermost of nested places.
 */
#include "apps/AppCatalog.h"

#include "apps/AppImageFinder.h"
#include "apps/AppNameIndex.h"
#include "foundation/FileEntryTree.h"
#include "platform/AppImageContents.h"
#include "platform/AppImageName.h"
#include "platform/AppMetainfo.h"
#include "platform/DesktopEntry.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"
#include "platform/FlatpakInstallation.h"
#include "platform/PathReach.h"
#include "platform/ProgramSearchPath.h"
#include "platform/ShellCommand.h"
#include "platform/SystemError.h"
#include "platform/UniqueStringList.h"

#include <QHash>
#include <QMutex>

#include <cerrno>
#include <optional>
#include <set>

namespace {

// Counted in code points (toUcs4), so a name outside the basic plane is not counted twice: "vi"
// and "sh" fall below it, "gimp" does not.
constexpr qsizetype MinimumNameLength = 3;

// A change in any field, including a file replaced by another with a new inode but the same size
// and time, makes the cached value stale.
struct Stamp
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    QDateTime modified;

    bool operator==(const Stamp &other) const = default;
};

// What was read from each file, kept until the file changes: a scan, the inventory and every removal read
// every installed app, and hundreds of unchanged files need not be parsed each time.
template<typename Value> class FileCache
{
public:
    // The status follows links. A path that is missing or not a regular file is read every time
    // and never cached, since it has no stamp to check against.
    template<typename Read> Value get(const QString &path, Read read)
    {
        const FileStatus status = FileStatus::ofTarget(path);
        if (!status.exists || status.kind != FileStatus::Kind::Regular)
            return read();
        const Stamp stamp{status.device, status.inode, status.size, status.modified};
        {
            // The lock is released before read() runs, so a slow parse blocks no other thread; two
            // threads missing the same path both read it, and the later insert wins.
            const QMutexLocker lock(&m_mutex);
            const auto found = m_values.constFind(path);
            if (found != m_values.cend() && found->first == stamp)
                return found->second;
        }
        Value value = read();
        const QMutexLocker lock(&m_mutex);
        // insert replaces the earlier pair for the path, so each path holds one value at most and
        // a stale one is overwritten, never kept beside it.
        m_values.insert(path, {stamp, value});
        return value;
    }

private:
    QMutex m_mutex;
    QHash<QString, std::pair<Stamp, Value>> m_values;
};

// Only what read() needs from one desktop entry, kept in the cache in place of the whole parsed
// entry.
struct EntryFacts
{
    QString name;
    QStringList names;
    ShellCommand command;
    bool isApplication = false; // Type=Application: a link or a folder of the desktop starts no app
};

std::optional<EntryFacts> entryFacts(const QString &path)
{
    // A failed read is cached too, as nullopt, so an unparseable file is not parsed again until
    // its stamp changes.
    static FileCache<std::optional<EntryFacts>> cache;
    return cache.get(path, [&path]() -> std::optional<EntryFacts> {
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
        if (!entry)
            return std::nullopt;
        return EntryFacts{entry->name(), AppCatalog::namesOf(*entry), entry->command(),
                          entry->value(QStringLiteral("Type")) == QLatin1String("Application")};
    });
}

std::optional<AppMetainfo::Component> componentOf(const QString &path)
{
    static FileCache<std::optional<AppMetainfo::Component>> cache;
    return cache.get(path, [&path] { return AppMetainfo::readComponent(path); });
}

void appendOnce(QStringList &list, const QString &text)
{
    if (!text.isEmpty() && !list.contains(text))
        list.append(text);
}

// Desktop entries inside the image give the first identifier and name; application components add
// their ids and launchables. When the image cannot be read, readable stays false and only the file
// name's parsed name speaks for it, whose forms are added to names in every case.
AppCatalog::AppImage appImageFacts(const QString &path)
{
    AppCatalog::AppImage app;
    app.path = path;
    // A launcher's command may name thousands.
    UniqueStringList names;
    const QString fileName = AppImageName::parse(path.mid(path.lastIndexOf(u'/') + 1)).name;
    const std::optional<AppImageContents> contents = AppImageContents::read(path);
    if (contents) {
        app.readable = true;
        for (const AppImageContents::File &file : contents->desktopEntries) {
            const std::optional<DesktopEntry> entry = DesktopEntry::parse(file.data);
            if (!entry)
                continue;
            // Drops the eight characters of ".desktop": "org.foo.App.desktop" gives "org.foo.App".
            const QString id = file.name.chopped(int(qstrlen(".desktop")));
            if (app.identifier.isEmpty())
                app.identifier = id;
            if (app.name.isEmpty())
                app.name = entry->name();
            appendOnce(app.identifiers, id);
            names.add(AppCatalog::namesOf(*entry));
        }
        for (const AppImageContents::File &file : contents->metainfoFiles) {
            const std::optional<AppMetainfo::Component> component = AppMetainfo::component(file.data);
            if (!component || !component->isApplication())
                continue;
            if (app.identifier.isEmpty())
                app.identifier = component->id;
            appendOnce(app.identifiers, component->id);
            for (const QString &launchable : component->launchables)
                appendOnce(app.identifiers, launchable);
        }
    }
    if (app.name.isEmpty())
        app.name = fileName;
    names.add(AppCatalog::nameForms(fileName));
    app.names = names.list();
    return app;
}

} // namespace

AppCatalog::AppImage AppCatalog::readAppImage(const QString &path)
{
    // Cached by the image file's own stamp, so a changed image is read again whole.
    static FileCache<AppImage> cache;
    return cache.get(path, [&path] { return appImageFacts(path); });
}

AppCatalog AppCatalog::read(const AppLocations &locations)
{
    AppCatalog catalog;
    // Resolves bare program words of each Exec against the program folders.
    const ProgramSearchPath search(locations.programFolders);
    // Told all at once, at the end: a launcher may name thousands.
    QList<UnreadablePlace> unreached;
    const auto addPlace = [&unreached](const UnreadablePlace &place) { unreached.append(place); };
    // Only NotMounted and Unreadable become places; any other kind adds nothing. When reach.at
    // differs from path, the reason names that first missing folder on the way.
    const auto addUnreached = [&](const PathReach::Result &reach, const QString &path) {
        if (reach.kind == PathReach::Kind::NotMounted)
            addPlace({path,
                      reach.at == path ? QStringLiteral("on a disk that isn't mounted")
                                       : QStringLiteral("on a disk that isn't mounted: %1 isn't there").arg(reach.at),
                      true});
        else if (reach.kind == PathReach::Kind::Unreadable)
            addPlace(
                {path, QStringLiteral("can't be read: %1").arg(SystemError::text(reach.error)), false, reach.error});
    };
    // A folder of entries that is not there is none; one on a disk that is not mounted, or closed, is unknown.
    const auto checkFolder = [&](const QString &folder) {
        addUnreached(PathReach::of(folder, locations.mountFolders, true), folder);
    };

    QStringList programs;
    QHash<QString, QString> programEntries; // program → the first entry that runs it
    // Paths an Exec names outright; only such a path, when missing, is later reported as on a disk
    // that isn't mounted.
    QSet<QString> writtenPaths;
    // What the distribution installed: the data and config dirs' folders, but a Flatpak's exports or a profile in
    // the home.
    QStringList systemFolders;
    for (const QString &dir : locations.dataDirs)
        systemFolders.append(dir + QLatin1String("/applications"));
    for (const QString &dir : locations.configDirs)
        systemFolders.append(dir + QLatin1String("/autostart"));
    // Folders a Flatpak installation exports and folders under the home are removed, so their
    // entries are not counted as system ones.
    for (const QString &installation : locations.flatpakInstallations())
        systemFolders.removeAll(FlatpakInstallation::exportedApplications(installation));
    systemFolders.removeIf([&locations](const QString &folder) {
        return !locations.home.isEmpty() && FileEntryTree::isInside(folder, locations.home);
    });
    // onlyApplications: the desktop folder's files are the user's; only launchers of applications there count.
    const auto readEntries = [&](const QString &folder, bool subFolders, bool onlyApplications) {
        checkFolder(folder);
        // Compared as exact strings, so a folder counts as system only when spelt as it was built
        // above.
        const bool system = systemFolders.contains(folder);
        for (const DesktopEntry::Listed &listed : DesktopEntry::listIn(folder, subFolders)) {
            Entry entry;
            entry.folder = folder;
            entry.id = listed.id;
            entry.path = listed.path;
            entry.system = system;
            const std::optional<EntryFacts> facts = entryFacts(listed.path);
            // On the desktop folder an unreadable or non-Application file is dropped whole;
            // elsewhere it is kept with only its id.
            if (onlyApplications && (!facts || !facts->isApplication))
                continue;
            // An entry that cannot be read still says by its id that something is installed.
            if (facts) {
                entry.name = facts->name;
                entry.names = facts->names;
                entry.programs = facts->command.programs(search, locations.home);
                entry.flatpakApps = facts->command.flatpakApps();
                // What it names as a path must be there to be run; a bare word in its folder may be no file at all.
                for (const QString &path : facts->command.paths(locations.home, false))
                    writtenPaths.insert(path);
                // Wherever an entry's programs are, an AppImage there is installed.
                for (const QString &program : std::as_const(entry.programs)) {
                    // The first entry in folder order to run a program is remembered for the
                    // message, and programs keeps that order without repeats.
                    if (!programEntries.contains(program)) {
                        programEntries.insert(program, listed.path);
                        programs.append(program);
                    }
                }
            }
            catalog.entries.append(entry);
        }
    };
    // Applications folders are read before autostart ones, so their entries are the ones
    // remembered in programEntries.
    for (const QString &folder : locations.applicationsFolders() + locations.autostartFolders())
        readEntries(folder, true, false);
    // The launchers a desktop shows on its background are its files, never its sub-folders.
    if (!locations.desktopFolder.isEmpty())
        readEntries(locations.desktopFolder, false, true);

    for (const QString &folder : locations.metainfoFolders()) {
        checkFolder(folder);
        const bool system = locations.systemMetainfoFolders.contains(folder);
        // Not recursive. A listing that fails is only skipped here: checkFolder has already
        // reported it when unmounted or unreadable.
        const std::optional<QList<DirectoryEntry>> listing = DirectoryReader::read(folder, false);
        if (!listing)
            continue;
        for (const DirectoryEntry &file : *listing) {
            if (!file.name.endsWith(QLatin1String(".xml")))
                continue;
            const QString path = folder + u'/' + file.name;
            if (const std::optional<AppMetainfo::Component> component = componentOf(path);
                component && component->isApplication())
                catalog.components.append({path, component->id, component->launchables, system});
        }
    }

    AppImageFinder finder;
    finder.setMountFolders(locations.mountFolders);
    for (const QString &folder : locations.appImageFolders)
        finder.addFolder(folder, 1, true);
    for (const QString &folder : locations.downloadFolders)
        finder.addFolder(folder, 0, false);
    for (const QString &program : std::as_const(programs)) {
        // An existing program goes to the finder, which decides whether it is an AppImage; a
        // missing one is never looked for as one.
        const FileStatus target = FileStatus::ofTarget(program);
        if (target.exists) {
            finder.addProgram(program);
            continue;
        }
        // A launcher left by a deleted app runs nothing; one whose program is on a disk that is not mounted runs
        // an app nobody can look at now.
        if (!writtenPaths.contains(program))
            continue;
        // Only a written path on a disk that isn't mounted is reported; a missing program on a
        // mounted disk is taken as deleted and says nothing.
        if (const PathReach::Result reach = PathReach::of(program, locations.mountFolders, false);
            reach.kind == PathReach::Kind::NotMounted)
            addPlace({program,
                      QStringLiteral("run by %1, on a disk that isn't mounted").arg(programEntries.value(program)),
                      true});
    }
    // The finder's places are added to the same list, so the single tell call below sees every
    // place at once.
    for (const AppImageFinder::Unreached &unreached : finder.unreached())
        addUnreached(unreached.reach, unreached.path);
    for (const QString &path : finder.paths())
        catalog.appImages.append(readAppImage(path));
    tell(catalog.unreadablePlaces, unreached);
    return catalog;
}

QStringList AppCatalog::namesOf(const DesktopEntry &entry)
{
    // Order: the name's forms, then StartupWMClass, then the command's names; UniqueStringList
    // keeps the first of any repeat.
    UniqueStringList names(nameForms(entry.name()));
    names.add(entry.value(QStringLiteral("StartupWMClass")).trimmed());
    for (const QString &name : entry.command().names()) {
        // An image's launcher that starts its own AppRun names no app.
        if (name != QLatin1String("AppRun"))
            names.add(name);
    }
    return names.list();
}

QStringList AppCatalog::nameForms(const QString &name)
{
    QStringList forms;
    // appendOnce skips an empty text, so a blank name gives no forms.
    appendOnce(forms, name.trimmed());
    // Words as the resemblance reads them, so an exact look-up and a likeness join the same words.
    const QStringList words = AppNameIndex::words(name);
    // A single word joined would repeat the name, so only several words are joined: "Tiny RDM"
    // gives "Tiny RDM" and the joined words.
    if (words.size() > 1)
        appendOnce(forms, words.join(QString()));
    return forms;
}

AppCatalog::UnreadablePlace AppCatalog::UnreadablePlace::flatpakInstallation(const QString &root, int error)
{
    // ENOMEDIUM sets notMounted, so cause() speaks of the disk instead of the error.
    return {root, QStringLiteral("a Flatpak installation that can't be read: %1").arg(SystemError::text(error)),
            error == ENOMEDIUM, error};
}

QString AppCatalog::UnreadablePlace::cause() const
{
    if (notMounted)
        return QStringLiteral("its disk isn't mounted");
    // The errno text is preferred over reason; its first letter is lowered to read as a clause:
    // "Permission denied" gives "permission denied".
    QString cause = error != 0 ? SystemError::text(error) : reason;
    if (!cause.isEmpty())
        cause[0] = cause.at(0).toLower();
    return cause;
}

void AppCatalog::tell(QList<UnreadablePlace> &told, const UnreadablePlace &place)
{
    tell(told, QList<UnreadablePlace>{place});
}

// With "/media/usb/apps" told, telling "/media/usb" finds nothing above it, then finds
// "/media/usb/apps" below, removes it and appends "/media/usb"; telling "/media/usb/apps/x"
// afterwards finds "/media/usb" above and adds nothing.
void AppCatalog::tell(QList<UnreadablePlace> &told, const QList<UnreadablePlace> &places)
{
    // Each place is looked up by its folders, and what lies below it among the places sorted by path: linear in the
    // places however many a launcher names.
    std::set<QString> toldPaths;
    for (const UnreadablePlace &each : std::as_const(told))
        toldPaths.insert(each.path);
    for (const UnreadablePlace &place : places) {
        bool inTold = false;
        // Walks up "/a/b", "/a", "/" and stops after "/" or after a path with no slash.
        for (QString above = place.path; !inTold;) {
            inTold = toldPaths.count(above) > 0;
            const qsizetype slash = above.lastIndexOf(u'/');
            if (slash < 0 || above == QLatin1String("/"))
                break;
            above = slash == 0 ? QStringLiteral("/") : above.left(slash);
        }
        if (inTold)
            continue;
        // The trailing slash keeps "/a/bc" from being taken as inside "/a/b".
        const QString prefix = place.path.endsWith(u'/') ? place.path : place.path + u'/';
        bool holdsTold = false;
        // In the sorted set every path starting with prefix follows lower_bound without a gap, so
        // the loop stops at the first path that doesn't match.
        for (auto below = toldPaths.lower_bound(prefix); below != toldPaths.end() && below->startsWith(prefix);) {
            below = toldPaths.erase(below);
            holdsTold = true;
        }
        // The list is only scanned when the set held something below the place.
        if (holdsTold)
            told.removeIf(
                [&place](const UnreadablePlace &each) { return FileEntryTree::isInside(each.path, place.path); });
        // Added to the set as well, so later places in the same list are checked against this one.
        toldPaths.insert(place.path);
        told.append(place);
    }
}

QString AppCatalog::describe(const QList<UnreadablePlace> &places)
{
    QStringList parts;
    for (const UnreadablePlace &place : places)
        parts.append(QStringLiteral("%1 (%2)").arg(place.path, place.reason));
    return parts.join(QStringLiteral("; "));
}

QString AppCatalog::comparableName(const QString &name)
{
    const QString lowered = name.trimmed().toLower();
    // " GIMP " gives "gimp"; "vi" gives an empty string, which callers take as too short.
    return lowered.toUcs4().size() < MinimumNameLength ? QString() : lowered;
}

QSet<QString> AppCatalog::lowerNames() const
{
    QSet<QString> lowered;
    // Two names differing only in case become one.
    for (const QString &name : names())
        lowered.insert(name.toLower());
    return lowered;
}

QSet<QString> AppCatalog::names() const
{
    QSet<QString> names;
    // The length test uses the lowered form, but the name is kept trimmed with its case as
    // written.
    const auto add = [&names](const QString &name) {
        if (!comparableName(name).isEmpty())
            names.insert(name.trimmed());
    };
    for (const Entry &entry : entries) {
        for (const QString &name : entry.names)
            add(name);
    }
    for (const AppImage &app : appImages) {
        for (const QString &name : app.names)
            add(name);
    }
    return names;
}

QSet<QString> AppCatalog::identifiers() const
{
    QSet<QString> ids;
    for (const Entry &entry : entries) {
        // Every entry's id counts, including one whose file could not be read, with the Flatpak
        // apps its command runs.
        ids.insert(entry.id);
        for (const QString &app : entry.flatpakApps)
            ids.insert(app);
    }
    for (const Component &component : components) {
        ids.insert(component.id);
        for (const QString &launchable : component.launchables)
            ids.insert(launchable);
    }
    for (const AppImage &app : appImages) {
        for (const QString &id : app.identifiers)
            ids.insert(id);
    }
    return ids;
}

QSet<QString> AppCatalog::systemIdentifiers() const
{
    QSet<QString> ids;
    // Only desktop ids of system entries count here: their Flatpak apps and every AppImage are
    // left out.
    for (const Entry &entry : entries) {
        if (entry.system)
            ids.insert(entry.id);
    }
    for (const Component &component : components) {
        if (!component.system)
            continue;
        ids.insert(component.id);
        for (const QString &launchable : component.launchables)
            ids.insert(launchable);
    }
    return ids;
}
