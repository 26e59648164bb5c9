#pragma once

// First stage of a duplicate scan: walks the scan roots and lists every regular file of at least the
// minimum size. Folders up to MaxDepth - 1 levels below a root are listed; names starting with "."
// below a root are skipped; ignore rules apply to every folder about to be entered, roots included.
// Each folder is listed once, however often it is reached (by device and inode): the roots' own trees
// first, then the folders symbolic links lead to, shallowest link first, so a folder is listed under
// the path that reaches it without a link wherever there is one. A folder on one of the kernel's own
// file systems (proc, sysfs, ...) is never entered. A folder a link leads to outside every root is
// listed under its own path and marked as outside: the user chose the roots, not what a link in them
// leads to. Symbolic links to files and everything but regular files are skipped. A file reached twice
// (a second hard link) is listed each time; the size buckets keep it once. Runs on the caller's thread.
//
// A scan may list hundreds of thousands of files, so the result is compact: one small record per file,
// and paths kept as a tree of names, each folder's name stored once (only for folders that lead to a
// listed file). Paths are rebuilt on demand.

#include "duplicates/DuplicateCandidate.h"

#include <QByteArray>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class DuplicateWalk
{
public:
    static constexpr int MaxDepth = 8;
    static constexpr quint32 NoParent = ~quint32(0);

    struct Folder {
        qint64 name = 0; // offset into names; a root's name, and an outside folder's, is its whole path
        quint32 parent = NoParent;
        bool outside = false; // reached only through a link that leads out of every root
    };

    struct File {
        qint64 size = 0;
        quint64 inode = 0;
        qint64 name = 0;    // offset into names
        quint32 folder = 0; // index into folders
        quint32 device = 0; // index into devices
    };

    struct Result {
        QByteArray names; // every name once, each ended by a NUL byte
        std::vector<Folder> folders;
        std::vector<File> files; // in the order met
        std::vector<quint64> devices;
        bool cancelled = false;

        const char *name(const File &file) const { return names.constData() + file.name; }
        // The path as the walk built it: the root, then "/" and one name per level.
        QByteArray path(const File &file) const;
        DuplicateCandidate candidate(const File &file) const { return {file.size, devices[file.device], file.inode}; }
        bool isOutside(const File &file) const { return folders[file.folder].outside; }
    };

    // Told the raw path of every folder the walk is about to list.
    using FolderCallback = std::function<void(const QByteArray &folderPath)>;

    // Stops early, with cancelled set, once cancel is set.
    static Result run(const QStringList &roots, const QStringList &ignorePaths, qint64 minFileSize,
                      const std::atomic<bool> &cancel, const FolderCallback &folderEntered = {});
};
