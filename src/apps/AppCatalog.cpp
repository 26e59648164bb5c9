#include "apps/AppCatalog.h"

#include "apps/AppImageFinder.h"
#include "platform/AppImageContents.h"
#include "platform/AppImageName.h"
#include "platform/AppMetainfo.h"
#include "platform/DesktopEntry.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"

#include <QHash>
#include <QMutex>

#include <optional>

namespace {

constexpr qsizetype MinimumNameLength = 3;

struct Stamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    QDateTime modified;

    bool operator==(const Stamp &other) const = default;
};

// What was read from each file, kept until the file changes: a scan, the inventory and every removal read
// every installed app, and hundreds of unchanged files need not be parsed each time.
template<typename Value>
class FileCache
{
public:
    template<typename Read>
    Value get(const QString &path, Read read)
    {
        const FileStatus status = FileStatus::ofTarget(path);
        if (!status.exists || status.kind != FileStatus::Kind::Regular)
            return read();
        const Stamp stamp{status.device, status.inode, status.size, status.modified};
        {
            const QMutexLocker lock(&m_mutex);
            const auto found = m_values.constFind(path);
            if (found != m_values.cend() && found->first == stamp)
                return found->second;
        }
        Value value = read();
        const QMutexLocker lock(&m_mutex);
        m_values.insert(path, {stamp, value});
        return value;
    }

private:
    QMutex m_mutex;
    QHash<QString, std::pair<Stamp, Value>> m_values;
};

struct EntryFacts {
    QString name;
    QString program;
    QString programPath;
};

// A launcher that only starts the image's own AppRun names no app.
QString namedProgram(const DesktopEntry &entry)
{
    const QString program = entry.program();
    return program == QLatin1String("AppRun") ? QString() : program;
}

std::optional<EntryFacts> entryFacts(const QString &path)
{
    static FileCache<std::optional<EntryFacts>> cache;
    return cache.get(path, [&path]() -> std::optional<EntryFacts> {
        const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
        if (!entry)
            return std::nullopt;
        return EntryFacts{entry->name(), namedProgram(*entry), entry->programPath()};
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

AppCatalog::AppImage appImageFacts(const QString &path)
{
    AppCatalog::AppImage app;
    app.path = path;
    const QString fileName = AppImageName::parse(path.mid(path.lastIndexOf(u'/') + 1)).name;
    const std::optional<AppImageContents> contents = AppImageContents::read(path);
    if (contents) {
        app.readable = true;
        for (const AppImageContents::File &file : contents->desktopEntries) {
            const std::optional<DesktopEntry> entry = DesktopEntry::parse(file.data);
            if (!entry)
                continue;
            const QString id = file.name.chopped(int(qstrlen(".desktop")));
            if (app.identifier.isEmpty())
                app.identifier = id;
            if (app.name.isEmpty())
                app.name = entry->name();
            appendOnce(app.identifiers, id);
            appendOnce(app.names, entry->name());
            appendOnce(app.names, namedProgram(*entry));
        }
        for (const AppImageContents::File &file : contents->metainfoFiles) {
            const std::optional<AppMetainfo::Component> component = AppMetainfo::component(file.data);
            if (!component)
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
    appendOnce(app.names, fileName);
    return app;
}

} // namespace

AppCatalog::AppImage AppCatalog::readAppImage(const QString &path)
{
    static FileCache<AppImage> cache;
    return cache.get(path, [&path] { return appImageFacts(path); });
}

AppCatalog AppCatalog::read(const AppLocations &locations)
{
    AppCatalog catalog;
    QStringList programs;
    for (const QString &folder : locations.applicationsFolders() + locations.autostartFolders()) {
        for (const DesktopEntry::Listed &listed : DesktopEntry::listIn(folder)) {
            Entry entry;
            entry.folder = folder;
            entry.id = listed.id;
            // An entry that cannot be read still says by its id that something is installed.
            if (const std::optional<EntryFacts> facts = entryFacts(listed.path)) {
                entry.name = facts->name;
                entry.program = facts->program;
                // Wherever an entry's program is, an AppImage there is installed.
                if (const QString path = DesktopEntry::withHome(facts->programPath, locations.home);
                    path.startsWith(u'/'))
                    programs.append(path);
            }
            catalog.entries.append(entry);
        }
    }
    for (const QString &folder : locations.metainfoFolders()) {
        const std::optional<QList<DirectoryEntry>> listing = DirectoryReader::read(folder, false);
        if (!listing)
            continue;
        for (const DirectoryEntry &file : *listing) {
            if (!file.name.endsWith(QLatin1String(".xml")))
                continue;
            const QString path = folder + u'/' + file.name;
            if (const std::optional<AppMetainfo::Component> component = componentOf(path))
                catalog.components.append({path, component->id, component->launchables});
        }
    }
    AppImageFinder finder;
    for (const QString &folder : locations.appImageFolders)
        finder.addFolder(folder, 1, true);
    for (const QString &folder : locations.downloadFolders)
        finder.addFolder(folder, 0, false);
    for (const QString &program : std::as_const(programs))
        finder.addProgram(program);
    for (const QString &path : finder.paths())
        catalog.appImages.append(readAppImage(path));
    return catalog;
}

QString AppCatalog::comparableName(const QString &name)
{
    const QString lowered = name.trimmed().toLower();
    return lowered.toUcs4().size() < MinimumNameLength ? QString() : lowered;
}

QSet<QString> AppCatalog::lowerNames() const
{
    QSet<QString> names;
    const auto add = [&names](const QString &name) {
        if (const QString comparable = comparableName(name); !comparable.isEmpty())
            names.insert(comparable);
    };
    for (const Entry &entry : entries) {
        add(entry.name);
        add(entry.program);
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
    for (const Entry &entry : entries)
        ids.insert(entry.id);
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
