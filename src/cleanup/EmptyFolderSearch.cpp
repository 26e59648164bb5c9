#include "EmptyFolderSearch.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

#include <QByteArrayList>

namespace {

struct Entry {
    QByteArray name;
    RawDirectory::Type type;
};

// The entries of an open folder, with what the listing says of their kind (Unknown resolved without
// following links).
QList<Entry> entriesOf(RawDirectory &folder)
{
    QList<Entry> entries;
    RawDirectory::Type type = RawDirectory::Type::Unknown;
    qsizetype length = 0;
    while (const char *name = folder.nextEntry(&type, &length)) {
        if (type == RawDirectory::Type::Unknown)
            type = folder.entryStatus(name, false).type;
        entries.append({QByteArray(name, length), type});
    }
    return entries;
}

bool holdsOnlyIgnoredNames(const QList<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (!EmptyFolderSearch::isIgnoredFileName(entry.name))
            return false;
    }
    return true;
}

} // namespace

bool EmptyFolderSearch::isSkippedFolderName(const QByteArray &name)
{
    static const QByteArrayList skipped{".git", ".svn", "node_modules", ".build", "__pycache__", "DerivedData"};
    return name.startsWith('.') || skipped.contains(name);
}

bool EmptyFolderSearch::isIgnoredFileName(const QByteArray &name)
{
    return name == ".DS_Store" || name == ".localized" || name == "Icon\r" || name == "Icon\r\r";
}

QStringList EmptyFolderSearch::findEmptyFolders(const QStringList &roots, int maxDepth)
{
    QStringList results;
    for (const QString &root : roots) {
        QByteArray path = FileName::encode(root);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        // A root may itself be a link (a Documents folder kept on another disk); nothing below it is followed.
        RawDirectory folder(path);
        if (folder.isOpen())
            collectEmptyFolders(folder, path, 0, maxDepth, results);
    }
    results.removeDuplicates();
    return results;
}

void EmptyFolderSearch::collectEmptyFolders(RawDirectory &folder, const QByteArray &path, int depth,
                                            int maxDepth, QStringList &results)
{
    if (depth > maxDepth)
        return;
    const QList<Entry> entries = entriesOf(folder);
    if (depth >= 1 && holdsOnlyIgnoredNames(entries)) {
        results.append(FileName::decode(path));
        return;
    }
    if (depth >= maxDepth)
        return;
    for (const Entry &entry : entries) {
        if (entry.type != RawDirectory::Type::Directory || isSkippedFolderName(entry.name))
            continue;
        RawDirectory child(folder, entry.name.constData());
        if (child.isOpen())
            collectEmptyFolders(child, path + '/' + entry.name, depth + 1, maxDepth, results);
    }
}

bool EmptyFolderSearch::isEmptyFolder(const QString &path)
{
    if (!FileStatus::of(path).isDirectory())
        return false;
    RawDirectory folder(FileName::encode(path));
    return folder.isOpen() && holdsOnlyIgnoredNames(entriesOf(folder));
}
