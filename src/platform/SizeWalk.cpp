#include "SizeWalk.h"

#include "platform/JobPools.h"

#include <QThread>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

constexpr int FolderOpenFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
// Folders one thread keeps open on its way down; deeper folders go to the queue, so a very deep tree cannot run the
// process out of descriptors.
constexpr int MaxHeldDepth = 48;
// A walk stays on the caller's thread until it has met this many folders: small walks start no helper.
constexpr qint64 SpawnAfterFolders = 16;
// Tasks waiting beyond this many are not worth handing out: every thread has work.
constexpr size_t QueueWanted = 64;
constexpr size_t ListingBufferBytes = 64 * 1024;

// A folder's descriptor shared by the queued tasks that open entries relative to it.
struct SharedFolder {
    int descriptor;
    explicit SharedFolder(int fd)
        : descriptor(fd)
    {
    }
    ~SharedFolder() { ::close(descriptor); }
    SharedFolder(const SharedFolder &) = delete;
    SharedFolder &operator=(const SharedFolder &) = delete;
};

qint64 allocatedBytes(const struct stat &status)
{
    return qint64(status.st_blocks) * 512;
}

qint64 modifiedMs(const struct stat &status)
{
    return qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000;
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

int openFolder(int parent, const char *name)
{
    int descriptor;
    do {
        descriptor = ::openat(parent, name, FolderOpenFlags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

} // namespace

struct SizeWalk::Links {
    struct Key {
        quint64 device;
        quint64 inode;
        quint64 scope;
        bool operator==(const Key &other) const = default;
    };
    struct Hash {
        size_t operator()(const Key &key) const
        {
            return std::hash<quint64>()(key.inode ^ (key.device * 0x9e3779b97f4a7c15ULL) ^ (key.scope << 17));
        }
    };

    // True the first time the inode is met in scope.
    bool first(quint64 device, quint64 inode, quint64 scope)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return seen.insert({device, inode, scope}).second;
    }

    std::mutex mutex;
    std::unordered_set<Key, Hash> seen;
};

// One measure() call: the items' running sums and the queue of folders the threads share.
struct SizeWalk::Run {
    struct Sums {
        std::atomic<qint64> bytes{0};
        std::atomic<qint64> files{0};
        std::atomic<qint64> folders{0};
        std::atomic<qint64> others{0};
        std::atomic<qint64> unreadable{0};
    };
    struct Local {
        qint64 bytes = 0;
        qint64 files = 0;
        qint64 folders = 0;
        qint64 others = 0;
        qint64 unreadable = 0;
    };
    // A folder still to walk: name opened relative to parent, or a path when there is no parent.
    struct Task {
        std::shared_ptr<SharedFolder> parent;
        std::string name;
        int item = 0;
    };
    // What one thread reuses from folder to folder.
    struct Scratch {
        std::vector<char> listing = std::vector<char>(ListingBufferBytes);
        std::vector<char> names; // entry names of the folders on the way down, NUL-ended
    };

    Run(SizeWalk &walk, const std::vector<Item> &items, std::vector<quint64> scopes)
        : walk(walk)
        , items(items)
        , scopes(std::move(scopes))
        , sums(new Sums[items.size()])
        , maxHelpers(std::max(0, walk.m_threads - 1))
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

    void countEntry(const struct stat &status, int item, Local &local)
    {
        const std::optional<qint64> &before = items[size_t(item)].modifiedBeforeMs;
        if (S_ISREG(status.st_mode)) {
            if (before && !(modifiedMs(status) < *before))
                return;
            ++local.files;
        } else {
            ++local.others;
            if (before)
                return;
        }
        if (status.st_nlink > 1
            && !walk.m_links->first(quint64(status.st_dev), quint64(status.st_ino), scopes[size_t(item)]))
            return;
        local.bytes += allocatedBytes(status);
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
        const bool started = JobPools::blocking().tryStart([this] {
            workLoop();
            std::lock_guard<std::mutex> lock(mutex);
            if (--helpersRunning == 0)
                helpersGone.notify_all();
        });
        if (!started) {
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
                task.parent.reset();
                lock.lock();
                --busy;
                continue;
            }
            if (busy == 0) {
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

    void runTask(const Task &task, Scratch &scratch)
    {
        if (walk.isStopped())
            return;
        const int descriptor = openFolder(task.parent ? task.parent->descriptor : AT_FDCWD, task.name.c_str());
        if (descriptor < 0) {
            sums[size_t(task.item)].unreadable.fetch_add(1, std::memory_order_relaxed);
            return;
        }
        walkFolder(descriptor, task.item, 0, scratch);
    }

    // Counts the entries of an open folder, then walks its subfolders; closes the descriptor.
    void walkFolder(int descriptor, int item, int depth, Scratch &scratch)
    {
        if (walk.isStopped()) {
            ::close(descriptor);
            return;
        }
        foldersMet.fetch_add(1, std::memory_order_relaxed);
        const bool countFolderBytes = !items[size_t(item)].modifiedBeforeMs;
        std::vector<char> &names = scratch.names;
        const size_t namesFrom = names.size();
        Local local;
        for (;;) {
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
                struct stat status;
                if (::fstatat(descriptor, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
                    ++local.unreadable;
                    continue;
                }
                if (S_ISDIR(status.st_mode)) {
                    ++local.folders;
                    if (countFolderBytes)
                        local.bytes += allocatedBytes(status);
                    names.insert(names.end(), name, name + std::strlen(name) + 1);
                    continue;
                }
                countEntry(status, item, local);
            }
        }
        add(item, local);

        std::shared_ptr<SharedFolder> shared;
        const size_t namesTo = names.size();
        for (size_t at = namesFrom; at < namesTo;) {
            // The names may move while a subfolder is walked: keep the offset, not a pointer.
            const size_t length = std::strlen(names.data() + at);
            const size_t nameAt = at;
            at += length + 1;
            if (shouldShare(depth)) {
                if (!shared) {
                    const int copy = ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
                    if (copy >= 0)
                        shared = std::make_shared<SharedFolder>(copy);
                }
                if (shared) {
                    share({shared, std::string(names.data() + nameAt, length), item});
                    continue;
                }
            }
            const int child = openFolder(descriptor, names.data() + nameAt);
            if (child < 0) {
                sums[size_t(item)].unreadable.fetch_add(1, std::memory_order_relaxed);
                continue;
            }
            walkFolder(child, item, depth + 1, scratch);
        }
        names.resize(namesFrom);
        ::close(descriptor);
    }

    SizeWalk &walk;
    const std::vector<Item> &items;
    const std::vector<quint64> scopes;
    std::unique_ptr<Sums[]> sums;
    const int maxHelpers;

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
};

SizeWalk::SizeWalk(const std::atomic<bool> *alsoStop, int threads)
    : m_alsoStop(alsoStop)
    , m_threads(std::max(1, threads))
    , m_links(std::make_unique<Links>())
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
    ++m_measures;
    std::vector<quint64> scopes(items.size(), 0);
    if (scope == LinkScope::PerItem) {
        for (size_t i = 0; i < items.size(); ++i)
            scopes[i] = (quint64(m_measures) << 32) | quint64(i + 1);
    }
    Run run(*this, items, std::move(scopes));
    std::vector<Totals> totals(items.size());

    // The items themselves, as `du` counts what it is given: a link is the link, a folder its own blocks.
    size_t folders = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        struct stat status;
        if (items[i].path.isEmpty()
            || ::fstatat(AT_FDCWD, items[i].path.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        totals[i].exists = true;
        totals[i].isFolder = S_ISDIR(status.st_mode);
        Run::Local local;
        if (totals[i].isFolder) {
            if (!items[i].modifiedBeforeMs)
                local.bytes = allocatedBytes(status);
            run.queue.push_back({nullptr, items[i].path.toStdString(), int(i)});
            ++folders;
        } else {
            run.countEntry(status, int(i), local);
        }
        run.add(int(i), local);
    }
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
    return totals;
}

qint64 SizeWalk::count(const FileStatus &status)
{
    if (!status.exists)
        return 0;
    if (status.kind != FileStatus::Kind::Directory && status.links > 1
        && !m_links->first(status.device, status.inode, 0))
        return 0;
    return status.allocated;
}
