#include "PartialCopies.h"

#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/InFlightRecord.h"
#include "platform/LeftoverRecovery.h"
#include "platform/MountBoundary.h"
#include "platform/TreeRemover.h"

#include <QByteArrayList>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <fcntl.h>
#include <optional>
#include <unistd.h>
#include <utility>

namespace {

constexpr char Prefix[] = ".quillmere-partial-";
constexpr qsizetype PrefixLength = qsizetype(sizeof Prefix - 1);
constexpr qsizetype MaxDigits = 16;
constexpr qsizetype MaxSweptFolders = 4096;

// The partial names held by this process, and the folders it has looked through.
class Registry
{
public:
    static Registry &shared()
    {
        static Registry registry;
        return registry;
    }

    // False when the name is held already.
    bool hold(const QByteArray &name)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_names.contains(name))
            return false;
        m_names.insert(name);
        return true;
    }
    void release(const QByteArray &name)
    {
        const QMutexLocker lock(&m_mutex);
        m_names.remove(name);
    }

    // True the first time a folder is asked about.
    bool firstSweep(const FileStatus &folder)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_swept.size() >= MaxSweptFolders)
            m_swept.clear();
        const qsizetype before = m_swept.size();
        m_swept.insert({folder.device, folder.inode});
        return m_swept.size() != before;
    }
    void forgetSwept()
    {
        const QMutexLocker lock(&m_mutex);
        m_swept.clear();
    }

private:
    QMutex m_mutex;
    QSet<QByteArray> m_names;
    QSet<std::pair<quint64, quint64>> m_swept;
};

QByteArray freshName()
{
    return Prefix + QByteArray::number(QRandomGenerator::system()->generate64(), 16);
}

} // namespace

PartialCopies::Name::Name()
{
    do {
        m_name = freshName();
    } while (!Registry::shared().hold(m_name));
}

PartialCopies::Name::~Name()
{
    Registry::shared().release(m_name);
}

bool PartialCopies::isPartialName(const QByteArray &name)
{
    if (!name.startsWith(Prefix))
        return false;
    const qsizetype digits = name.size() - PrefixLength;
    if (digits < 1 || digits > MaxDigits)
        return false;
    for (qsizetype i = PrefixLength; i < name.size(); ++i) {
        const char c = name.at(i);
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

void PartialCopies::removeLeftovers(const QByteArray &folder)
{
    // The folder the copy goes into, reached as the copy reaches it; everything inside only through it.
    const FolderHandle handle = FolderHandle::reach(folder);
    const FileStatus self = handle.status();
    if (!self.exists || !Registry::shared().firstSweep(self))
        return;
    const std::optional<QByteArrayList> names = handle.names();
    if (!names)
        return;
    const MountBoundary mounts;
    const uid_t user = ::geteuid();
    // Read only when a partial copy is found: those another process of ours is making now.
    std::optional<QSet<QByteArray>> live;
    for (const QByteArray &name : *names) {
        // Held while it is removed, so no copy of ours starts under that name meanwhile.
        if (!isPartialName(name) || !Registry::shared().hold(name))
            continue;
        if (!live)
            live = LeftoverRecovery::livePartialCopyNames(InFlightRecord::runsFolder());
        const FileStatus entry = handle.entryStatus(name);
        if (entry.exists && entry.owner == user && !live->contains(name))
            TreeRemover::removeAt(handle.descriptor(), name, entry.device, entry.inode, mounts);
        Registry::shared().release(name);
    }
}

void PartialCopies::forgetSweptFoldersForTesting()
{
    Registry::shared().forgetSwept();
}
