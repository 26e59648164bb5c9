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

QStringList EmptyFolderSearch::findEmptyFolders(const QStringList &roots, const std::atomic<bool> *stop)
{
    // A folder still to look at, with the identity its parent's listing gave it.
    struct Pending {
        QByteArray path;
        bool isRoot = false;
        quint64 device = 0;
        quint64 inode = 0;
    };
    QStringList results;
    for (const QString &root : roots) {
        QByteArray rootPath = FileName::encode(root);
        while (rootPath.size() > 1 && rootPath.endsWith('/'))
            rootPath.chop(1);
        // Last in, first out: children go in backwards, so the search runs depth first in listing order.
        QList<Pending> pending{{rootPath, true}};
        while (!pending.isEmpty()) {
            if (stop && stop->load(std::memory_order_relaxed))
                break;
            const Pending next = pending.takeLast();
            // A root may itself be a link (a Documents folder kept on another disk); below it, a folder that
            // is no longer the one listed (say, swapped for a link) is not entered.
            RawDirectory folder(next.path);
            if (!folder.isOpen())
                continue;
            if (!next.isRoot) {
                const RawDirectory::Status opened = folder.status();
                if (opened.device != next.device || opened.inode != next.inode)
                    continue;
            }
            const QList<Entry> entries = entriesOf(folder);
            if (!next.isRoot && holdsOnlyIgnoredNames(entries)) {
                results.append(FileName::decode(next.path));
                continue;
            }
            for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
                if (entry->type != RawDirectory::Type::Directory || isSkippedFolderName(entry->name))
                    continue;
                const RawDirectory::Status status = folder.entryStatus(entry->name.constData(), false);
                if (status.type == RawDirectory::Type::Directory)
                    pending.append({next.path + '/' + entry->name, false, status.device, status.inode});
            }
        }
    }
    results.removeDuplicates();
    return results;
}

bool EmptyFolderSearch::isEmptyFolder(const QString &path)
{
    if (!FileStatus::of(path).isDirectory())
        return false;
    RawDirectory folder(FileName::encode(path));
    return folder.isOpen() && holdsOnlyIgnoredNames(entriesOf(folder));
}
