/*
 * Finds a bare command name's executable by going through absolute folders in order, using
 * listings of their names to skip folders that cannot hold it. namesIn keeps one process-wide
 * listing per folder, reused while the folder's device, inode and modification time are unchanged.
 * Each object takes its folders' listings at its first find and keeps them, and remembers every
 * answer per name. A listed name is accepted only once a status look shows a regular file and
 * access grants execute permission.
 */
#include "platform/ProgramSearchPath.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

#include <QDir>
#include <QMutex>

#include <unistd.h>

namespace {

// A folder's names as last listed, with what the folder was then.
struct KnownFolder
{
    quint64 device = 0;
    quint64 inode = 0;
    QDateTime modified;
    std::shared_ptr<const QSet<QString>> names;
};

// Anything that is not a folder gives an empty set, which is not kept. The lock is dropped while
// listing, so two threads may list one folder at once; the later insert wins.
std::shared_ptr<const QSet<QString>> namesIn(const QString &folder)
{
    static QMutex mutex;
    static QHash<QString, KnownFolder> known;
    const FileStatus status = FileStatus::ofTarget(folder);
    if (!status.isDirectory())
        return std::make_shared<const QSet<QString>>();
    {
        const QMutexLocker lock(&mutex);
        const auto found = known.constFind(folder);
        // Adding or removing a name changes the folder's modification time, so matching identity
        // and time means the kept listing still holds.
        if (found != known.cend() && found->device == status.device && found->inode == status.inode
            && found->modified == status.modified)
            return found->names;
    }
    auto names = std::make_shared<QSet<QString>>();
    RawDirectory directory(FileName::encode(folder));
    RawDirectory::Type type = RawDirectory::Type::Unknown;
    qsizetype length = 0;
    while (directory.isOpen()) {
        const char *name = directory.nextEntry(&type, &length);
        if (!name)
            break;
        // Only entries the listing calls folders are left out; links and Unknown types stay, for
        // find's status look to judge.
        if (type != RawDirectory::Type::Directory)
            names->insert(FileName::decode(QByteArray(name, length)));
    }
    const QMutexLocker lock(&mutex);
    known.insert(folder, {status.device, status.inode, status.modified, names});
    return names;
}

} // namespace

ProgramSearchPath::ProgramSearchPath(const QStringList &folders)
{
    for (const QString &folder : folders) {
        const QString clean = QDir::cleanPath(folder);
        // Duplicates are judged after cleaning: "/usr/bin/" and "/usr/bin" both clean to
        // "/usr/bin" and are kept once.
        if (folder.startsWith(u'/') && !m_folders.contains(clean))
            m_folders.append(clean);
    }
}

QStringList ProgramSearchPath::fromEnvironment(const QStringList &extra)
{
    QStringList folders;
    for (const QString &folder : FileName::decode(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts)) {
        if (folder.startsWith(u'/') && !folders.contains(QDir::cleanPath(folder)))
            folders.append(QDir::cleanPath(folder));
    }
    for (const QString &folder : extra) {
        if (folder.startsWith(u'/') && !folders.contains(QDir::cleanPath(folder)))
            folders.append(QDir::cleanPath(folder));
    }
    return folders;
}

QString ProgramSearchPath::find(const QString &name) const
{
    // A name with a slash is a path, not a name to search for, and "." and ".." name folders.
    if (name.isEmpty() || name.contains(u'/') || name == QLatin1String(".") || name == QLatin1String(".."))
        return QString();
    if (const auto known = m_found.constFind(name); known != m_found.cend())
        return *known;
    // m_names is filled once, index for index with m_folders, so a folder that changes later is
    // not seen again by this object.
    if (m_names.isEmpty()) {
        for (const QString &folder : m_folders)
            m_names.append(namesIn(folder));
    }
    QString found;
    for (qsizetype i = 0; i < m_folders.size() && found.isEmpty(); ++i) {
        if (!m_names.at(i)->contains(name))
            continue;
        const QString path = m_folders.at(i) + u'/' + name;
        const FileStatus target = FileStatus::ofTarget(path);
        if (target.exists && target.kind == FileStatus::Kind::Regular
            && ::access(FileName::encode(path).constData(), X_OK) == 0)
            found = path;
    }
    // An empty answer is kept too, so a program not found is not looked for again by this object.
    m_found.insert(name, found);
    return found;
}
