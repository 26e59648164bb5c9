#include "FolderTreeScanner.h"

#include "foundation/FileEntryTree.h"
#include "foundation/FileSystemService.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"
#include "platform/MountBoundary.h"

#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

// Entries looked at between two looks at the stop flags.
constexpr qsizetype StopCheckInterval = 1024;

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

} // namespace

// A node before its size is known: a folder at the depth limit waits for the walk, a listed folder for its children.
// order is the listing position, so the final sort breaks ties as a stable sort would.
struct FolderTreeScanner::Node
{
    QString name;
    QString path;
    bool isDirectory = true;
    qint64 size = 0; // files and folders that were not opened: final
    qint64 fileSize = 0; // a file's length
    qsizetype limit = -1; // index into the table of folders at the depth limit
    bool listed = false;
    qint64 settledTotal = 0; // the folder's own blocks and the children that need no walk, also those dropped
    qsizetype entryCount = 0; // every child listed, also those dropped
    std::vector<Node> children;
    qsizetype order = 0;
    FileStatus status; // what the listing saw of the item itself
    bool partial = false; // the stop came before the node, or something below it, was measured
    bool unreadable = false; // it could not be listed
    QList<LinkedNames> linked; // a hard-linked file's own name; a listed folder's: those of the children dropped
};

FolderTreeScanner::FolderTreeScanner(SizeWalk &walk, SizeProbe probe, int probeConcurrency)
    : m_walk(walk)
    , m_probe(std::move(probe))
    , m_probeConcurrency(std::max(1, probeConcurrency))
{
}

int FolderTreeScanner::defaultConcurrency()
{
    return std::clamp(QThread::idealThreadCount(), 2, 8);
}

FileEntry FolderTreeScanner::scan(const QString &path, int depth, int maxDepth, const Within &within)
{
    m_limitPaths.clear();
    m_limitAbove.clear();
    m_limitSizes.clear();
    m_limitMeasured.clear();
    m_limitEmpty.clear();
    m_limitLinked.clear();
    // How the folders above were reached is not known: any of them met again is a loop.
    m_way = within.above;
    m_aboveMount = m_way.size();
    m_wayAbove[0].reset();
    m_wayAbove[1].reset();
    for (const LinkedNames &elsewhere : within.countedElsewhere)
        m_walk.markCounted({elsewhere.device, elsewhere.inode});
    // A link given as the folder to scan is looked through, as its listing is.
    const FileStatus status = FileStatus::ofTarget(path);
    const qint64 ownBytes = depth < maxDepth && status.isDirectory() ? m_walk.count(status) : 0;
    Node root = walk(path, FileSystemService::lastPathComponent(path), depth, maxDepth, ownBytes,
                     {status.device, status.inode}, m_aboveMount);
    root.status = status;
    measureAtLimit();
    qint64 counted = 0;
    return finish(root, &counted);
}

FolderTreeScanner::Within FolderTreeScanner::within(const QList<FileEntry> &way, const FileEntry &folder)
{
    Within within;
    within.above.reserve(size_t(way.size()));
    for (const FileEntry &node : way)
        within.above.push_back({node.device, node.inode});
    for (const LinkedNames &names : folder.linked) {
        if (!names.counted)
            within.countedElsewhere.append(names);
    }
    return within;
}

bool FolderTreeScanner::isLoop(const SizeWalk::NodeId &id, bool startsMount) const
{
    // As the size walk tells it: only a mount's root can be a folder on its own way down; below a mount, only the
    // folders above that mount can.
    const auto crossedEnd = m_way.begin() + ptrdiff_t(std::min(m_aboveMount, m_way.size()));
    if (std::find(m_way.begin(), crossedEnd, id) != crossedEnd)
        return true;
    return startsMount && std::find(m_way.begin(), m_way.end(), id) != m_way.end();
}

std::shared_ptr<const SizeWalk::Above> FolderTreeScanner::wayDown(size_t aboveMount)
{
    if (m_way.empty())
        return nullptr;
    // The folders at the limit below one listed folder share its way down.
    std::shared_ptr<const SizeWalk::Above> &shared = m_wayAbove[aboveMount == m_way.size() ? 1 : 0];
    if (!shared || shared->aboveMount != aboveMount)
        shared = std::make_shared<const SizeWalk::Above>(SizeWalk::Above{m_way, aboveMount});
    return shared;
}

FolderTreeScanner::Node FolderTreeScanner::walk(const QString &path, const QString &name, int depth, int maxDepth,
                                                qint64 ownBytes, const SizeWalk::NodeId &id, size_t aboveMount)
{
    Node node;
    node.name = name;
    node.path = path;
    if (m_walk.isStopped()) {
        node.partial = true;
        return node;
    }
    if (depth >= maxDepth) {
        node.limit = m_limitPaths.size();
        m_limitPaths.append(path);
        m_limitAbove.push_back(wayDown(aboveMount));
        return node;
    }
    // A folder that cannot be listed still holds its own blocks, as `du` counts them.
    node.size = ownBytes;
    // Hidden items too: on Linux a home's application data lives in them.
    const std::optional<QList<DirectoryEntry>> entries =
        DirectoryReader::read(path, true, [this] { return m_walk.isStopped(); });
    if (!entries) {
        // A listing cut by the stop measured nothing; one that failed holds the folder's own blocks, and is said.
        if (m_walk.isStopped()) {
            node.size = 0;
            node.partial = true;
        } else {
            node.unreadable = true;
        }
        return node;
    }

    node.listed = true;
    node.settledTotal = ownBytes;
    const size_t outerAboveMount = m_aboveMount;
    m_way.push_back(id);
    m_aboveMount = aboveMount;
    m_wayAbove[0].reset();
    m_wayAbove[1].reset();
    struct WayBack
    {
        FolderTreeScanner *scanner;
        size_t aboveMount;
        ~WayBack()
        {
            scanner->m_way.pop_back();
            scanner->m_aboveMount = aboveMount;
            scanner->m_wayAbove[0].reset();
            scanner->m_wayAbove[1].reset();
        }
    } wayBack{this, outerAboveMount};

    // Of the children whose size is already known only the largest MaxChildren can make the final cut; the rest count
    // in the total only, which keeps a folder of a million files small while it is listed and quick to let go of.
    auto bySize = [](const Node &a, const Node &b) { return a.size != b.size ? a.size > b.size : a.order < b.order; };
    std::vector<Node> settled;
    settled.reserve(size_t(MaxChildren) + 1);
    qsizetype order = 0;
    for (const DirectoryEntry &entry : *entries) {
        // A folder of a million entries answers a stop within milliseconds.
        if (order % StopCheckInterval == 0 && m_walk.isStopped()) {
            Node stopped;
            stopped.name = name;
            stopped.path = path;
            stopped.partial = true;
            return stopped;
        }
        if (!entry.status.exists)
            continue;
        Node child;
        // A symbolic link is an item of its own, counted with its own blocks and never followed.
        if (entry.status.kind == FileStatus::Kind::Directory) {
            SizeWalk::NodeId childId{entry.status.device, entry.status.inode};
            bool mountRoot = entry.status.mountRoot;
            SizeWalk::lookThroughHook(entry.name, childId.device, childId.inode, mountRoot);
            const bool startsMount = MountBoundary::isForeign(mountRoot, childId.device, id.device);
            // Left out with all it holds, as `du` leaves it out; nothing in it was counted.
            if (isLoop(childId, startsMount))
                continue;
            const qint64 childOwn = depth + 1 < maxDepth ? m_walk.count(entry.status) : 0;
            child = walk(joinPath(path, entry.name), entry.name, depth + 1, maxDepth, childOwn, childId,
                         startsMount ? m_way.size() : m_aboveMount);
        } else {
            child.name = entry.name;
            child.path = joinPath(path, entry.name);
            child.isDirectory = false;
            child.size = m_walk.count(entry.status);
            child.fileSize = entry.status.size;
            if (entry.status.links > 1) {
                // Counted here unless another name of it came first.
                child.linked.append({entry.status.device, entry.status.inode, entry.status.allocated, 1,
                                     child.size == entry.status.allocated});
            }
        }
        child.order = order++;
        child.status = entry.status;
        if (child.limit >= 0 || child.listed) {
            node.children.push_back(std::move(child));
            continue;
        }
        node.settledTotal += child.size;
        node.partial = node.partial || child.partial;
        // A heap whose top is the smallest kept child, the one the next larger child replaces.
        settled.push_back(std::move(child));
        std::push_heap(settled.begin(), settled.end(), bySize);
        if (qsizetype(settled.size()) > MaxChildren) {
            std::pop_heap(settled.begin(), settled.end(), bySize);
            node.linked.append(settled.back().linked);
            settled.pop_back();
        }
    }
    node.entryCount = order;
    std::move(settled.begin(), settled.end(), std::back_inserter(node.children));
    return node;
}

void FolderTreeScanner::measureAtLimit()
{
    const size_t count = size_t(m_limitPaths.size());
    m_limitSizes.assign(count, 0);
    m_limitMeasured.assign(count, 0);
    m_limitEmpty.assign(count, 0);
    m_limitUnreadable.assign(count, 0);
    if (m_limitPaths.isEmpty() || m_walk.isStopped())
        return;
    if (m_probe) {
        runProbes();
        return;
    }
    std::vector<SizeWalk::Item> items;
    items.reserve(count);
    for (qsizetype i = 0; i < m_limitPaths.size(); ++i)
        items.push_back({FileName::encode(m_limitPaths.at(i)), std::nullopt, m_limitAbove[size_t(i)]});
    m_walk.setNotingLinkedNames(true);
    const std::vector<SizeWalk::Totals> totals = m_walk.measure(items, SizeWalk::LinkScope::Shared);
    m_walk.setNotingLinkedNames(false);
    std::vector<std::vector<SizeWalk::LinkedName>> linked = m_walk.takeLinkedNames();
    // A stopped walk left its folders part-measured: none of them has a size.
    if (m_walk.isStopped())
        return;
    for (size_t i = 0; i < totals.size(); ++i) {
        m_limitSizes[i] = totals[i].bytes;
        m_limitMeasured[i] = 1;
        m_limitEmpty[i] = totals[i].isEmptyFolder();
        // Nothing inside counted and something not read: the folder itself could not be opened.
        m_limitUnreadable[i] = !totals[i].exists || (totals[i].entries() == 0 && totals[i].unreadable > 0);
    }
    // Each folder's names in one allocation: a tree of many hard links holds many of them.
    m_limitLinked.assign(count, {});
    std::vector<qsizetype> perFolder(count, 0);
    for (const std::vector<SizeWalk::LinkedName> &part : linked) {
        for (const SizeWalk::LinkedName &name : part)
            ++perFolder[size_t(name.item)];
    }
    for (size_t i = 0; i < count; ++i)
        m_limitLinked[i].reserve(perFolder[i]);
    for (std::vector<SizeWalk::LinkedName> &part : linked) {
        for (const SizeWalk::LinkedName &name : part)
            m_limitLinked[size_t(name.item)].append({name.id.device, name.id.inode, name.bytes, 1, name.counted});
        part = {};
    }
    for (QList<LinkedNames> &names : m_limitLinked)
        FileEntryTree::mergeLinked(names);
}

void FolderTreeScanner::runProbes()
{
    const qsizetype count = m_limitPaths.size();
    // Helpers borrow idle pool threads only; the caller works too, so a full pool never deadlocks it.
    struct Shared
    {
        std::atomic<qsizetype> next{0};
        QSemaphore done;
    };
    auto shared = std::make_shared<Shared>();
    auto work = [this, shared, count] {
        for (qsizetype i = shared->next.fetch_add(1); i < count; i = shared->next.fetch_add(1)) {
            if (m_walk.isStopped())
                continue;
            m_limitSizes[size_t(i)] = m_probe(m_limitPaths.at(i));
            // A probe the stop ended gives 0, and one that ended just before cannot be told from it.
            m_limitMeasured[size_t(i)] = !m_walk.isStopped();
        }
    };
    int helpers = 0;
    const int wanted = int(std::min<qsizetype>(m_probeConcurrency - 1, count - 1));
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

FileEntry FolderTreeScanner::finish(const Node &node, qint64 *counted) const
{
    FileEntry entry{QUuid::createUuid(), node.name, node.path, node.size, node.isDirectory, std::nullopt};
    entry.device = node.status.device;
    entry.inode = node.status.inode;
    entry.modified = node.status.modified;
    entry.fileSize = node.fileSize;
    entry.isPartial = node.partial;
    entry.isUnreadable = node.unreadable;
    *counted = node.size;
    if (node.limit >= 0) {
        const size_t at = size_t(node.limit);
        if (!m_limitMeasured[at]) {
            entry.size = 0;
            entry.isPartial = true;
            *counted = 0;
            return entry;
        }
        *counted = m_limitSizes[at];
        entry.size = m_limitEmpty[at] ? 0 : m_limitSizes[at];
        entry.isUnreadable = m_limitUnreadable[at];
        if (at < m_limitLinked.size())
            entry.linked = m_limitLinked[at];
        return entry;
    }
    entry.linked = node.linked;
    if (!node.listed)
        return entry;

    struct Finished
    {
        FileEntry entry;
        qsizetype order;
    };
    std::vector<Finished> children;
    children.reserve(node.children.size());
    qint64 total = node.settledTotal;
    qint64 ownSize = node.size;
    for (const Node &child : node.children) {
        qint64 childCounted = 0;
        FileEntry done = finish(child, &childCounted);
        if (child.limit >= 0 || child.listed) {
            total += childCounted;
            // An empty folder shows 0: its blocks stay with the folder holding it.
            ownSize += childCounted - done.size;
        }
        entry.isPartial = entry.isPartial || done.isPartial;
        children.push_back({std::move(done), child.order});
    }
    std::sort(children.begin(), children.end(), [](const Finished &a, const Finished &b) {
        return a.entry.size != b.entry.size ? a.entry.size > b.entry.size : a.order < b.order;
    });
    if (qsizetype(children.size()) > MaxChildren) {
        // The names below a child left out lie in this folder now.
        for (size_t i = size_t(MaxChildren); i < children.size(); ++i)
            FileEntryTree::gatherLinked(children[i].entry, entry.linked);
        children.resize(size_t(MaxChildren));
    }
    FileEntryTree::mergeLinked(entry.linked);
    QList<FileEntry> kept;
    kept.reserve(qsizetype(children.size()));
    for (Finished &child : children)
        kept.append(std::move(child.entry));
    *counted = total;
    // A folder with no entries measures 0, as nothing in it can be freed.
    const bool empty = node.entryCount == 0 && !entry.isPartial;
    entry.size = empty ? 0 : total;
    entry.children = std::move(kept);
    entry.itemCount = node.entryCount;
    entry.ownSize = empty ? 0 : ownSize; // blocks counted in size but in no child
    return entry;
}
