#pragma once

// Deletes one item for good, relative to an open folder. No symbolic link is ever followed (a link is
// removed, never its target) and no other file system is ever entered: an item that is, or holds, a
// mount point is refused, and a walk that meets one (another device, a mount's root) stops there.
// Folders are emptied depth first through descriptors, each checked to be the folder looked at before
// anything changes it; one the user owns but cannot write or enter is made writable first, so a
// read-only tree (a package cache) still goes. Blocking; any thread.

#include "platform/MountBoundary.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <functional>

class TreeRemover
{
public:
    struct Outcome {
        bool ok = false;
        int errorCode = 0; // errno of the first failure; EXDEV for another file system, ESTALE for a changed item
        QString message;
        // Allocated bytes of what was unlinked, also when part of it stayed; a file that keeps another
        // name frees nothing.
        qint64 freedBytes = 0;
        // Entries unlinked, the item itself included.
        qint64 removedEntries = 0;
        // A stop asked for came before the item was gone: what remains of it stays as it is.
        bool stopped = false;
    };

    // For a folder that may take long: stop is looked at before each entry inside it, and counted is told
    // how many entries a folder holds as it is entered (found) and each entry inside the item that is
    // unlinked (removed). Called on the removing thread.
    struct Progress {
        const std::atomic<bool> *stop = nullptr;
        std::function<void(qint64 found, qint64 removed)> counted;
    };

    // name is one entry of the folder open at folderDescriptor, and must still be the item device and inode
    // name: one vanished or replaced since it was listed is a failure and nothing is touched. A batch passes
    // one mounts for all its items, so the mount table is read once.
    static Outcome removeAt(int folderDescriptor, const QByteArray &name, quint64 device, quint64 inode,
                            const MountBoundary &mounts = MountBoundary());
    static Outcome removeAt(int folderDescriptor, const QByteArray &name, quint64 device, quint64 inode,
                            const MountBoundary &mounts, const Progress &progress);

    static QString foreignFileSystemText();
    static QString changedText();
    static QString stoppedText();

    // For tests: called with a folder entry right after it was looked at and before it is opened, so a
    // test can swap something in at that moment (nullptr: none).
    using EnterHook = void (*)(int folderDescriptor, const QByteArray &name);
    static void setBeforeEnteringForTesting(EnterHook hook);
};
