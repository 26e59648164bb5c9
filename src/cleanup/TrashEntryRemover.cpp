#include "TrashEntryRemover.h"

#include "cleanup/CategoryFolder.h"
#include "foundation/AppLog.h"
#include "platform/FileName.h"
#include "platform/FileReplacer.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/LocalFiles.h"

#include <QByteArrayList>
#include <QByteArrayView>
#include <QDateTime>
#include <QFile>

#include <optional>
#include <utility>

namespace {

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

} // namespace

TrashEntryRemover::TrashEntryRemover(const QString &filesFolder, const QString &infoFolder)
    : m_filesFolder(withoutTrailingSlashes(filesFolder))
    , m_infoFolder(withoutTrailingSlashes(infoFolder))
{
}

TrashEntryRemover::~TrashEntryRemover()
{
    finish();
}

TreeRemover::Outcome TrashEntryRemover::remove(int folderDescriptor, const QByteArray &name, const QString &path,
                                               quint64 device, quint64 inode, const TreeRemover::Progress &progress)
{
    const TreeRemover::Outcome outcome =
        TreeRemover::removeAt(folderDescriptor, name, device, inode, m_mounts, progress);
    const QString item = withoutTrailingSlashes(path);
    const QString prefix = m_filesFolder + u'/';
    if (m_filesFolder.isEmpty() || !item.startsWith(prefix) || item.size() == prefix.size())
        return outcome;
    const QString inside = item.mid(prefix.size());
    const qsizetype slash = inside.indexOf(u'/');
    const QByteArray entry = FileName::encode(slash < 0 ? inside : inside.left(slash));
    // Rewriting directorysizes for each entry made emptying a large Trash quadratic: its lines go at the end.
    // Its record keeps its time when part of a folder went, so a size kept beside that time would be believed.
    if (outcome.ok || outcome.removedEntries > 0)
        m_staleEntries.insert(entry);
    if (!outcome.ok || slash >= 0 || entry != name)
        return outcome;

    // Only the entry's own .trashinfo, never through a link or into a mount.
    if (!m_info)
        m_info = ownFolder(m_infoFolder);
    const FolderHandle &info = *m_info;
    const QByteArray infoName = name + ".trashinfo";
    const FileStatus infoStatus = info.entryStatus(infoName);
    if (infoStatus.exists && infoStatus.kind == FileStatus::Kind::Regular)
        TreeRemover::removeAt(info.descriptor(), infoName, infoStatus.device, infoStatus.inode, m_mounts);
    return outcome;
}

int TrashEntryRemover::removeRecordsWithoutItems(const ItemIdentity &filesFolder)
{
    const QString root = m_infoFolder.section(u'/', 0, -2);
    if (root.isEmpty() || m_filesFolder != root + QLatin1String("/files")
        || m_infoFolder != root + QLatin1String("/info"))
        return 0;
    // info/ beside the very files/ that was emptied: the Trash's own records, not a folder a link or a mount leads to.
    const FolderHandle files = ownFolder(m_filesFolder);
    const FolderHandle info = ownFolder(m_infoFolder);
    if (!files.isOpen() || !filesFolder.matches(files.status()) || !info.isOpen())
        return 0;
    const std::optional<QByteArrayList> names = info.names();
    if (!names)
        return 0;
    constexpr QByteArrayView Suffix(".trashinfo");
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-SettledRecordSeconds);
    int removed = 0;
    for (const QByteArray &name : *names) {
        if (!name.endsWith(Suffix) || name.size() == Suffix.size())
            continue;
        const QByteArray item = name.chopped(Suffix.size());
        const FileStatus record = info.entryStatus(name);
        if (!record.exists || record.kind != FileStatus::Kind::Regular || !record.modified.isValid()
            || record.modified > settled || !files.entryStatus(item).isMissing())
            continue;
        if (TreeRemover::removeAt(info.descriptor(), name, record.device, record.inode, m_mounts).ok) {
            m_staleEntries.insert(item);
            ++removed;
        }
    }
    return removed;
}

FolderHandle TrashEntryRemover::ownFolder(const QString &path)
{
    const CategoryFolder folder = CategoryFolder::open(path, {}, true);
    return folder.isOpen() ? FolderHandle::reopen(folder.handle().descriptor()) : FolderHandle();
}

void TrashEntryRemover::finish()
{
    if (m_staleEntries.isEmpty())
        return;
    const QSet<QByteArray> removed = std::exchange(m_staleEntries, {});
    const QString sizesPath = m_infoFolder.section(u'/', 0, -2) + QLatin1String("/directorysizes");
    if (FileStatus::of(sizesPath).kind != FileStatus::Kind::Regular)
        return;
    // Opened without waiting, and only while it is still a regular file.
    QFile sizes;
    if (!LocalFiles::openRegularFile(sizesPath, sizes))
        return;
    const QByteArray text = sizes.readAll();
    sizes.close();
    const QByteArray kept = withoutDirectorySizesLines(text, removed);
    if (kept.size() == text.size())
        return;
    // A cache: checked but not synced. One the disk did not take stays as it was, its stale lines with it.
    QString error;
    if (!FileReplacer::replace(sizesPath, kept, &error, FileReplacer::Sync::Checked))
        AppLog::cleanup().error(QStringLiteral("The Trash's folder sizes were left as they were: %1").arg(error));
}

QByteArray TrashEntryRemover::withoutDirectorySizesLines(const QByteArray &text, const QSet<QByteArray> &names)
{
    QByteArray kept;
    kept.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(start, end - start);
        const QList<QByteArray> fields = line.trimmed().split(' ');
        const bool matches = fields.size() == 3 && names.contains(QByteArray::fromPercentEncoding(fields.at(2)));
        if (!matches)
            kept.append(line);
        start = end;
    }
    return kept;
}
