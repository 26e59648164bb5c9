#include "FolderTreeScanner.h"

#include "foundation/FileSystemService.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

// A node before its size is known: a folder at the depth limit waits for its probe, a listed folder
// for its children. order is the listing position, so the final sort breaks ties as a stable sort would.
struct FolderTreeScanner::Node {
    QString name;
    QString path;
    bool isDirectory = true;
    qint64 size = 0;      // files and folders that were not opened: final
    qsizetype probe = -1; // index into the probe table, for a folder at the depth limit
    bool listed = false;
    qint64 settledTotal = 0; // sizes of the children that need no probe, also of those dropped early
    qsizetype entryCount = 0; // every child listed, also those dropped
    std::vector<Node> children;
    qsizetype order = 0;
    FileStatus status; // what the listing saw of the item itself
};

FolderTreeScanner::FolderTreeScanner(const std::atomic<bool> &stop, SizeProbe probe, BatchProbe batch,
                                     int probeConcurrency)
    : m_stop(stop)
    , m_probe(std::move(probe))
    , m_batch(std::move(batch))
    , m_probeConcurrency(std::max(1, probeConcurrency))
{
}

int FolderTreeScanner::defaultConcurrency()
{
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

FileEntry FolderTreeScanner::scan(const QString &path, int depth, int maxDepth)
{
    m_probePaths.clear();
    m_probeParents.clear();
    m_probeSizes.clear();
    Node root = walk(path, FileSystemService::lastPathComponent(path), depth, maxDepth, {});
    root.status = FileStatus::of(path);
    runProbes();
    return finish(root);
}

FolderTreeScanner::Node FolderTreeScanner::walk(const QString &path, const QString &name, int depth, int maxDepth,
                                                const QString &parent)
{
    Node node;
    node.name = name;
    node.path = path;
    if (m_stop.load())
        return node;
    if (depth >= maxDepth) {
        node.probe = m_probePaths.size();
        m_probePaths.append(path);
        if (!parent.isEmpty() && (m_probeParents.isEmpty() || m_probeParents.constLast() != parent))
            m_probeParents.append(parent);
        return node;
    }
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(path, false);
    if (!entries)
        return node;

    node.listed = true;
    std::vector<Node> settled;
    qsizetype order = 0;
    for (const DirectoryEntry &entry : *entries) {
        if (!entry.status.exists)
            continue;
        const QString childPath = joinPath(path, entry.name);
        Node child;
        // A symbolic link is an item of its own, counted with its own size and never followed.
        if (entry.status.kind == FileStatus::Kind::Directory) {
            child = walk(childPath, entry.name, depth + 1, maxDepth, path);
        } else {
            child.name = entry.name;
            child.path = childPath;
            child.isDirectory = false;
            child.size = entry.status.size;
        }
        child.order = order++;
        child.status = entry.status;
        const bool waits = child.probe >= 0 || child.listed;
        (waits ? node.children : settled).push_back(std::move(child));
    }
    node.entryCount = order;
    // Of the children whose size is already known only the largest MaxChildren can make the final cut;
    // the rest count in the total only, which keeps a folder of a million files small while probes run.
    auto bySize = [](const Node &a, const Node &b) { return a.size != b.size ? a.size > b.size : a.order < b.order; };
    for (const Node &child : settled)
        node.settledTotal += child.size;
    if (qsizetype(settled.size()) > MaxChildren) {
        std::partial_sort(settled.begin(), settled.begin() + MaxChildren, settled.end(), bySize);
        settled.resize(MaxChildren);
    }
    std::move(settled.begin(), settled.end(), std::back_inserter(node.children));
    return node;
}

void FolderTreeScanner::runProbes()
{
    const qsizetype count = m_probePaths.size();
    m_probeSizes.assign(size_t(count), 0);
    if (count == 0)
        return;

    // Many small folders cost more in process starts than in measuring: ask the batch first when the
    // folders outnumber the probes that could run at once.
    std::vector<qsizetype> pending;
    if (m_batch && count > m_probeConcurrency && !m_stop.load()) {
        const QHash<QString, qint64> measured = m_batch(m_probeParents);
        for (qsizetype i = 0; i < count; ++i) {
            const auto found = measured.constFind(m_probePaths.at(i));
            if (found != measured.cend())
                m_probeSizes[size_t(i)] = found.value();
            else
                pending.push_back(i);
        }
    } else {
        pending.resize(size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            pending[size_t(i)] = i;
    }
    const qsizetype todo = qsizetype(pending.size());
    if (todo == 0)
        return;

    // Helpers borrow idle pool threads only; the caller works too, so a full pool never deadlocks it.
    struct Shared {
        std::atomic<qsizetype> next{0};
        QSemaphore done;
    };
    auto shared = std::make_shared<Shared>();
    auto work = [this, shared, &pending, todo] {
        for (qsizetype n = shared->next.fetch_add(1); n < todo; n = shared->next.fetch_add(1)) {
            const qsizetype i = pending[size_t(n)];
            m_probeSizes[size_t(i)] = m_stop.load() ? 0 : m_probe(m_probePaths.at(i));
        }
    };
    int helpers = 0;
    const int wanted = int(std::min<qsizetype>(m_probeConcurrency - 1, todo - 1));
    for (int i = 0; i < wanted; ++i) {
        const bool started = JobPools::blocking().tryStart([work, shared] {
            work();
            shared->done.release();
        });
        if (!started)
            break;
        ++helpers;
    }
    work();
    shared->done.acquire(helpers);
}

FileEntry FolderTreeScanner::finish(const Node &node) const
{
    FileEntry entry{QUuid::createUuid(), node.name, node.path, node.size, node.isDirectory, std::nullopt};
    entry.device = node.status.device;
    entry.inode = node.status.inode;
    entry.modified = node.status.modified;
    if (node.probe >= 0) {
        entry.size = m_probeSizes[size_t(node.probe)];
        return entry;
    }
    if (!node.listed)
        return entry;

    struct Finished {
        FileEntry entry;
        qsizetype order;
    };
    std::vector<Finished> children;
    children.reserve(node.children.size());
    qint64 total = node.settledTotal;
    for (const Node &child : node.children) {
        FileEntry done = finish(child);
        if (child.probe >= 0 || child.listed)
            total += done.size;
        children.push_back({std::move(done), child.order});
    }
    std::sort(children.begin(), children.end(), [](const Finished &a, const Finished &b) {
        return a.entry.size != b.entry.size ? a.entry.size > b.entry.size : a.order < b.order;
    });
    if (qsizetype(children.size()) > MaxChildren)
        children.resize(size_t(MaxChildren));
    QList<FileEntry> kept;
    kept.reserve(qsizetype(children.size()));
    for (Finished &child : children)
        kept.append(std::move(child.entry));
    entry.size = total;
    entry.children = std::move(kept);
    entry.itemCount = node.entryCount;
    return entry;
}
