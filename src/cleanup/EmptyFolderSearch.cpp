#include "EmptyFolderSearch.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/RawDirectory.h"

#include <QByteArrayList>

#include <memory>

namespace {

struct Entry {
    QByteArray name;
    RawDirectory::Type type;
};

// The entries of an open folder, with what the listing says of their kind (Unknown resolved without
// following links).
QList<Entry> entriesOf(RawDirectory &folder)
{
    QList<Entry> entries;
    RawDirectory::Type type = RawDirectory::Type::Unknown;
    qsizetype length = 0;
    while (const char *name = folder.nextEntry(&type, &length)) {
        if (type == RawDirectory::Type::Unknown)
            type = folder.entryStatus(name, false).type;
        entries.append({QByteArray(name, length), type});
    }
    return entries;
}

bool holdsOnlyIgnoredNames(const QList<Entry> &entries)
{
    for (const Entry &entry : entries) {
        if (!EmptyFolderSearch::isIgnoredFileName(entry.name))
            return false;
    }
    return true;
}

} // namespace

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

// Folders kept open on the way down; below that a folder is opened by its path, so however deep the tree
// the search holds a bounded number of descriptors.
constexpr int HeldDepth = 48;

struct Search {
    struct Subfolder {
        QByteArray name;
        RawDirectory::Status listed; // only taken below the held depth
    };

    const std::atomic<bool> *stop;
    QStringList &results;

    // Looks at an open folder: reports it when it holds only ignored names, else searches its subfolders.
    void visit(std::unique_ptr<RawDirectory> folder, QByteArray &path, int depth)
    {
        if (stop && stop->load(std::memory_order_relaxed))
            return;
        const bool deep = depth >= HeldDepth;
        bool meaningful = false;
        QList<Subfolder> subfolders;
        RawDirectory::Type type = RawDirectory::Type::Unknown;
        qsizetype length = 0;
        while (const char *name = folder->nextEntry(&type, &length)) {
            const QByteArray view = QByteArray::fromRawData(name, length);
            if (!EmptyFolderSearch::isIgnoredFileName(view))
                meaningful = true;
            if (type == RawDirectory::Type::Unknown)
                type = folder->entryStatus(name, false).type;
            if (type == RawDirectory::Type::Directory && !EmptyFolderSearch::isSkippedFolderName(view))
                subfolders.append({QByteArray(name, length), deep ? folder->entryStatus(name, false)
                                                                  : RawDirectory::Status{}});
        }
        if (depth >= 1 && !meaningful) {
            results.append(FileName::decode(path));
            return;
        }
        if (deep)
            folder.reset();
        const qsizetype parentLength = path.size();
        for (const Subfolder &subfolder : std::as_const(subfolders)) {
            path.append('/').append(subfolder.name);
            std::unique_ptr<RawDirectory> child;
            // Never through a link: relative to its parent a link is not opened; by its path, a folder that
            // is no longer the one listed (say, swapped for a link) is not entered.
            if (folder) {
                child = std::make_unique<RawDirectory>(*folder, subfolder.name.constData(), false);
            } else {
                child = std::make_unique<RawDirectory>(path);
                const RawDirectory::Status opened = child->status();
                if (opened.device != subfolder.listed.device || opened.inode != subfolder.listed.inode)
                    child.reset();
            }
            if (child && child->isOpen())
                visit(std::move(child), path, depth + 1);
            path.truncate(parentLength);
        }
    }
};

} // namespace

QStringList EmptyFolderSearch::findEmptyFolders(const QStringList &roots, const std::atomic<bool> *stop)
{
    QStringList results;
    Search search{stop, results};
    for (const QString &root : roots) {
        QByteArray path = FileName::encode(root);
        while (path.size() > 1 && path.endsWith('/'))
            path.chop(1);
        // A root may itself be a link (a Documents folder kept on another disk); nothing below it is followed.
        auto folder = std::make_unique<RawDirectory>(path);
        if (folder->isOpen())
            search.visit(std::move(folder), path, 0);
    }
    results.removeDuplicates();
    return results;
}

bool EmptyFolderSearch::isEmptyFolder(const QString &path)
{
    if (!FileStatus::of(path).isDirectory())
        return false;
    RawDirectory folder(FileName::encode(path));
    return folder.isOpen() && holdsOnlyIgnoredNames(entriesOf(folder));
}
