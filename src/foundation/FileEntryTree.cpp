#include "FileEntryTree.h"

#include <QHash>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

using InodeKey = std::pair<quint64, quint64>;

InodeKey keyOf(const LinkedNames &names)
{
    return {names.device, names.inode};
}

bool byInode(const LinkedNames &a, const LinkedNames &b)
{
    return keyOf(a) < keyOf(b);
}

// How many names of the wanted inodes lie in node and below it.
void countNames(const FileEntry &node, const QHash<InodeKey, qint64> &wanted, QHash<InodeKey, qint32> &names)
{
    for (const LinkedNames &each : node.linked) {
        if (each.names > 0 && wanted.contains(keyOf(each)))
            names[keyOf(each)] += each.names;
    }
    if (node.children) {
        for (const FileEntry &child : *node.children)
            countNames(child, wanted, names);
    }
}

bool holdsName(const FileEntry &node, const InodeKey &key)
{
    for (const LinkedNames &each : node.linked) {
        if (keyOf(each) == key && each.names > 0)
            return true;
    }
    if (node.children) {
        for (const FileEntry &child : *node.children) {
            if (holdsName(child, key))
                return true;
        }
    }
    return false;
}

// The inode's bytes now count at one of its names below folder, as `du` would count them at the next name it meets:
// the nodes on the way down to that name grow by them (folder itself already holds them).
void countAgainBelow(FileEntry &folder, const InodeKey &key, qint64 bytes)
{
    FileEntry *at = &folder;
    for (;;) {
        FileEntry *next = nullptr;
        if (at->children) {
            for (FileEntry &child : *at->children) {
                if (holdsName(child, key)) {
                    next = &child;
                    break;
                }
            }
        }
        if (!next) {
            for (LinkedNames &each : at->linked) {
                if (keyOf(each) == key && each.names > 0) {
                    each.counted = true;
                    break;
                }
            }
            return;
        }
        next->size += bytes;
        at = next;
    }
}

bool isDirectlyInside(const QString &path, const QString &folder)
{
    if (!FileEntryTree::isInside(path, folder))
        return false;
    const qsizetype nameAt = folder.endsWith(u'/') ? folder.size() : folder.size() + 1;
    return path.indexOf(u'/', nameAt) < 0;
}

} // namespace

FileEntryTree::Removal FileEntryTree::removalOf(const FileEntry &item, const FileEntry *folder)
{
    const bool last = folder && folder->itemCount == 1 && !folder->isPartial && isDirectlyInside(item.path, folder->path);
    Removal removal{item.path, item.size, {}, last};
    gatherLinked(item, removal.linked);
    mergeLinked(removal.linked);
    return removal;
}

std::optional<qint64> FileEntryTree::removeItem(FileEntry &root, const QString &path, qint64 size)
{
    return removeItem(root, Removal{path, size, {}, false});
}

std::optional<qint64> FileEntryTree::removeItem(FileEntry &root, const Removal &removal)
{
    if (!isInside(removal.path, root.path))
        return std::nullopt;
    // The folders from root down to the item's, or to the folder not opened that holds it.
    std::vector<FileEntry *> chain{&root};
    std::optional<FileEntry> item;
    while (chain.back()->children) {
        QList<FileEntry> &children = *chain.back()->children;
        qsizetype next = -1;
        for (qsizetype i = 0; i < children.size() && next < 0 && !item; ++i) {
            if (children.at(i).path == removal.path)
                item = children.takeAt(i);
            else if (isInside(removal.path, children.at(i).path))
                next = i;
        }
        if (item)
            break;
        // A listed folder without the item no longer holds it: nothing to take.
        if (next < 0)
            return std::nullopt;
        chain.push_back(&children[next]);
    }

    // What each folder loses, from the deepest up: the item's size, less the hard-linked files that stay counted in
    // the folder at another name. pending: the inodes counted in the item that no folder so far still holds.
    QHash<InodeKey, qint64> pending;
    qint64 lost = 0;
    size_t from = chain.size() - 1;
    bool emptied = false;
    if (item) {
        lost = std::max<qint64>(item->size, 0);
        QList<LinkedNames> names;
        gatherLinked(*item, names);
        for (const LinkedNames &each : std::as_const(names)) {
            if (each.counted)
                pending.insert(keyOf(each), each.bytes);
        }
        FileEntry &parent = *chain.back();
        emptied = parent.itemCount == 1;
        parent.itemCount = std::max<qsizetype>(parent.itemCount - 1, 0);
    } else {
        // The folder not opened tells which of its hard-linked files the item held, from the names of each it holds.
        FileEntry &folder = *chain.back();
        lost = std::max<qint64>(removal.size, 0);
        for (const LinkedNames &gone : removal.linked) {
            const auto here = std::lower_bound(folder.linked.begin(), folder.linked.end(), gone, byInode);
            if (here == folder.linked.end() || keyOf(*here) != keyOf(gone)) {
                if (gone.counted)
                    pending.insert(keyOf(gone), gone.bytes);
                continue;
            }
            if (here->names > gone.names) {
                // Still counted in the folder, or still not.
                here->names -= gone.names;
                if (gone.counted)
                    lost -= gone.bytes;
                continue;
            }
            if (here->counted) {
                if (!gone.counted)
                    lost += gone.bytes;
                pending.insert(keyOf(gone), gone.bytes);
            } else if (gone.counted) {
                lost -= gone.bytes;
            }
            folder.linked.erase(here);
        }
        lost = std::max<qint64>(lost, 0);
        emptied = removal.lastInFolder && isDirectlyInside(removal.path, folder.path);
    }

    qint64 keptOwn = 0; // the own blocks of a folder the removal emptied, now counted in the folder above it
    for (size_t at = from;; --at) {
        FileEntry &folder = *chain[at];
        if (!pending.isEmpty()) {
            QHash<InodeKey, qint32> held;
            countNames(folder, pending, held);
            for (auto it = held.cbegin(); it != held.cend(); ++it) {
                const qint64 bytes = pending.take(it.key());
                countAgainBelow(folder, it.key(), bytes);
                lost -= bytes;
            }
            lost = std::max<qint64>(lost, 0);
        }
        folder.size = std::max<qint64>(folder.size - lost, 0);
        folder.ownSize += keptOwn;
        keptOwn = 0;
        // A folder the removal emptied measures 0; its own blocks stay counted above it, as `du` counts them.
        if (at == chain.size() - 1 && emptied && !folder.isPartial) {
            keptOwn = folder.size;
            folder.size = 0;
            folder.ownSize = 0;
        }
        if (at == 0)
            break;
    }
    return lost;
}

bool FileEntryTree::isInside(const QString &path, const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    return path.size() > prefix.size() && path.startsWith(prefix);
}

void FileEntryTree::mergeLinked(QList<LinkedNames> &names)
{
    if (names.size() < 2)
        return;
    std::sort(names.begin(), names.end(), byInode);
    qsizetype kept = 0;
    for (qsizetype i = 1; i < names.size(); ++i) {
        LinkedNames &last = names[kept];
        const LinkedNames &each = names.at(i);
        if (keyOf(each) == keyOf(last)) {
            last.names += each.names;
            last.counted = last.counted || each.counted;
        } else {
            names[++kept] = each;
        }
    }
    names.resize(kept + 1);
}

void FileEntryTree::gatherLinked(const FileEntry &node, QList<LinkedNames> &into)
{
    into.append(node.linked);
    if (node.children) {
        for (const FileEntry &child : *node.children)
            gatherLinked(child, into);
    }
}
