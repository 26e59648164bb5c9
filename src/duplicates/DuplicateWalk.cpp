#include "DuplicateWalk.h"

#include "duplicates/DuplicateIgnoreRules.h"
#include "platform/FileName.h"
#include "platform/PseudoDevices.h"
#include "platform/RawDirectory.h"

#include <QByteArrayList>
#include <QSet>
#include <QVarLengthArray>

#include <memory>
#include <queue>

namespace {

class Walker
{
public:
    Walker(qint64 minFileSize, const std::atomic<bool> &cancel, const DuplicateWalk::FolderCallback &folderEntered,
           DuplicateWalk::Result &result)
        : m_minFileSize(minFileSize)
        , m_cancel(cancel)
        , m_folderEntered(folderEntered)
        , m_result(result)
    {
    }

    // Opens every root that is walked; each is known as listed before any walk starts, so a walk never goes into
    // another root (that root lists its own files) and a root named twice is walked once.
    void addRoots(const QStringList &roots, const QStringList &ignorePaths)
    {
        for (const QString &root : roots) {
            DuplicateIgnoreRules rules(ignorePaths, root);
            // The root's last component; "/" for the file system's root, which no name rule can match.
            const QString name = root.section(u'/', -1, -1, QString::SectionSkipEmpty);
            if (rules.matches(root, name.isEmpty() ? root : name))
                continue;
            const QByteArray path = FileName::encode(root);
            auto folder = std::make_unique<RawDirectory>(path, &m_cancel);
            if (!folder->isOpen())
                continue;
            const RawDirectory::Status self = folder->status();
            if (m_pseudo.contains(self.device) || !markListed(self))
                continue;
            QByteArray real = folder->path();
            if (!real.isEmpty() && !real.endsWith('/'))
                real.append('/');
            m_realRoots.append(real);
            m_roots.push_back({path, std::move(rules), std::move(folder), self.device});
        }
    }

    void walk()
    {
        for (size_t i = 0; i < m_roots.size() && !cancelled(); ++i) {
            Root &root = m_roots[i];
            m_root = int(i);
            m_rules = root.rules;
            m_path = root.path;
            m_baseParent = DuplicateWalk::NoParent;
            walkFolder(*root.folder, 0, 0, root.device, false);
            root.folder.reset();
        }
        while (!m_links.empty() && !cancelled()) {
            const Link link = m_links.top();
            m_links.pop();
            walkLink(link);
        }
    }

    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }

private:
    struct Root
    {
        QByteArray path;
        DuplicateIgnoreRules rules;
        std::unique_ptr<RawDirectory> folder;
        quint64 device = 0;
    };

    // One folder on the walk's path; its name is m_path from nameStart to the next level's start.
    struct Level {
        quint64 device = 0;
        qsizetype nameStart = 0;
        quint32 folder = DuplicateWalk::NoParent; // in the result, once a file below needs it
        bool outside = false;
    };

    // A link to a folder, walked once the roots' own trees are.
    struct Link
    {
        QByteArray path; // as the walk reached it
        qsizetype nameStart = 0;
        quint32 parent = DuplicateWalk::NoParent; // the folder holding it, in the result
        int depth = 0;
        int root = 0;
        quint64 order = 0;
        // The shallowest first, then in the order met: a priority queue puts the greatest on top.
        bool operator<(const Link &other) const
        {
            return depth != other.depth ? depth > other.depth : order > other.order;
        }
    };

    // False when the folder was listed before.
    bool markListed(const RawDirectory::Status &folder)
    {
        const qsizetype before = m_listed.size();
        m_listed.insert({folder.device, folder.inode});
        return m_listed.size() != before;
    }

    bool isInsideRoots(const QByteArray &realPath) const
    {
        for (const QByteArray &root : m_realRoots) {
            if (!root.isEmpty() && (realPath.startsWith(root) || realPath + '/' == root))
                return true;
        }
        return false;
    }

    void walkLink(const Link &link)
    {
        const Root &root = m_roots[size_t(link.root)];
        m_rules = root.rules;
        m_path = link.path;
        RawDirectory folder(m_path, &m_cancel);
        if (!folder.isOpen())
            return;
        const RawDirectory::Status self = folder.status();
        if (m_pseudo.contains(self.device) || m_listed.contains({self.device, self.inode}))
            return;
        // Shown for what it is: a folder outside every root by its own path, which the ignore rules are asked about.
        const QByteArray real = folder.path();
        const bool outside = real.isEmpty() || !isInsideRoots(real);
        qsizetype nameStart = link.nameStart;
        m_baseParent = link.parent;
        if (outside && !real.isEmpty()) {
            // The names below "/" follow its "/" of their own.
            m_path = real == "/" ? QByteArray() : real;
            nameStart = 0;
            m_baseParent = DuplicateWalk::NoParent;
            if (!m_rules.isEmpty()
                && m_rules.matches(FileName::decode(real), FileName::decode(real.mid(real.lastIndexOf('/') + 1))))
                return;
        }
        markListed(self);
        walkFolder(folder, link.depth, nameStart, self.device, outside);
    }

    void walkFolder(RawDirectory &folder, int depth, qsizetype nameStart, quint64 device, bool outside)
    {
        if (m_folderEntered)
            m_folderEntered(m_path.isEmpty() ? QByteArray("/") : m_path);
        m_levels.push_back({device, nameStart, DuplicateWalk::NoParent, outside});

        RawDirectory::Type type = RawDirectory::Type::Unknown;
        qsizetype nameLength = 0;
        while (const char *name = folder.nextEntry(&type, &nameLength)) {
            if (cancelled())
                break;
            if (name[0] == '.')
                continue;
            if (type == RawDirectory::Type::Unknown)
                type = folder.entryStatus(name, false).type;

            if (type == RawDirectory::Type::Regular) {
                addFile(folder, name, nameLength);
            } else if (type == RawDirectory::Type::Directory) {
                enterChild(folder, name, nameLength, depth + 1);
            } else if (type == RawDirectory::Type::SymbolicLink) {
                if (depth + 1 < DuplicateWalk::MaxDepth
                    && folder.entryStatus(name, true).type == RawDirectory::Type::Directory)
                    noteLink(name, nameLength, depth + 1);
            }
        }
        m_levels.pop_back();
        m_listedLevels = qMin(m_listedLevels, m_levels.size());
    }

    void enterChild(RawDirectory &parent, const char *name, qsizetype nameLength, int depth)
    {
        if (depth >= DuplicateWalk::MaxDepth)
            return;
        const qsizetype parentLength = m_path.size();
        m_path.append('/').append(name, nameLength);
        if (!m_rules.isEmpty() && m_rules.matches(FileName::decode(m_path), FileName::decode(name, nameLength))) {
            m_path.truncate(parentLength);
            return;
        }
        // Out of descriptors, the opening waits for one: a folder is never skipped for want of them. A link put in
        // the folder's place meanwhile is not followed here.
        RawDirectory child(parent, name, false, &m_cancel);
        if (child.isOpen()) {
            const RawDirectory::Status self = child.status();
            const Level &above = m_levels.back();
            // Only where the device changes can the kernel's own file systems begin.
            if ((self.device == above.device || !m_pseudo.contains(self.device)) && markListed(self))
                walkFolder(child, depth, parentLength + 1, self.device, above.outside);
        }
        m_path.truncate(parentLength);
    }

    void noteLink(const char *name, qsizetype nameLength, int depth)
    {
        Link link;
        link.nameStart = m_path.size() + 1;
        link.path.reserve(link.nameStart + nameLength);
        link.path.append(m_path).append('/').append(name, nameLength);
        if (!m_rules.isEmpty() && m_rules.matches(FileName::decode(link.path), FileName::decode(name, nameLength)))
            return;
        link.parent = currentFolder();
        link.depth = depth;
        link.root = m_root;
        link.order = m_linkOrder++;
        m_links.push(std::move(link));
    }

    void addFile(const RawDirectory &folder, const char *name, qsizetype nameLength)
    {
        const RawDirectory::Status status = folder.entryStatus(name, false);
        if (status.type != RawDirectory::Type::Regular || status.size < m_minFileSize)
            return;
        DuplicateWalk::File file;
        file.size = status.size;
        file.inode = status.inode;
        file.folder = currentFolder();
        file.device = deviceIndex(status.device);
        file.name = addName(name, nameLength);
        m_result.files.push_back(file);
    }

    // The current folder's index in the result, adding it and the folders above it on first use.
    quint32 currentFolder()
    {
        for (size_t i = m_listedLevels; i < m_levels.size(); ++i) {
            Level &level = m_levels[i];
            const qsizetype nameEnd = i + 1 < m_levels.size() ? m_levels[i + 1].nameStart - 1 : m_path.size();
            DuplicateWalk::Folder folder;
            folder.name = addName(m_path.constData() + level.nameStart, nameEnd - level.nameStart);
            folder.parent = i == 0 ? m_baseParent : m_levels[i - 1].folder;
            folder.outside = level.outside;
            level.folder = quint32(m_result.folders.size());
            m_result.folders.push_back(folder);
        }
        m_listedLevels = m_levels.size();
        return m_levels.back().folder;
    }

    quint32 deviceIndex(quint64 device)
    {
        std::vector<quint64> &devices = m_result.devices;
        if (m_lastDevice < devices.size() && devices[m_lastDevice] == device)
            return quint32(m_lastDevice);
        for (m_lastDevice = 0; m_lastDevice < devices.size(); ++m_lastDevice) {
            if (devices[m_lastDevice] == device)
                return quint32(m_lastDevice);
        }
        devices.push_back(device);
        return quint32(m_lastDevice);
    }

    qint64 addName(const char *name, qsizetype length)
    {
        const qint64 offset = m_result.names.size();
        m_result.names.append(name, length).append('\0');
        return offset;
    }

    const qint64 m_minFileSize;
    const std::atomic<bool> &m_cancel;
    const DuplicateWalk::FolderCallback &m_folderEntered;
    DuplicateWalk::Result &m_result;

    std::vector<Root> m_roots;
    QByteArrayList m_realRoots; // each ending in "/"; empty where it cannot be told
    QSet<std::pair<quint64, quint64>> m_listed; // device and inode of every folder listed or about to be
    PseudoDevices m_pseudo;
    std::priority_queue<Link> m_links;
    quint64 m_linkOrder = 0;

    int m_root = 0;
    DuplicateIgnoreRules m_rules;
    QByteArray m_path;
    quint32 m_baseParent = DuplicateWalk::NoParent; // the result's folder holding the walk's first level
    std::vector<Level> m_levels;
    size_t m_listedLevels = 0; // levels from the root down that are in the result
    size_t m_lastDevice = 0;
};

} // namespace

QByteArray DuplicateWalk::Result::path(const File &file) const
{
    QVarLengthArray<quint32, MaxDepth + 1> chain;
    for (quint32 folder = file.folder; folder != NoParent; folder = folders[folder].parent)
        chain.append(folder);
    QByteArray path;
    for (qsizetype i = chain.size() - 1; i >= 0; --i)
        path.append(names.constData() + folders[chain[i]].name).append('/');
    return path.append(name(file));
}

DuplicateWalk::Result DuplicateWalk::run(const QStringList &roots, const QStringList &ignorePaths,
                                         qint64 minFileSize, const std::atomic<bool> &cancel,
                                         const FolderCallback &folderEntered)
{
    Result result;
    Walker walker(minFileSize, cancel, folderEntered, result);
    walker.addRoots(roots, ignorePaths);
    walker.walk();
    result.cancelled = walker.cancelled();
    return result;
}
