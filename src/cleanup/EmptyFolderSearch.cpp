#include "EmptyFolderSearch.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileName.h"
#include "platform/FolderHandle.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"
#include "platform/RawDirectory.h"

#include <algorithm>
#include <memory>
#include <optional>

bool EmptyFolderSearch::isSkippedFolderName(const QByteArray &name)
{
    static const QByteArrayList skipped{".git", ".svn", "node_modules", ".build", "__pycache__", "DerivedData"};
    return name.startsWith('.') || skipped.contains(name);
}

bool EmptyFolderSearch::isIgnoredFileName(const QByteArray &name)
{
    return name == ".DS_Store" || name == ".localized" || name == "Icon\r" || name == "Icon\r\r";
}

namespace {

// Folders kept open on the way down, each with a descriptor of the process's budget; below that, or when the
// budget has none to give, a folder is opened by its path, so however deep the tree the search holds a bounded
// number of descriptors.
constexpr int HeldDepth = 48;

ItemIdentity identityOf(const RawDirectory::Status &folder)
{
    ItemIdentity identity;
    identity.known = true;
    identity.isDirectory = true;
    identity.device = folder.device;
    identity.inode = folder.inode;
    return identity;
}

struct Search {
    struct Subfolder {
        QByteArray name;
        RawDirectory::Status listed; // only taken when the folder above is not kept open
    };

    const std::atomic<bool> *stop;
    EmptyFolderSearch::Found &found;
    // The root's file system, and where others are mounted below the root.
    quint64 device = 0;
    QSet<MountBoundary::Key> mountRoots;
    std::optional<MountBoundary::Key> homeTrash;
    const MountBoundary *mounts = nullptr;
    QByteArray realRoot; // the root's path with no link in it
    qsizetype rootLength = 0; // of the root's path as given

    // A folder the table names a mount at counts only at its own path: a bind mount's source folder looks the same.
    bool isForeign(const RawDirectory::Status &folder, const QByteArray &path) const
    {
        return MountBoundary::isForeign(folder.mountRoot, folder.device, device)
            || (mountRoots.contains({folder.device, folder.inode})
                && mounts->isPointAt(realRoot + path.mid(rootLength)));
    }
    // Its empty folders are the Trash's own: no category takes them.
    bool isHomeTrash(const RawDirectory::Status &folder) const
    {
        return homeTrash && *homeTrash == MountBoundary::Key{folder.device, folder.inode};
    }

    // Looks at an open folder: reports it when it holds only ignored names, else searches its subfolders.
    void visit(std::unique_ptr<RawDirectory> folder, const RawDirectory::Status &self, QByteArray &path, int depth)
    {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        bool meaningful = false;
        QList<Subfolder> subfolders;
        RawDirectory::Type type = RawDirectory::Type::Unknown;
        qsizetype length = 0;
        while (const char *name = folder->nextEntry(&type, &length)) {
            const QByteArray view = QByteArray::fromRawData(name, length);
            // One look at most: for a kind the listing does not tell, or a folder in one not kept open.
            RawDirectory::Status listed;
            if (type == RawDirectory::Type::Unknown) {
                listed = folder->entryStatus(name, false);
                type = listed.type;
            }
            // Only a regular file counts as nothing: a folder named ".DS_Store" holds the user's files.
            if (type != RawDirectory::Type::Regular || !EmptyFolderSearch::isIgnoredFileName(view))
                meaningful = true;
            if (type == RawDirectory::Type::Directory && !EmptyFolderSearch::isSkippedFolderName(view))
                subfolders.append({QByteArray(name, length), listed});
        }
        if (depth >= 1 && !meaningful) {
            const QString empty = FileName::decode(path);
            found.paths.append(empty);
            found.identities.insert(empty, identityOf(self));
            return;
        }
        DescriptorBudget &budget = DescriptorBudget::shared();
        const bool held = !subfolders.isEmpty() && depth < HeldDepth && budget.tryTake();
        if (!held) {
            for (Subfolder &subfolder : subfolders) {
                if (!subfolder.listed.exists)
                    subfolder.listed = folder->entryStatus(subfolder.name.constData(), false);
            }
            folder.reset();
        }
        const qsizetype parentLength = path.size();
        for (const Subfolder &subfolder : std::as_const(subfolders)) {
            path.append('/').append(subfolder.name);
            std::unique_ptr<RawDirectory> child;
            // Never through a link: relative to its parent a link is not opened; by its path, a folder that
            // is no longer the one listed (say, swapped for a link) is not entered.
            // Out of descriptors, the opening waits for one: a folder is never passed over for want of them.
            if (folder)
                child = std::make_unique<RawDirectory>(*folder, subfolder.name.constData(), false, stop);
            else
                child = std::make_unique<RawDirectory>(path, stop);
            // What was opened is what is judged: a mount point holds another file system and is not entered.
            const RawDirectory::Status opened = child->status();
            const bool swapped =
                !folder && (opened.device != subfolder.listed.device || opened.inode != subfolder.listed.inode);
            if (child->isOpen() && !swapped && !isForeign(opened, path) && !isHomeTrash(opened))
                visit(std::move(child), opened, path, depth + 1);
            path.truncate(parentLength);
        }
        if (held) {
            folder.reset();
            budget.give();
        }
    }
};

} // namespace

EmptyFolderSearch::Found EmptyFolderSearch::search(const QStringList &roots, const std::atomic<bool> *stop,
                                                   const QString &homeTrash)
{
    Found found;
    Search search{stop, found, 0, {}, std::nullopt, nullptr, {}, 0};
    if (!homeTrash.isEmpty()) {
        const FileStatus trash = FileStatus::ofTarget(homeTrash);
        if (trash.isDirectory())
            search.homeTrash = MountBoundary::Key{trash.device, trash.inode};
    }
    const MountBoundary mounts; // the table read once for all roots
    DescriptorBudget::shared().refresh();
    for (const QString &root : roots) {
        QByteArray path = FileName::encode(root);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        // A root may itself be a link (a Documents folder kept on another disk); nothing below it is followed.
        auto folder = std::make_unique<RawDirectory>(path, stop);
        if (!folder->isOpen())
            continue;
        const RawDirectory::Status status = folder->status();
        search.device = status.device;
        // The table names mounts by real paths; the root itself may be one, and is searched all the same, but not
        // where it is mounted again below itself.
        search.realRoot = LocalFiles::canonicalPath(path);
        search.rootLength = path.size();
        search.mounts = &mounts;
        search.mountRoots = mounts.rootsBelow(search.realRoot);
        search.visit(std::move(folder), status, path, 0);
    }
    found.paths.removeDuplicates();
    return found;
}

QStringList EmptyFolderSearch::findEmptyFolders(const QStringList &roots, const std::atomic<bool> *stop)
{
    return search(roots, stop).paths;
}

bool EmptyFolderSearch::isEmptyFolder(const QString &path)
{
    return isEmptyFolder(FolderHandle::open(path));
}

bool EmptyFolderSearch::isEmptyFolder(const FolderHandle &folder)
{
    const std::optional<QByteArrayList> names = folder.names();
    return names && std::all_of(names->cbegin(), names->cend(), [&folder](const QByteArray &name) {
        if (!isIgnoredFileName(name))
            return false;
        // An entry that cannot be looked at is content too.
        const FileStatus status = folder.entryStatus(name);
        return status.exists && status.kind == FileStatus::Kind::Regular;
    });
}
