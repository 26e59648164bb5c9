#include "FileSystemService.h"

#include "foundation/DiskService.h"
#include "foundation/DistantPast.h"
#include "foundation/FolderTreeScanner.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"

#include <algorithm>

namespace {

QString joinPath(const QString &folder, const QString &name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

FileItem itemFrom(const QString &path, const QString &name, const FileStatus &status)
{
    FileItem item;
    item.id = QUuid::createUuid();
    item.name = name;
    item.path = path;
    item.isDirectory = status.kind == FileStatus::Kind::Directory;
    item.size = item.isDirectory ? 0 : status.size;
    item.modified = status.modified.isValid() ? status.modified : distantPast();
    item.created = status.created.isValid() ? status.created : distantPast();
    item.ext = FileSystemService::pathExtension(name);
    item.isHidden = name.startsWith(u'.');
    return item;
}

} // namespace

FileSystemService &FileSystemService::shared()
{
    static FileSystemService service;
    return service;
}

std::optional<FileItem> FileSystemService::makeFileItem(const QString &path) const
{
    const FileStatus status = FileStatus::of(path);
    if (!status.exists)
        return std::nullopt;
    return itemFrom(path, lastPathComponent(path), status);
}

QList<FileItem> FileSystemService::listDirectory(const QString &path, bool showHidden) const
{
    QList<FileItem> items;
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(path, showHidden);
    if (!entries)
        return items;
    items.reserve(entries->size());
    for (const DirectoryEntry &entry : *entries) {
        if (entry.status.exists)
            items.append(itemFrom(joinPath(path, entry.name), entry.name, entry.status));
    }
    return items;
}

FileEntry FileSystemService::scanTree(const QString &path, int depth, int maxDepth, quint64 job)
{
    using Context = DiskService::ProbeContext;
    FolderTreeScanner scanner(
        m_scanCancelled,
        [job](const QString &folder) { return DiskService::shared().duSize(folder, Context::Generic, job); },
        [job](const QStringList &parents) { return DiskService::shared().duSubfolderSizes(parents, Context::Generic, job); });
    return scanner.scan(path, depth, maxDepth);
}

QString FileSystemService::lastPathComponent(const QString &path)
{
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == u'/')
        --end;
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    if (slash < 0 || end == 1)
        return path.left(end);
    return path.mid(slash + 1, end - slash - 1);
}

QString FileSystemService::pathExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0 || dot == name.size() - 1)
        return {};
    return name.mid(dot + 1).toLower();
}
