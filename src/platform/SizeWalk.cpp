#include "SizeWalk.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileName.h"
#include "platform/FolderDescent.h"
#include "platform/JobPools.h"
#include "platform/LongPath.h"
#include "platform/MountBoundary.h"
#include "platform/SharedFolder.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <compare>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

// Folders one thread keeps open on its way down at most (each with a descriptor of the budget); deeper folders go to
// the queue, so a very deep tree cannot run the process out of descriptors or the thread out of stack.
constexpr int MaxHeldDepth = 48;
// A walk stays on the caller's thread until it has met this many folders: small walks start no helper.
constexpr qint64 SpawnAfterFolders = 16;
// Tasks waiting beyond this many are not worth handing out: every thread has work.
constexpr size_t QueueWanted = 64;
// Copies of folders' descriptors held for queued tasks, beyond which folders deep down are queued by the way down from
// the task they were met in: a wide level deep down would otherwise hold one copy for each of its folders.
constexpr int DeepCopiesWanted = 64;
constexpr size_t ListingBufferBytes = 64 * 1024;
constexpr int HelperDescriptors = 2;
constexpr unsigned LookMask = STATX_TYPE | STATX_MODE | STATX_INO | STATX_NLINK | STATX_BLOCKS | STATX_MTIME;

std::atomic<SizeWalk::LookHook> s_lookHook{nullptr};

using NodeId = SizeWalk::NodeId;

// What the walk learns from one look at an entry.
struct Look
{
    mode_t mode = 0;
    NodeId id;
    quint64 links = 0;
    qint64 bytes = 0; // allocated, in 512-byte blocks as the file system reports them
    qint64 modifiedMs = 0;
    bool mountRoot = false; // where the kernel marks it (Linux 5.8 and later)
};

bool lookAt(int folder, const char *name, Look &look)
{
    struct statx status;
    // An item given by its path may be longer than one call takes; an entry's name never is.
    if (LongPath::statx(folder, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, LookMask, &status) != 0)
        return false;
    look.mode = status.stx_mode;
    look.id = {quint64(makedev(status.stx_dev_major, status.stx_dev_minor)), quint64(status.stx_ino)};
    look.links = status.stx_nlink;
    look.bytes = qint64(status.stx_blocks) * 512;
    look.modifiedMs = qint64(status.stx_mtime.tv_sec) * 1000 + status.stx_mtime.tv_nsec / 1000000;
    look.mountRoot =
        (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (status.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    if (const SizeWalk::LookHook hook = s_lookHook.load(std::memory_order_relaxed))
        hook(name, look.id.device, look.id.inode, look.mountRoot);
    return true;
}

// The folders above a queued folder, for the loop check: those a task went down through, then those above where it
// began. Shared by every task queued from one folder.
struct Trail
{
    std::vector<NodeId> ids;
    std::shared_ptr<const Trail> above;
};

// Sorted: every folder above the latest mount the walk crossed on its way down. A file system's own folders form a
// tree, so below a mount only these can come again (through a bind mount of one of them); nullptr: no mount crossed.
using CrossedAbove = std::shared_ptr<const std::vector<NodeId>>;

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

} // namespace

// One measure() call: the items' running sums and the queue of folders the threads share.
struct SizeWalk::Run
{
    struct Sums
    {
        std::atomic<qint64> bytes{0};
        std::atomic<qint64> files{0};
        std::atomic<qint64> folders{0};
        std::atomic<qint64> others{0};
        std::atomic<qint64> unreadable{0};
    };
    struct Local
    {
        qint64 bytes = 0;
        qint64 files = 0;
        qint64 folders = 0;
        qint64 others = 0;
        qint64 unreadable = 0;
    };
    // A folder still to walk: found by its names below parent, or below the item's path when there is no parent.
    struct Task
    {
        std::shared_ptr<SharedFolder> parent;
        std::string root; // without parent: the item's path, opened as an item is
        std::string name; // entry names joined by '/' below parent or root; empty for the item itself
        int item = 0;
        NodeId id; // as the folder above listed it
        std::shared_ptr<const Trail> trail; // the folders above it in its item
        CrossedAbove crossedAbove;
    };
    // The task a thread walks now. Its folder can always be found again from where the task was queued.
    struct Walking
    {
        std::shared_ptr<SharedFolder> anchor;
        std::string root;
        std::string name;
        std::shared_ptr<SharedFolder> topCopy; // of the task's own folder, for tasks queued from deep below it
        std::shared_ptr<const Trail> trail;
    };
    // A subfolder listed, waiting for its turn.
    struct Subfolder
    {
        NodeId id;
        bool startsMount = false;
    };
    // What one thread reuses from folder to folder.
    struct Scratch
    {
        std::vector<char> listing = std::vector<char>(ListingBufferBytes);
        std::vector<char> names; // entry names of the subfolders on the way down, NUL-ended
        std::vector<Subfolder> subfolders; // one per name
        std::vector<NodeId> path; // the folders from the task's own down to the one walked, by id
        FolderDescent descent; // the same folders, by name and while kept open by descriptor
        std::vector<LinkedName> noted; // while noting: the hard-linked names met, handed over at the end
    };

    Run(SizeWalk &walk, const std::vector<Item> &items, std::vector<quint64> scopes)
        : walk(walk)
        , items(items)
        , scopes(std::move(scopes))
        , sums(new Sums[items.size()])
        , maxHelpers(std::max(0, walk.m_threads - 1))
        , stopAtMounts(walk.m_mounts == Mounts::Stop)
    {
    }

    void add(int item, const Local &local)
    {
        Sums &sum = sums[size_t(item)];
        sum.bytes.fetch_add(local.bytes, std::memory_order_relaxed);
        sum.files.fetch_add(local.files, std::memory_order_relaxed);
        sum.folders.fetch_add(local.folders, std::memory_order_relaxed);
        sum.others.fetch_add(local.others, std::memory_order_relaxed);
        sum.unreadable.fetch_add(local.unreadable, std::memory_order_relaxed);
    }

    void countEntry(const Look &look, int item, Local &local, std::vector<LinkedName> &notedHere)
    {
        const std::optional<qint64> &before = items[size_t(item)].modifiedBeforeMs;
        if (S_ISREG(look.mode)) {
            if (before && !(look.modifiedMs < *before))
                return;
            ++local.files;
        } else {
            ++local.others;
            if (before)
                return;
        }
        if (look.links > 1) {
            const bool first = walk.m_links.first(look.id.device, look.id.inode, scopes[size_t(item)]);
            if (walk.m_noting)
                notedHere.push_back({look.id, look.bytes, item, first});
            if (!first)
                return;
        }
        local.bytes += look.bytes;
    }

    // Whether a folder is one on its own way down, met again through a bind mount: `du` leaves it out, since it
    // would count what it holds twice. Only a mount's root can be a folder above it; below a mount, only the folders
    // above that mount can. (A kernel that marks no mount's root shows only mounts of another device.)
    static bool isLoop(const NodeId &id, bool startsMount, const CrossedAbove &crossedAbove, const Walking &walking,
                       const Scratch &scratch)
    {
        if (crossedAbove && std::binary_search(crossedAbove->begin(), crossedAbove->end(), id))
            return true;
        if (!startsMount)
            return false;
        if (std::find(scratch.path.begin(), scratch.path.end(), id) != scratch.path.end())
            return true;
        for (const Trail *trail = walking.trail.get(); trail; trail = trail->above.get()) {
            if (std::find(trail->ids.begin(), trail->ids.end(), id) != trail->ids.end())
                return true;
        }
        return false;
    }

    // Whether an entry the kernel did not mark is where the mount table names a mount. A bind mount's source folder
    // shows the device and inode its mount shows: only the entry's path tells them apart.
    bool isTablePoint(const NodeId &id, int folder, const char *name) const
    {
        if (!std::binary_search(tableRoots.begin(), tableRoots.end(), id))
            return false;
        const QByteArray folderPath = MountBoundary::pathOf(folder);
        if (folderPath.isEmpty())
            return true;
        const QByteArray path = folderPath == "/" ? '/' + QByteArray(name) : folderPath + '/' + name;
        return std::binary_search(tablePoints.begin(), tablePoints.end(), path);
    }

    // Every folder on the way down to the one walked now, for what lies below a mount met in it.
    static CrossedAbove everyFolderAbove(const CrossedAbove &crossedAbove, const Walking &walking,
                                         const Scratch &scratch)
    {
        auto all = std::make_shared<std::vector<NodeId>>(scratch.path);
        if (crossedAbove)
            all->insert(all->end(), crossedAbove->begin(), crossedAbove->end());
        for (const Trail *trail = walking.trail.get(); trail; trail = trail->above.get())
            all->insert(all->end(), trail->ids.begin(), trail->ids.end());
        std::sort(all->begin(), all->end());
        all->erase(std::unique(all->begin(), all->end()), all->end());
        return all;
    }

    bool shouldShare(int depth) const
    {
        if (depth >= MaxHeldDepth)
            return true;
        if (queued.load(std::memory_order_relaxed) >= QueueWanted)
            return false;
        if (idle.load(std::memory_order_relaxed) > 0)
            return true;
        return helpersStarted.load(std::memory_order_relaxed) < maxHelpers
            && foldersMet.load(std::memory_order_relaxed) >= SpawnAfterFolders;
    }

    void share(Task task)
    {
        std::lock_guard<std::mutex> lock(mutex);
        queue.push_back(std::move(task));
        queued.store(queue.size(), std::memory_order_relaxed);
        if (waiting > 0)
            wake.notify_one();
        else if (helpersStarted.load(std::memory_order_relaxed) < maxHelpers
                 && foldersMet.load(std::memory_order_relaxed) >= SpawnAfterFolders)
            startHelperLocked();
    }

    void startHelperLocked()
    {
        // A helper opens up to two descriptors for a moment: without them in the budget, the threads that run go on.
        DescriptorBudget &budget = DescriptorBudget::shared();
        if (!budget.tryTake(HelperDescriptors))
            return;
        const JobPools::Pool pool = walk.m_background ? JobPools::Pool::Background : JobPools::Pool::Blocking;
        const bool started = JobPools::tryStart(pool, [this, &budget] {
            workLoop();
            budget.give(HelperDescriptors);
            std::lock_guard<std::mutex> lock(mutex);
            if (--helpersRunning == 0)
                helpersGone.notify_all();
        });
        if (!started) {
            budget.give(HelperDescriptors);
            // The pool is busy: go on with the threads that run.
            helpersStarted.store(maxHelpers, std::memory_order_relaxed);
            return;
        }
        helpersStarted.fetch_add(1, std::memory_order_relaxed);
        ++helpersRunning;
    }

    void workLoop()
    {
        Scratch scratch;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            if (!queue.empty()) {
                Task task = std::move(queue.back());
                queue.pop_back();
                queued.store(queue.size(), std::memory_order_relaxed);
                ++busy;
                lock.unlock();
                runTask(task, scratch);
                task = Task();
                lock.lock();
                --busy;
                continue;
            }
            if (busy == 0) {
                if (!scratch.noted.empty())
                    noted.push_back(std::move(scratch.noted));
                wake.notify_all();
                return;
            }
            ++waiting;
            idle.fetch_add(1, std::memory_order_relaxed);
            wake.wait(lock);
            idle.fetch_sub(1, std::memory_order_relaxed);
            --waiting;
        }
    }

    // A copy for queued tasks, when the budget has a descriptor for it.
    std::shared_ptr<SharedFolder> copyOf(int descriptor)
    {
        DescriptorBudget &budget = DescriptorBudget::shared();
        if (!budget.tryTake())
            return nullptr;
        FileDescriptor copy(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
        if (!copy.isOpen()) {
            if (DescriptorBudget::isShortage(errno))
                budget.noteShortage();
            budget.give();
            return nullptr;
        }
        return std::make_shared<SharedFolder>(std::move(copy), &copiesHeld);
    }

    // Opens a subfolder. A shortage of descriptors is no unreadable folder: the thread lets go of what it keeps open,
    // and when it kept nothing, waits for a descriptor to come back.
    FileDescriptor openChild(Walking &walking, Scratch &scratch, const char *name)
    {
        for (;;) {
            FileDescriptor descriptor = scratch.descent.openSubfolder(name);
            if (descriptor.isOpen() || !DescriptorBudget::isShortage(errno) || walk.isStopped())
                return descriptor;
            DescriptorBudget::shared().noteShortage();
            const bool copied = walking.topCopy != nullptr;
            walking.topCopy.reset();
            if (!scratch.descent.letGo() && !copied)
                DescriptorBudget::shared().waitForOne();
        }
    }

    void runTask(Task &task, Scratch &scratch)
    {
        if (walk.isStopped())
            return;
        Walking walking;
        walking.anchor = std::move(task.parent);
        walking.root = std::move(task.root);
        walking.name = std::move(task.name);
        walking.trail = std::move(task.trail);
        FolderDescent &descent = scratch.descent;
        descent.begin(walking.anchor ? walking.anchor->descriptor : -1, walking.root, walking.name);
        FileDescriptor descriptor = DescriptorBudget::openWaiting([&descent] { return descent.openTop(); },
                                                                  [this] { return walk.isStopped(); });
        if (!descriptor.isOpen()) {
            if (!walk.isStopped())
                sums[size_t(task.item)].unreadable.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        walkFolder(std::move(descriptor), nullptr, task.id, task.item, 0, task.crossedAbove, walking, scratch);
    }

    // Counts the entries of an open folder, the subfolder name of the one walked before (nullptr for the task's own),
    // then walks its subfolders; the descriptor goes with it.
    void walkFolder(FileDescriptor folder, const char *ownName, const NodeId &self, int item, int depth,
                    const CrossedAbove &crossedAbove, Walking &walking, Scratch &scratch)
    {
        if (walk.isStopped())
            return;
        const int descriptor = folder.get();
        scratch.descent.push(ownName);
        foldersMet.fetch_add(1, std::memory_order_relaxed);
        const bool countFolderBytes = !items[size_t(item)].modifiedBeforeMs;
        std::vector<char> &names = scratch.names;
        const size_t namesFrom = names.size();
        const size_t subfoldersFrom = scratch.subfolders.size();
        scratch.path.push_back(self);
        Local local;
        for (;;) {
            // A stop ends the walk within one buffer of a folder of any size, not after its last entry.
            if (walk.isStopped())
                break;
            const ssize_t got = ::getdents64(descriptor, scratch.listing.data(), scratch.listing.size());
            if (got == 0)
                break;
            if (got < 0) {
                if (errno == EINTR)
                    continue;
                ++local.unreadable;
                break;
            }
            for (ssize_t offset = 0; offset < got;) {
                const auto *entry = reinterpret_cast<const struct dirent64 *>(scratch.listing.data() + offset);
                offset += entry->d_reclen;
                const char *name = entry->d_name;
                if (isDotOrDotDot(name))
                    continue;
                Look look;
                if (!lookAt(descriptor, name, look)) {
                    ++local.unreadable;
                    continue;
                }
                const bool startsMount = MountBoundary::isForeign(look.mountRoot, look.id.device, self.device);
                if (stopAtMounts && (startsMount || isTablePoint(look.id, descriptor, name)))
                    continue;
                if (S_ISDIR(look.mode)) {
                    if (isLoop(look.id, startsMount, crossedAbove, walking, scratch))
                        continue;
                    ++local.folders;
                    if (countFolderBytes)
                        local.bytes += look.bytes;
                    names.insert(names.end(), name, name + std::strlen(name) + 1);
                    scratch.subfolders.push_back({look.id, startsMount});
                    continue;
                }
                countEntry(look, item, local, scratch.noted);
            }
        }
        add(item, local);

        const size_t namesTo = names.size();
        // Kept open for its subfolders only with a descriptor of the budget; else each is found again by its names.
        scratch.descent.keep(std::move(folder), namesTo > namesFrom);
        std::shared_ptr<SharedFolder> shared;
        std::shared_ptr<const Trail> trail; // the folders above a subfolder that is queued
        size_t subfolder = subfoldersFrom;
        for (size_t at = namesFrom; at < namesTo; ++subfolder) {
            // A stop leaves the subfolders listed so far unopened: a folder of many subfolders ends as fast.
            if (walk.isStopped())
                break;
            // The names may move while a subfolder is walked: keep the offset, not a pointer.
            const size_t length = std::strlen(names.data() + at);
            const size_t nameAt = at;
            at += length + 1;
            const Subfolder sub = scratch.subfolders[subfolder];
            const CrossedAbove below =
                sub.startsMount ? everyFolderAbove(crossedAbove, walking, scratch) : crossedAbove;
            if (shouldShare(depth)) {
                Task task;
                const int here = scratch.descent.descriptor(depth);
                if (here >= 0
                    && (shared || depth < MaxHeldDepth
                        || copiesHeld.load(std::memory_order_relaxed) < DeepCopiesWanted)) {
                    if (!shared)
                        shared = copyOf(here);
                    task.parent = shared;
                    task.name.assign(names.data() + nameAt, length);
                }
                if (!task.parent && depth >= MaxHeldDepth) {
                    // Deep down a folder is queued however it has to be found again: the thread's stack stays small.
                    if (!walking.topCopy && scratch.descent.descriptor(0) >= 0)
                        walking.topCopy = copyOf(scratch.descent.descriptor(0));
                    const std::string name(names.data() + nameAt, length);
                    if (walking.topCopy) {
                        task.parent = walking.topCopy;
                        task.name = scratch.descent.namesBelowTop(name);
                    } else {
                        task.parent = walking.anchor;
                        task.root = walking.root;
                        task.name = scratch.descent.namesBelowAnchor(name);
                    }
                }
                if (task.parent || !task.root.empty()) {
                    if (!trail)
                        trail = std::make_shared<const Trail>(Trail{scratch.path, walking.trail});
                    task.item = item;
                    task.id = sub.id;
                    task.trail = trail;
                    task.crossedAbove = below;
                    share(std::move(task));
                    continue;
                }
            }
            FileDescriptor child = openChild(walking, scratch, names.data() + nameAt);
            if (!child.isOpen()) {
                if (!walk.isStopped())
                    sums[size_t(item)].unreadable.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            walkFolder(std::move(child), names.data() + nameAt, sub.id, item, depth + 1, below, walking, scratch);
        }
        scratch.descent.pop();
        names.resize(namesFrom);
        scratch.subfolders.resize(subfoldersFrom);
        scratch.path.pop_back();
    }

    SizeWalk &walk;
    const std::vector<Item> &items;
    const std::vector<quint64> scopes;
    std::unique_ptr<Sums[]> sums;
    const int maxHelpers;
    const bool stopAtMounts;
    std::vector<NodeId> tableRoots; // sorted; only when stopping at mounts
    QByteArrayList tablePoints; // sorted: where those mounts are
    std::atomic<int> copiesHeld{0}; // outlives every queued task

    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable helpersGone;
    std::vector<Task> queue;
    int busy = 0;
    int waiting = 0;
    int helpersRunning = 0;
    std::atomic<size_t> queued{0};
    std::atomic<int> idle{0};
    std::atomic<int> helpersStarted{0};
    std::atomic<qint64> foldersMet{0};
    std::vector<std::vector<LinkedName>> noted; // one part per thread; under mutex once the walk runs
};

SizeWalk::SizeWalk(const std::atomic<bool> *alsoStop, int threads, Mounts mounts)
    : m_alsoStop(alsoStop)
    , m_threads(std::max(1, threads))
    , m_mounts(mounts)
{
}

SizeWalk::~SizeWalk() = default;

int SizeWalk::defaultThreads()
{
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

void SizeWalk::stop()
{
    m_stop.store(true, std::memory_order_relaxed);
}

bool SizeWalk::isStopped() const
{
    return m_stop.load(std::memory_order_relaxed) || (m_alsoStop && m_alsoStop->load(std::memory_order_relaxed));
}

std::atomic<bool> *SizeWalk::stopFlag()
{
    return &m_stop;
}

SizeWalk::Totals SizeWalk::measure(const QByteArray &path)
{
    return measure(std::vector<Item>{{path, std::nullopt}}, LinkScope::Shared).front();
}

std::vector<SizeWalk::Totals> SizeWalk::measure(const std::vector<Item> &items, LinkScope scope)
{
    return measureIn(AT_FDCWD, items, scope);
}

SizeWalk::Totals SizeWalk::measureAt(int folderDescriptor, const QByteArray &name)
{
    if (folderDescriptor < 0 || name.isEmpty() || name.contains('/'))
        return {};
    return measureIn(folderDescriptor, {{name, std::nullopt}}, LinkScope::Shared).front();
}

void SizeWalk::setLookHookForTesting(LookHook hook)
{
    s_lookHook.store(hook);
}

std::vector<SizeWalk::Totals> SizeWalk::measureIn(int folderDescriptor, const std::vector<Item> &items, LinkScope scope)
{
    ++m_measures;
    DescriptorBudget::shared().refresh();
    std::vector<quint64> scopes(items.size(), 0);
    if (scope == LinkScope::PerItem) {
        for (size_t i = 0; i < items.size(); ++i)
            scopes[i] = (quint64(m_measures) << 32) | quint64(i + 1);
    }
    Run run(*this, items, std::move(scopes));
    std::vector<Totals> totals(items.size());

    // The items themselves, as `du` counts what it is given: a link is the link, a folder its own blocks.
    std::shared_ptr<SharedFolder> parent; // the caller's folder, when the items are its entries
    std::optional<MountBoundary> table;
    std::vector<LinkedName> notedItems; // items that are hard-linked files themselves
    // Items below one folder share the way down to it.
    const Above *lastAbove = nullptr;
    std::shared_ptr<const Trail> aboveTrail;
    CrossedAbove aboveCrossed;
    size_t folders = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        Look look;
        if (items[i].path.isEmpty() || !lookAt(folderDescriptor, items[i].path.constData(), look))
            continue;
        totals[i].exists = true;
        totals[i].isFolder = S_ISDIR(look.mode);
        Run::Local local;
        if (totals[i].isFolder) {
            const Above *above = items[i].above.get();
            if (above && above != lastAbove) {
                lastAbove = above;
                aboveTrail = std::make_shared<const Trail>(Trail{above->folders, nullptr});
                aboveCrossed.reset();
                if (above->aboveMount > 0) {
                    const size_t count = std::min(above->aboveMount, above->folders.size());
                    auto crossed = std::make_shared<std::vector<NodeId>>(above->folders.begin(),
                                                                         above->folders.begin() + ptrdiff_t(count));
                    std::sort(crossed->begin(), crossed->end());
                    aboveCrossed = std::move(crossed);
                }
            }
            // A folder met again below itself counts nothing, as `du` leaves it out.
            if (above && std::find(above->folders.begin(), above->folders.end(), look.id) != above->folders.end())
                continue;
            if (!items[i].modifiedBeforeMs)
                local.bytes = look.bytes;
            Run::Task task;
            task.item = int(i);
            task.id = look.id;
            if (above) {
                task.trail = aboveTrail;
                task.crossedAbove = aboveCrossed;
            }
            if (folderDescriptor != AT_FDCWD) {
                // The caller's descriptor stays open while the walk runs: no copy of it is needed.
                if (!parent)
                    parent = std::make_shared<SharedFolder>(folderDescriptor);
                task.parent = parent;
                task.name = items[i].path.toStdString();
            } else {
                task.root = items[i].path.toStdString();
                if (m_mounts == Mounts::Stop) {
                    if (!table)
                        table.emplace();
                    // Where a walk that stops at mounts stops, also where the kernel marks no mount's root.
                    for (const MountBoundary::Key &root : table->rootsAtOrBelowEntry(items[i].path)) {
                        if (NodeId{root.first, root.second} != look.id)
                            run.tableRoots.push_back({root.first, root.second});
                    }
                    if (run.tablePoints.isEmpty() && !run.tableRoots.empty()) {
                        for (const MountBoundary::Mount &mount : table->mounts())
                            run.tablePoints.append(mount.point);
                    }
                }
            }
            run.queue.push_back(std::move(task));
            ++folders;
        } else {
            run.countEntry(look, int(i), local, notedItems);
        }
        run.add(int(i), local);
    }
    std::sort(run.tableRoots.begin(), run.tableRoots.end());
    std::sort(run.tablePoints.begin(), run.tablePoints.end());
    // Last in, first out: the first item is walked first.
    std::reverse(run.queue.begin(), run.queue.end());
    run.queued.store(run.queue.size());

    if (folders > 0 && !isStopped()) {
        {
            std::lock_guard<std::mutex> lock(run.mutex);
            const int wanted = int(std::min<size_t>(size_t(run.maxHelpers), folders - 1));
            for (int i = 0; i < wanted && run.helpersStarted.load() < run.maxHelpers; ++i)
                run.startHelperLocked();
        }
        run.workLoop();
        std::unique_lock<std::mutex> lock(run.mutex);
        run.helpersGone.wait(lock, [&run] { return run.helpersRunning == 0; });
    }

    for (size_t i = 0; i < items.size(); ++i) {
        const Run::Sums &sum = run.sums[i];
        totals[i].bytes = sum.bytes.load();
        totals[i].files = sum.files.load();
        totals[i].folders = sum.folders.load();
        totals[i].others = sum.others.load();
        totals[i].unreadable = sum.unreadable.load();
    }
    if (!notedItems.empty())
        m_noted.push_back(std::move(notedItems));
    for (std::vector<LinkedName> &part : run.noted)
        m_noted.push_back(std::move(part));
    return totals;
}

void SizeWalk::markCounted(const NodeId &id)
{
    m_links.first(id.device, id.inode, 0);
}

void SizeWalk::setNotingLinkedNames(bool noting)
{
    m_noting = noting;
}

std::vector<std::vector<SizeWalk::LinkedName>> SizeWalk::takeLinkedNames()
{
    return std::exchange(m_noted, {});
}

void SizeWalk::lookThroughHook(const QString &name, quint64 &device, quint64 &inode, bool &mountRoot)
{
    if (const LookHook hook = s_lookHook.load(std::memory_order_relaxed))
        hook(FileName::encode(name).constData(), device, inode, mountRoot);
}

qint64 SizeWalk::count(const FileStatus &status)
{
    if (!status.exists)
        return 0;
    if (status.kind != FileStatus::Kind::Directory && status.links > 1
        && !m_links.first(status.device, status.inode, 0))
        return 0;
    return status.allocated;
}
