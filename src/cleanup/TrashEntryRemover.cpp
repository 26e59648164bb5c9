#include "TrashEntryRemover.h"

#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"

#include <QFile>
#include <QSaveFile>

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
                                               quint64 device, quint64 inode)
{
    const TreeRemover::Outcome outcome = TreeRemover::removeAt(folderDescriptor, name, device, inode, m_mounts);
    const QString item = withoutTrailingSlashes(path);
    const QString entryName = FileSystemService::lastPathComponent(item);
    if (!outcome.ok || m_filesFolder.isEmpty() || item != m_filesFolder + u'/' + entryName
        || FileName::encode(entryName) != name)
        return outcome;

    // Only the entry's own .trashinfo, never through a link.
    const FolderHandle info = FolderHandle::open(m_infoFolder);
    const QByteArray infoName = name + ".trashinfo";
    const FileStatus infoStatus = info.entryStatus(infoName);
    if (infoStatus.exists && infoStatus.kind == FileStatus::Kind::Regular)
        TreeRemover::removeAt(info.descriptor(), infoName, infoStatus.device, infoStatus.inode, m_mounts);

    // Rewriting directorysizes for each entry made emptying a large Trash quadratic.
    m_removedEntries.insert(name);
    return outcome;
}

void TrashEntryRemover::finish()
{
    if (m_removedEntries.isEmpty())
        return;
    const QSet<QByteArray> removed = std::exchange(m_removedEntries, {});
    const QString sizesPath = m_infoFolder.section(u'/', 0, -2) + QLatin1String("/directorysizes");
    if (FileStatus::of(sizesPath).kind != FileStatus::Kind::Regular)
        return;
    QFile sizes(sizesPath);
    if (!sizes.open(QIODevice::ReadOnly))
        return;
    const QByteArray text = sizes.readAll();
    sizes.close();
    const QByteArray kept = withoutDirectorySizesLines(text, removed);
    if (kept.size() == text.size())
        return;
    QSaveFile rewritten(sizesPath);
    if (rewritten.open(QIODevice::WriteOnly)) {
        rewritten.write(kept);
        rewritten.commit();
    }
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
