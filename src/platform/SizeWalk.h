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

#include <QByteArray>

#include <atomic>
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
        Stop   // leaves it out, as `du -sx`, also where only the mount table names a mount below a path: what a deletion
               // or a move within one file system takes
    };

    struct Item {
        QByteArray path;
        // When set, only regular files modified before this (milliseconds since the epoch) count, in bytes and files;
        // folders then add no bytes of their own.
        std::optional<qint64> modifiedBeforeMs;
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
    // caller's. Stopping at mounts, the mount table is not read: another device or a mount's root is where the
    // walk stops.
    Totals measureAt(int folderDescriptor, const QByteArray &name);

    // The bytes an item the caller looked at itself adds to this walk: its allocated bytes, or 0 for a hard-linked
    // inode the walk has counted already (shared scope).
    qint64 count(const FileStatus &status);

    // Any thread. What is not measured yet counts nothing; the totals are then partial.
    void stop();
    bool isStopped() const;
    // The flag stop() sets, for registries that end walks by context.
    std::atomic<bool> *stopFlag();

    // Threads one walk uses at most, the caller's included.
    static int defaultThreads();

    // For tests: called with every entry the walk looks at, so a test can make a folder look like another
    // (device, inode, a mount's root) without mounting anything (nullptr: none).
    using LookHook = void (*)(const char *name, quint64 &device, quint64 &inode, bool &mountRoot);
    static void setLookHookForTesting(LookHook hook);

private:
    struct Links;
    struct Run;

    std::vector<Totals> measureIn(int folderDescriptor, const std::vector<Item> &items, LinkScope scope);

    const std::atomic<bool> *m_alsoStop;
    int m_threads;
    Mounts m_mounts;
    std::atomic<bool> m_stop{false};
    std::unique_ptr<Links> m_links;
    quint32 m_measures = 0;
};
