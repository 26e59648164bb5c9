#pragma once

// Finds empty folders below a few roots, at any depth: a folder is empty when every entry is a regular
// file with an ignored name (".DS_Store", ".localized", "Icon\r", "Icon\r\r"); anything else of such a
// name (a folder, a link, a FIFO) is content. Skipped folders (".git", "node_modules", any name starting
// with ".") are never searched and count as content; a symbolic link is content and is
// never followed; a folder where another file system is mounted, and the home Trash, are content and
// are never entered. A root may be a link to its folder. Up to
// 48 folders are held open on the way down; deeper ones are opened by path (of any length), so however deep the tree
// the search holds a bounded number of descriptors. Blocking; any thread.

#include "platform/ItemIdentity.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>

class FolderHandle;

class EmptyFolderSearch
{
public:
    struct Found
    {
        QStringList paths;
        QHash<QString, ItemIdentity> identities; // each found folder as the search saw it
    };

    // Results per root in root order, depth first, in listing order; a root itself is never reported.
    // stop, when given and set, ends the search with what it found so far. homeTrash: the home Trash's own folder.
    static Found search(const QStringList &roots, const std::atomic<bool> *stop = nullptr,
                        const QString &homeTrash = {});
    static QStringList findEmptyFolders(const QStringList &roots, const std::atomic<bool> *stop = nullptr);

    // The search's own rule, for a re-check right before a folder is moved: a real folder (not a link)
    // that holds nothing but regular files with ignored names.
    static bool isEmptyFolder(const QString &path);
    static bool isEmptyFolder(const FolderHandle &folder);

    static bool isSkippedFolderName(const QByteArray &name);
    static bool isIgnoredFileName(const QByteArray &name);
};
