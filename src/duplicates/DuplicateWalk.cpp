#include "DuplicateWalk.h"

#include "duplicates/DuplicateIgnoreRules.h"
#include "platform/FileName.h"
#include "platform/RawDirectory.h"

#include <QVarLengthArray>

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

    void walkRoot(const QString &root, const QStringList &ignorePaths)
    {
        m_rules = DuplicateIgnoreRules(ignorePaths, root);
        // The root's last component; "/" for the file system's root, which no name rule can match.
        const QString name = root.section(u'/', -1, -1, QString::SectionSkipEmpty);
        if (m_rules.matches(root, name.isEmpty() ? root : name))
            return;
        m_path = FileName::encode(root);
        RawDirectory folder(m_path, &m_cancel);
        if (folder.isOpen())
            walkFolder(folder, 0, 0);
    }

    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }

private:
    // One folder on the walk's path; its name is m_path from nameStart to the next level's start.
    struct Level {
        quint64 device = 0;
        quint64 inode = 0;
        qsizetype nameStart = 0;
        quint32 folder = DuplicateWalk::NoParent; // in the result, once a file below needs it
    };

    void walkFolder(RawDirectory &folder, int depth, qsizetype nameStart)
    {
        const RawDirectory::Status self = folder.status();
        // A folder already on the path (reached again through a link) would only repeat itself.
        for (const Level &level : m_levels) {
            if (level.device == self.device && level.inode == self.inode)
                return;
        }
        if (m_folderEntered)
            m_folderEntered(m_path);
        m_levels.push_back({self.device, self.inode, nameStart});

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
        // Out of descriptors, the opening waits for one: a folder is never skipped for want of them.
        RawDirectory child(parent, name, true, &m_cancel);
        if (child.isOpen())
            walkFolder(child, depth, parentLength + 1);
        m_path.truncate(parentLength);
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
            folder.parent = i == 0 ? DuplicateWalk::NoParent : m_levels[i - 1].folder;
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

    DuplicateIgnoreRules m_rules;
    QByteArray m_path;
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
    for (const QString &root : roots) {
        if (walker.cancelled())
            break;
        walker.walkRoot(root, ignorePaths);
    }
    result.cancelled = walker.cancelled();
    return result;
}
