#include "DuplicateWalk.h"

#include "duplicates/DuplicateIgnoreRules.h"
#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/RawDirectory.h"

#include <QSet>

#include <utility>

namespace {

using Identity = std::pair<quint64, quint64>; // device, inode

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

    void walkRoot(const QString &root, const QStringList &ignorePaths)
    {
        m_rules = DuplicateIgnoreRules(ignorePaths, root);
        if (m_rules.matches(root, FileSystemService::lastPathComponent(root)))
            return;
        m_path = FileName::encode(root);
        RawDirectory folder(m_path);
        if (folder.isOpen())
            walkFolder(folder, 0);
    }

    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }

private:
    void walkFolder(RawDirectory &folder, int depth)
    {
        const RawDirectory::Status self = folder.status();
        const Identity identity{self.device, self.inode};
        // A folder already on the path (reached again through a link) would only repeat itself.
        for (const Identity &ancestor : m_ancestors) {
            if (ancestor == identity)
                return;
        }
        if (m_folderEntered)
            m_folderEntered(m_path);
        m_ancestors.push_back(identity);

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
                if (folder.entryStatus(name, true).type == RawDirectory::Type::Directory)
                    enterChild(folder, name, nameLength, depth + 1);
            }
        }
        m_ancestors.pop_back();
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
        RawDirectory child(parent, name);
        if (child.isOpen())
            walkFolder(child, depth);
        m_path.truncate(parentLength);
    }

    void addFile(const RawDirectory &folder, const char *name, qsizetype nameLength)
    {
        const RawDirectory::Status status = folder.entryStatus(name, false);
        if (status.type != RawDirectory::Type::Regular || status.size < m_minFileSize)
            return;
        if (m_seen.contains({status.device, status.inode}))
            return;
        m_seen.insert({status.device, status.inode});

        DuplicateCandidate file;
        file.size = status.size;
        file.device = status.device;
        file.inode = status.inode;
        file.pathOffset = m_result.paths.size();
        m_result.paths.append(m_path).append('/').append(name, nameLength);
        file.pathLength = m_result.paths.size() - file.pathOffset;
        m_result.files.push_back(file);
    }

    const qint64 m_minFileSize;
    const std::atomic<bool> &m_cancel;
    const DuplicateWalk::FolderCallback &m_folderEntered;
    DuplicateWalk::Result &m_result;

    DuplicateIgnoreRules m_rules;
    QByteArray m_path;
    std::vector<Identity> m_ancestors;
    QSet<Identity> m_seen;
};

} // namespace

DuplicateWalk::Result DuplicateWalk::run(const QStringList &roots, const QStringList &ignorePaths,
                                         qint64 minFileSize, const std::atomic<bool> &cancel,
                                         const FolderCallback &folderEntered)
{
    Result result;
    Walker walker(minFileSize, cancel, folderEntered, result);
    for (const QString &root : roots) {
        if (walker.cancelled())
            break;
        walker.walkRoot(root, ignorePaths);
    }
    result.cancelled = walker.cancelled();
    return result;
}
