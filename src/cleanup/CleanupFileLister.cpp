#include "CleanupFileLister.h"

#include "cleanup/CategoryFolder.h"
#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/PathBytes.h"
#include "platform/RawDirectory.h"
#include "platform/Trash.h"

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

// A folder still to read: where it lies, the path shown for what it holds, and the folder that was listed there.
struct Pending {
    QByteArray real;
    QByteArray shown;
    quint64 device = 0;
    quint64 inode = 0;
};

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
    const QString homeTrash =
        category.isTrash() ? QString() : CategoryFolder::homeTrashOf(Trash::instance().homeTrashFilesPath());
    const auto take = [&entries, oldOnly, &cutoff](const QByteArray &shown, const FileStatus &status) {
        if (!status.exists || status.kind != FileStatus::Kind::Regular)
            return;
        if (oldOnly && !(status.modified.isValid() && status.modified < cutoff))
            return;
        entries.append(entryFor(FileName::decode(shown), status));
    };

    for (const QString &root : CategoryFolder::distinctFolders(category.paths)) {
        if (entries.size() >= cap)
            break;
        const CategoryFolder folder = CategoryFolder::open(root, homeTrash, category.isTrash());
        if (!folder.isOpen())
            continue;
        // Only the folder the row measured.
        const auto scanned = category.scannedFolders.constFind(root);
        if (scanned != category.scannedFolders.cend() && !scanned->matches(folder.status()))
            continue;
        const QByteArray shownRoot = PathBytes::trimmed(FileName::encode(root));

        // Folders still to read; a stack keeps one folder open at a time however deep the tree is.
        QList<Pending> pending;
        for (const CategoryFolder::Item &item : folder.items()) {
            if (entries.size() >= cap)
                break;
            const QByteArray shown = shownRoot + '/' + item.below.join('/');
            if (item.status.isDirectory())
                pending.append({folder.realPathOf(item.below), shown, item.status.device, item.status.inode});
            else
                take(shown, item.status);
        }
        while (!pending.isEmpty() && entries.size() < cap) {
            const Pending next = pending.takeLast();
            RawDirectory listing(next.real);
            // Opened by its path: it must still be the folder that was listed there, not a link put in its place.
            if (!listing.isOpen() || listing.status().device != next.device || listing.status().inode != next.inode)
                continue;
            RawDirectory::Type type = RawDirectory::Type::Unknown;
            qsizetype length = 0;
            while (const char *name = listing.nextEntry(&type, &length)) {
                const QByteArray entryName(name, length);
                // One look at most for a folder: the one that told its kind, when the listing did not.
                RawDirectory::Status looked;
                if (type == RawDirectory::Type::Unknown) {
                    looked = listing.entryStatus(name, false);
                    type = looked.type;
                }
                if (type == RawDirectory::Type::Directory) {
                    const RawDirectory::Status folderStatus = looked.exists ? looked : listing.entryStatus(name, false);
                    if (folderStatus.exists
                        && !folder.isForeign(next.real + '/' + entryName, folderStatus.device, folderStatus.inode,
                                             folderStatus.mountRoot)
                        && !folder.isTrash(false, entryName, folderStatus.device, folderStatus.inode))
                        pending.append({next.real + '/' + entryName, next.shown + '/' + entryName, folderStatus.device,
                                        folderStatus.inode});
                    continue;
                }
                if (type != RawDirectory::Type::Regular)
                    continue;
                take(next.shown + '/' + entryName, FileStatus::of(FileName::decode(next.real + '/' + entryName)));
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
