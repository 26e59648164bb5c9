#include "CleanupFileLister.h"

#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

#include <algorithm>

namespace {

CleanupPreviewEntry entryFor(const QString &path, const FileStatus &status)
{
    CleanupPreviewEntry entry;
    entry.name = FileSystemService::lastPathComponent(path);
    entry.bytes = status.allocated;
    entry.path = path;
    entry.device = status.device;
    entry.inode = status.inode;
    entry.apparentSize = status.size;
    entry.modified = status.modified;
    return entry;
}

} // namespace

QList<CleanupPreviewEntry> CleanupFileLister::list(const CleanupCategory &category, const QDateTime &now,
                                                   qsizetype cap)
{
    QList<CleanupPreviewEntry> entries;
    if (category.isEmptyFolders()) {
        for (const QString &path : category.paths)
            entries.append(entryFor(path, FileStatus::of(path)));
        for (CleanupPreviewEntry &entry : entries)
            entry.bytes = 0;
        return entries;
    }

    const bool oldOnly = category.isOldDownloads();
    const QDateTime cutoff = now.addSecs(-OldAgeSeconds);
    for (const QString &root : category.paths) {
        if (entries.size() >= cap)
            break;
        QByteArray rootBytes = FileName::encode(root);
        while (rootBytes.size() > 1 && rootBytes.endsWith('/'))
            rootBytes.chop(1);
        // Folders still to read; a stack keeps one folder open at a time however deep the tree is.
        QList<QByteArray> pending{rootBytes};
        while (!pending.isEmpty() && entries.size() < cap) {
            const QByteArray folderPath = pending.takeLast();
            RawDirectory folder(folderPath);
            if (!folder.isOpen())
                continue;
            RawDirectory::Type type = RawDirectory::Type::Unknown;
            qsizetype length = 0;
            while (const char *name = folder.nextEntry(&type, &length)) {
                const QByteArray itemPath = folderPath + '/' + QByteArray(name, length);
                if (type == RawDirectory::Type::Unknown)
                    type = folder.entryStatus(name, false).type;
                if (type == RawDirectory::Type::Directory) {
                    pending.append(itemPath);
                    continue;
                }
                if (type != RawDirectory::Type::Regular)
                    continue;
                const QString path = FileName::decode(itemPath);
                const FileStatus status = FileStatus::of(path);
                if (!status.exists || status.kind != FileStatus::Kind::Regular)
                    continue;
                if (oldOnly && !(status.modified.isValid() && status.modified < cutoff))
                    continue;
                entries.append(entryFor(path, status));
                if (entries.size() >= cap)
                    break;
            }
        }
    }
    // Largest by what they hold; files of equal blocks by their length.
    std::stable_sort(entries.begin(), entries.end(), [](const CleanupPreviewEntry &a, const CleanupPreviewEntry &b) {
        return a.bytes != b.bytes ? a.bytes > b.bytes : a.apparentSize > b.apparentSize;
    });
    return entries;
}
