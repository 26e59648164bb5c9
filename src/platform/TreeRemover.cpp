#include "TreeRemover.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/SystemError.h"

#include <QByteArrayList>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int Foreign = EXDEV;
constexpr int Changed = ESTALE;
constexpr int Stopped = ECANCELED;
// Folders held open on the way down, each with a descriptor of the process's budget. Deeper ones, and any the
// budget has no descriptor for, are let go and found again from below on the way up, so a deep tree never runs
// the process out of descriptors.
constexpr size_t HeldLevels = 64;

std::atomic<TreeRemover::EnterHook> s_beforeEntering{nullptr};

// The bytes unlinking an entry frees: its blocks, unless another name still holds them.
qint64 freedBy(const FileStatus &status)
{
    return status.kind == FileStatus::Kind::Directory || status.links <= 1 ? status.allocated : 0;
}

void note(int *firstError, int error)
{
    if (error != 0 && *firstError == 0)
        *firstError = error;
}

// Opens the folder name of parent, which seen describes, for listing. It is opened without following a
// link and checked to be that very folder before anything changes it; only then is a folder the user owns
// but cannot list or write made so (without those rights its entries cannot be removed), through the
// descriptor, never by name: a link swapped in meanwhile must not hand its target's mode to us.
FolderHandle enterFolder(int parent, const QByteArray &name, const FileStatus &seen, int *error)
{
    if (const TreeRemover::EnterHook hook = s_beforeEntering.load())
        hook(parent, name);
    const FileDescriptor held = DescriptorBudget::openWaiting(
        [parent, &name] { return ::openat(parent, name.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); });
    if (!held.isOpen()) {
        *error = errno == ENOTDIR || errno == ELOOP ? Changed : errno;
        return {};
    }
    // A mount or a swap in between would show here. Looked at through the descriptor: a lookup of "." in
    // the folder would need the very search bit the repair below may have to give it.
    const FileStatus opened = FileStatus::ofOpen(held.get());
    if (!opened.exists)
        *error = opened.error;
    else if (opened.device != seen.device || opened.mountRoot)
        *error = Foreign;
    else if (opened.inode != seen.inode || !opened.isDirectory())
        *error = Changed;
    else
        *error = 0;
    if (*error == 0 && opened.owner == ::geteuid() && (opened.mode & S_IRWXU) != S_IRWXU) {
        // fchmod refuses an O_PATH descriptor; its /proc name leads to this very folder.
        char procName[32];
        std::snprintf(procName, sizeof procName, "/proc/self/fd/%d", held.get());
        ::chmod(procName, opened.mode | S_IRWXU);
    }
    FolderHandle folder = *error == 0 ? FolderHandle::reopen(held.get()) : FolderHandle();
    if (*error == 0 && !folder.isOpen())
        *error = folder.error();
    return folder;
}

// What a removal has done so far, and whom it tells.
struct Tally
{
    const TreeRemover::Progress &progress;
    qint64 freed = 0;
    qint64 removed = 0;

    bool stopRequested() const { return progress.stop && progress.stop->load(std::memory_order_acquire); }
    void found(qint64 entries) const
    {
        if (progress.counted && entries > 0)
            progress.counted(entries, 0);
    }
};

// Removes an entry of parent that status describes, a folder only once emptied; 0 when it went or was
// gone already. The tally grows by what really went; an entry inside the item is told as it goes.
int unlinkEntry(int parent, const QByteArray &name, const FileStatus &status, Tally *tally, bool inside = true)
{
    if (::unlinkat(parent, name.constData(), status.isDirectory() ? AT_REMOVEDIR : 0) == 0) {
        tally->freed += freedBy(status);
        ++tally->removed;
        if (inside && tally->progress.counted)
            tally->progress.counted(0, 1);
        return 0;
    }
    return errno == ENOENT ? 0 : errno;
}

// A descriptor of the process's budget, while a level above the deepest keeps its folder open.
struct BudgetShare
{
    bool taken = false;
    BudgetShare() = default;
    BudgetShare(BudgetShare &&other) noexcept
        : taken(std::exchange(other.taken, false))
    {
    }
    BudgetShare &operator=(BudgetShare &&other) noexcept
    {
        if (this != &other) {
            release();
            taken = std::exchange(other.taken, false);
        }
        return *this;
    }
    ~BudgetShare() { release(); }
    void release()
    {
        if (std::exchange(taken, false))
            DescriptorBudget::shared().give();
    }
};

// One folder on the way down.
struct Level
{
    QByteArray name; // in the folder above
    FileStatus seen; // as looked at before it was entered
    FolderHandle handle; // let go while deeper levels are open, past HeldLevels or without a share
    QByteArrayList names; // what it held when entered, removed in turn
    qsizetype next = 0;
    int firstError = 0;
    BudgetShare share; // while it is open and not the deepest
};

// Empties the folder name of parent, which seen describes, depth first, then removes it; 0 or the errno
// of the first failure. Another file system met on the way, or a stop, ends the whole walk at once.
int removeFolder(int parent, const QByteArray &name, const FileStatus &seen, Tally *tally)
{
    std::vector<Level> levels;
    const auto enter = [&levels, tally](int above, const QByteArray &folderName, const FileStatus &status) {
        int error = 0;
        FolderHandle folder = enterFolder(above, folderName, status, &error);
        if (!folder.isOpen())
            return error;
        // Names first: unlinking while readdir walks the same folder may skip entries.
        errno = 0;
        std::optional<QByteArrayList> names = folder.names();
        if (!names)
            return errno != 0 ? errno : EIO;
        if (!levels.empty()) {
            Level &above = levels.back();
            if (above.handle.isOpen() && !above.share.taken)
                above.share.taken = levels.size() < HeldLevels && DescriptorBudget::shared().tryTake();
            if (!above.share.taken)
                above.handle = FolderHandle();
        }
        tally->found(names->size());
        levels.push_back({folderName, status, std::move(folder), std::move(*names), 0, 0, {}});
        return 0;
    };
    if (const int error = enter(parent, name, seen))
        return error == ENOENT ? Changed : error;

    while (!levels.empty()) {
        Level &level = levels.back();
        if (level.next < level.names.size()) {
            // Between entries: what is left stays whole where it is, folders and all.
            if (tally->stopRequested())
                return Stopped;
            const QByteArray child = level.names.at(level.next++);
            const FileStatus status = level.handle.entryStatus(child);
            if (!status.exists) {
                if (!status.isMissing())
                    note(&level.firstError, status.error);
                continue;
            }
            if (MountBoundary::isForeign(status, seen.device))
                return Foreign;
            if (!status.isDirectory()) {
                note(&level.firstError, unlinkEntry(level.handle.descriptor(), child, status, tally));
                continue;
            }
            const int error = enter(level.handle.descriptor(), child, status);
            if (error == Foreign)
                return Foreign;
            if (error != ENOENT)
                note(&levels.back().firstError, error); // on failure nothing was pushed: still this level
            continue;
        }

        // As empty as it gets: up one level, and the folder goes unless something in it stayed.
        Level done = std::move(levels.back());
        levels.pop_back();
        if (levels.empty())
            return done.firstError != 0 ? done.firstError : unlinkEntry(parent, done.name, done.seen, tally, false);
        Level &above = levels.back();
        if (!above.handle.isOpen()) {
            // Found again from below, so it must be the folder that was entered: the tree may have moved.
            FolderHandle found = done.handle.parent();
            const FileStatus now = found.status();
            if (!now.exists || now.device != above.seen.device || now.inode != above.seen.inode)
                return Changed;
            above.handle = std::move(found);
        }
        done.handle = FolderHandle();
        note(&above.firstError,
             done.firstError != 0 ? done.firstError
                                  : unlinkEntry(above.handle.descriptor(), done.name, done.seen, tally));
    }
    return 0;
}

TreeRemover::Outcome failure(int code)
{
    TreeRemover::Outcome outcome;
    outcome.errorCode = code;
    outcome.message = code == Foreign ? TreeRemover::foreignFileSystemText()
        : code == Changed             ? TreeRemover::changedText()
        : code == Stopped             ? TreeRemover::stoppedText()
                                      : SystemError::text(code);
    outcome.stopped = code == Stopped;
    return outcome;
}

} // namespace

void TreeRemover::setBeforeEnteringForTesting(EnterHook hook)
{
    s_beforeEntering.store(hook);
}

QString TreeRemover::foreignFileSystemText()
{
    return QStringLiteral("it holds another file system");
}

QString TreeRemover::changedText()
{
    return QStringLiteral("changed since it was listed");
}

QString TreeRemover::stoppedText()
{
    return QStringLiteral("stopped before all of it was removed");
}

TreeRemover::Outcome TreeRemover::removeAt(int folderDescriptor, const QByteArray &name, quint64 device, quint64 inode,
                                           const MountBoundary &mounts)
{
    return removeAt(folderDescriptor, name, device, inode, mounts, Progress());
}

TreeRemover::Outcome TreeRemover::removeAt(int folderDescriptor, const QByteArray &name, quint64 device, quint64 inode,
                                           const MountBoundary &mounts, const Progress &progress)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return failure(EINVAL);
    const FileStatus top = FileStatus::at(folderDescriptor, name.constData());
    if (!top.exists)
        return failure(top.isMissing() ? Changed : top.error);
    if (top.device != device || top.inode != inode)
        return failure(Changed);
    const FileStatus folder = FileStatus::ofOpen(folderDescriptor);
    if (!folder.exists)
        return failure(folder.error);
    // The item itself may be where a disk is mounted; a folder may hold such a place anywhere below.
    const QByteArray folderPath = top.isDirectory() ? MountBoundary::pathOf(folderDescriptor) : QByteArray();
    const QByteArray absolute = folderPath.isEmpty() ? QByteArray()
        : folderPath == "/"                          ? '/' + name
                                                     : folderPath + '/' + name;
    if (mounts.holdsAnotherFileSystem(absolute, top, folder.device))
        return failure(Foreign);

    Tally tally{progress};
    int error = 0;
    if (top.isDirectory()) {
        DescriptorBudget::shared().refresh();
        error = removeFolder(folderDescriptor, name, top, &tally);
    } else if (::unlinkat(folderDescriptor, name.constData(), 0) == 0) {
        tally.freed = freedBy(top);
        tally.removed = 1;
    } else {
        error = errno == ENOENT ? Changed : errno;
    }
    Outcome outcome = error != 0 ? failure(error) : Outcome();
    outcome.ok = error == 0;
    outcome.freedBytes = tally.freed;
    outcome.removedEntries = tally.removed;
    return outcome;
}
