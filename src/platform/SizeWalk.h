#pragma once

// Measures items in process exactly as `du -s` does: the allocated blocks of an item and of everything below it, a
// hard-linked inode counted once per walk, symbolic links never followed, mounted file systems crossed (unless asked
// to stop there), a folder met again below itself through a bind mount left out, unreadable folders counted as far as
// they can be seen. Files and folders are counted in the same pass. A big tree is spread over a few borrowed threads
// of the blocking pool, the caller working too; the stop flags are looked at for each folder and between listing
// buffers. However deep a tree is, a walk holds a bounded number of descriptors and stack, and walks running at once
// share the process's descriptor budget: a folder stays open only with a descriptor of it, else it is found again by
// its names. Running short of descriptors, a walk lets go and waits for one: it never counts a folder unreadable for
// want of them. One object is one measurement; not for two threads at once, except stop().

#include "platform/FileStatus.h"
#include "platform/HardLinkRegistry.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <compare>
#include <memory>
#include <optional>
#include <vector>

class SizeWalk
{
public:
    struct Totals {
        bool exists = false;   // something was at the path
        bool isFolder = false; // that something is a folder (not a link to one)
        qint64 bytes = 0;      // allocated bytes, in 512-byte blocks as the file system reports them
        qint64 files = 0;      // regular files, every name of a hard-linked one
        qint64 folders = 0;    // folders below the item
        qint64 others = 0;     // links, FIFOs, sockets and devices below the item
        qint64 unreadable = 0; // folders that could not be opened and entries that could not be looked at

        qint64 entries() const { return files + folders + others; }
        // A folder that could be read and holds nothing at all.
        bool isEmptyFolder() const { return isFolder && entries() == 0 && unreadable == 0; }
        // Bytes as `du -sk` prints them: whole KiB, rounded up.
        qint64 kibibyteBytes() const { return (bytes + 1023) / 1024 * 1024; }
    };

    // Whether a hard-linked inode met under two items of one measure() counts in both.
    enum class LinkScope {
        Shared, // once for the whole walk, as one `du -s A B`
        PerItem // once per item, as one `du -s` per item
    };

    // What the walk does where another file system is mounted below an item.
    enum class Mounts {
        Cross, // counts it too, as `du -s`
        Stop   // leaves out what is mounted below, also where only the mount table names a mount: what a deletion or
               // a move within one file system takes. A btrfs subvolume or an overlay's file that is no mount of its
               // own is counted, though its device differs (where `du -sx` would leave it out)
    };

    // An item of the file system, by device (as st_dev) and inode.
    struct NodeId {
        quint64 device = 0;
        quint64 inode = 0;
        auto operator<=>(const NodeId &) const = default;
    };

    // The folders a caller went down through to reach an item, so the walk leaves out a folder met again below one of
    // them as it leaves out one met again below itself.
    struct Above {
        std::vector<NodeId> folders; // the outermost first, the item's own folder last
        // How many of the first folders lie above the latest mount crossed on the way down, the item itself included
        // (below a mount, only these can come again); 0: none crossed.
        size_t aboveMount = 0;
    };

    struct Item {
        QByteArray path;
        // When set, only regular files modified before this (milliseconds since the epoch) count, in bytes and files;
        // folders then add no bytes of their own.
        std::optional<qint64> modifiedBeforeMs;
        // nullptr: the item is where the way down begins. A folder item that is itself one of these counts nothing.
        std::shared_ptr<const Above> above{};
    };

    // One name of a file with several hard links, as a walk that notes them met it.
    struct LinkedName {
        NodeId id;
        qint64 bytes = 0;     // the inode's allocated bytes
        int item = 0;         // the index of the measured item it lies in
        bool counted = false; // the walk counted the inode's bytes at this name
    };

    // alsoStop, when given, stops the walk as stop() does; it must outlive the object.
    explicit SizeWalk(const std::atomic<bool> *alsoStop = nullptr, int threads = defaultThreads(),
                      Mounts mounts = Mounts::Cross);
    ~SizeWalk();
    SizeWalk(const SizeWalk &) = delete;
    SizeWalk &operator=(const SizeWalk &) = delete;

    Totals measure(const QByteArray &path);
    // The items side by side, each with its own totals, in the order given.
    std::vector<Totals> measure(const std::vector<Item> &items, LinkScope scope);
    // The entry name of the folder open at folderDescriptor, never through a link; the descriptor stays the
    // caller's. Stopping at mounts, the mount table is not read: a mount's root as the kernel marks it is where the
    // walk stops.
    Totals measureAt(int folderDescriptor, const QByteArray &name);

    // The bytes an item the caller looked at itself adds to this walk: its allocated bytes, or 0 for a hard-linked
    // inode the walk has counted already (shared scope).
    qint64 count(const FileStatus &status);
    // Takes a hard-linked inode as counted already (shared scope), as where an earlier walk counted it.
    void markCounted(const NodeId &id);

    // Whether the measures that follow note every name of a file with several hard links they meet, for a caller that
    // keeps where each one lies; takeLinkedNames hands over those noted so far, in parts.
    void setNotingLinkedNames(bool noting);
    std::vector<std::vector<LinkedName>> takeLinkedNames();

    // Any thread. What is not measured yet counts nothing; the totals are then partial.
    void stop();
    bool isStopped() const;
    // The flag stop() sets, for registries that end walks by context.
    std::atomic<bool> *stopFlag();

    // Threads one walk uses at most, the caller's included.
    static int defaultThreads();
    // Whether the threads that join the caller come from the background pool (lowered, as the caller's own thread
    // should be) rather than the blocking one. Set before measuring.
    void setBackground(bool background) { m_background = background; }

    // For tests: called with every entry the walk looks at, so a test can make a folder look like another
    // (device, inode, a mount's root) without mounting anything (nullptr: none).
    using LookHook = void (*)(const char *name, quint64 &device, quint64 &inode, bool &mountRoot);
    static void setLookHookForTesting(LookHook hook);
    // An entry a caller looked at itself, as the walk would see it (the hook, when set, may change it).
    static void lookThroughHook(const QString &name, quint64 &device, quint64 &inode, bool &mountRoot);

private:
    struct Run;

    std::vector<Totals> measureIn(int folderDescriptor, const std::vector<Item> &items, LinkScope scope);

    const std::atomic<bool> *m_alsoStop;
    int m_threads;
    Mounts m_mounts;
    bool m_background = false;
    std::atomic<bool> m_stop{false};
    HardLinkRegistry m_links;
    bool m_noting = false;
    std::vector<std::vector<LinkedName>> m_noted;
    quint32 m_measures = 0;
};
