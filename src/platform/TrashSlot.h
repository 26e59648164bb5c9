#pragma once

// A free name in one Trash, claimed for an item: info/NAME.trashinfo is created exclusively first, then
// the item is put at files/NAME. Names go "name.ext", "name 2.ext", "name 3.ext", ..., shortened to fit
// beside ".trashinfo"; the search for a crowded name starts where this process last claimed one. Blocking;
// safe from any thread.

#include <QByteArray>

#include <functional>

struct TrashSlot {
    static constexpr char InfoSuffix[] = ".trashinfo";

    // Puts the item at filesName, relative to rootFolder: 0, EEXIST (the name is taken: try the next) or
    // another errno (give up).
    using Commit = std::function<int(int rootFolder, const QByteArray &filesName)>;

    // Claims the first free name for an item whose Path= is pathValue, and commits the item to it. Whatever
    // fails leaves no .trashinfo behind. Names are made relative to rootFolder when it is open (no path walk
    // per call), else (AT_FDCWD) as full paths under root.
    static TrashSlot claim(int rootFolder, const QByteArray &root, const QByteArray &name,
                           const QByteArray &pathValue, const Commit &commit);

    QByteArray files; // root/files/NAME
    QByteArray info;  // root/info/NAME.trashinfo
    int error = 0;    // errno of the failure, 0 when the item is in
};
