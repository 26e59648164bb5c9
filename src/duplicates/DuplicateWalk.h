#pragma once

// First stage of a duplicate scan: walks the scan roots and lists every regular file of at least the
// minimum size once. Folders up to MaxDepth - 1 levels below a root are listed; names starting with "."
// below a root are skipped; ignore rules apply to every folder about to be entered, roots included.
// Symbolic links to folders are walked, but never into a folder that is already on the walk's path
// (a link loop); symbolic links to files and everything but regular files are skipped. A file reached
// twice (overlapping roots, a linked folder, a second hard link) is listed once, where first met.
// Runs on the caller's thread.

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

    struct Result {
        QByteArray paths; // every candidate's path bytes, back to back
        std::vector<DuplicateCandidate> files; // in the order met
        bool cancelled = false;

        QByteArray path(const DuplicateCandidate &file) const { return paths.mid(file.pathOffset, file.pathLength); }
    };

    // Told the raw path of every folder the walk is about to list.
    using FolderCallback = std::function<void(const QByteArray &folderPath)>;

    // Stops early, with cancelled set, once cancel is set.
    static Result run(const QStringList &roots, const QStringList &ignorePaths, qint64 minFileSize,
                      const std::atomic<bool> &cancel, const FolderCallback &folderEntered = {});
};
