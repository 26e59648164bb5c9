/*
 * Maps bundle identifiers to the ".app" folders that declare them. build walks each root
 * recursively. walk records each ".app" folder whose Info.plist names a non-empty
 * CFBundleIdentifier, using add, and then descends into every subfolder. isInstalled checks the
 * recorded paths against the file system at query time.
 */
#include "platform/InstalledBundleIndex.h"

#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"
#include "platform/PropertyListReader.h"

InstalledBundleIndex InstalledBundleIndex::build(const QStringList &roots)
{
    InstalledBundleIndex index;
    for (const QString &root : roots)
        index.walk(root);
    return index;
}

bool InstalledBundleIndex::isInstalled(const QString &identifier) const
{
    const auto found = m_paths.constFind(identifier);
    if (found == m_paths.cend())
        return false;
    // A path recorded at build time may since have been removed, so each is checked again now; one
    // existing path is enough.
    for (const QString &path : *found) {
        if (FileStatus::of(path).exists)
            return true;
    }
    return false;
}

void InstalledBundleIndex::add(const QString &identifier, const QString &bundlePath)
{
    // A new identifier gets an empty list here; a repeated path is dropped, so overlapping roots
    // register a bundle once.
    QStringList &paths = m_paths[identifier];
    if (!paths.contains(bundlePath))
        paths.append(bundlePath);
}

void InstalledBundleIndex::walk(const QString &folder)
{
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, true);
    // An unreadable folder is skipped and the rest of the walk continues.
    if (!entries)
        return;
    for (const DirectoryEntry &entry : *entries) {
        if (!entry.status.isDirectory())
            continue;
        const QString path = folder + u'/' + entry.name;
        if (entry.name.endsWith(QLatin1String(".app"))) {
            const std::optional<QHash<QString, QString>> info =
                PropertyListReader::readStrings(path + QLatin1String("/Contents/Info.plist"));
            const QString identifier = info ? info->value(QStringLiteral("CFBundleIdentifier")) : QString();
            if (!identifier.isEmpty())
                add(identifier, path);
        }
        // Recursion enters ".app" folders too, which is how nested bundles are found.
        walk(path);
    }
}
