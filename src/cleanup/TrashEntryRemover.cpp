#include "TrashEntryRemover.h"

#include "foundation/FileSystemService.h"
#include "platform/FileName.h"

#include <QFile>
#include <QSaveFile>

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

TreeRemover::Outcome TrashEntryRemover::remove(const QString &path) const
{
    const TreeRemover::Outcome outcome = TreeRemover::remove(path);
    const QString item = withoutTrailingSlashes(path);
    const QString name = FileSystemService::lastPathComponent(item);
    if (!outcome.ok || m_filesFolder.isEmpty() || item != m_filesFolder + u'/' + name)
        return outcome;

    QFile::remove(m_infoFolder + u'/' + name + QLatin1String(".trashinfo"));

    const QString sizesPath = m_infoFolder.section(u'/', 0, -2) + QLatin1String("/directorysizes");
    QFile sizes(sizesPath);
    if (!sizes.open(QIODevice::ReadOnly))
        return outcome;
    const QByteArray text = sizes.readAll();
    sizes.close();
    const QByteArray kept = withoutDirectorySizesLine(text, FileName::encode(name));
    if (kept.size() == text.size())
        return outcome;
    QSaveFile rewritten(sizesPath);
    if (rewritten.open(QIODevice::WriteOnly)) {
        rewritten.write(kept);
        rewritten.commit();
    }
    return outcome;
}

QByteArray TrashEntryRemover::withoutDirectorySizesLine(const QByteArray &text, const QByteArray &name)
{
    QByteArray kept;
    kept.reserve(text.size());
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        end = end < 0 ? text.size() : end + 1;
        const QByteArray line = text.mid(start, end - start);
        const QList<QByteArray> fields = line.trimmed().split(' ');
        const bool matches = fields.size() == 3 && QByteArray::fromPercentEncoding(fields.at(2)) == name;
        if (!matches)
            kept.append(line);
        start = end;
    }
    return kept;
}
