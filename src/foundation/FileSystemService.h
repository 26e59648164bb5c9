#pragma once

// The program's file-system service: folder listings as FileItem records, folder-tree scans as
// FileEntry trees, and the single-item changes a person asks for (Trash, rename, new folder) with the
// text preview and "Open in Terminal". One instance for the whole process; every call runs on the
// caller's thread, and the only shared state is the atomic scan stop flag.

#include "foundation/FileEntry.h"
#include "foundation/FileError.h"
#include "foundation/FileItem.h"
#include "foundation/FolderTreeScanner.h"
#include "platform/ItemIdentity.h"

#include <QList>
#include <QString>

#include <atomic>
#include <optional>

class FileSystemService
{
public:
    static FileSystemService &shared();

    FileSystemService(const FileSystemService &) = delete;
    FileSystemService &operator=(const FileSystemService &) = delete;

    // Nothing when the item's attributes cannot be read. Symbolic links are described, never followed.
    std::optional<FileItem> makeFileItem(const QString &path) const;

    // In the file system's order; names starting with "." only when showHidden. A folder that cannot be
    // listed gives an empty list.
    QList<FileItem> listDirectory(const QString &path, bool showHidden) const;

    // Blocks for the whole scan; call on a worker. One size walk, registered as a generic probe under job (0: none),
    // measures the whole tree, hidden items included: the folders at maxDepth side by side on a few threads.
    FileEntry scanTree(const QString &path, int depth, int maxDepth, quint64 job = 0,
                       const FolderTreeScanner::Within &within = {});

    // The one way to move an item to the Trash. Blocks until the move is done, without an event loop.
    // Succeeds when the Trash moved it, or when nothing is at its path any more (judged without following
    // links): another program or an app's own uninstaller removed it, and the user's wish is met. Else the
    // Trash's error, whose message says why without naming the item (the caller names it once: "Couldn't move
    // to trash: " and the reason, or a name and its reason in a list), or Quillmere.Trash -2 when it gave none.
    // Given expected (the item as listed), the Trash moves only that very item: another item put at the path
    // since stays, and that is a failure. gone, when given, tells whether the item was already gone, so a
    // caller counts no bytes for it.
    std::optional<FileError> moveToTrash(const QString &path,
                                         const std::optional<ItemIdentity> &expected = std::nullopt,
                                         bool *gone = nullptr) const;
    // The same through the administrator prompt, into a fresh name of the Trash on the item's disk: never replaces
    // anything there. Nothing at the path succeeds without a prompt. Blocks while the prompt is shown.
    std::optional<FileError> moveToTrashAsAdmin(const QString &path) const;

    // Both refuse a bad name (see checkName) and never replace an existing item. A rename that changes
    // only letter case also works on volumes that ignore case.
    std::optional<FileError> rename(const QString &path, const QString &newName) const;
    std::optional<FileError> createFolder(const QString &parentPath, const QString &name) const;

    // The first maxBytes of a regular file as UTF-8 text; nothing when it is not a regular file, cannot
    // be read, or is not valid UTF-8 (also when the limit cuts a character).
    std::optional<QString> readTextPreview(const QString &path, qint64 maxBytes) const;

    // Starts the user's terminal in the folder ("~" expanded); a failure is silent.
    void openInTerminal(const QString &path) const;

    // Why a name cannot be one path component: empty, "." or "..", holding "/" or NUL, or longer
    // than MaxNameBytes. Nothing when it can.
    static std::optional<FileError> checkName(const QString &name);
    static constexpr qsizetype MaxNameBytes = 255;

    // Set to stop a running scan; cleared by whoever starts the next one. Shared by all scans.
    bool scanCancelled() const { return m_scanCancelled.load(); }
    void setScanCancelled(bool cancelled) { m_scanCancelled.store(cancelled); }

    // The last path component, ignoring trailing slashes.
    static QString lastPathComponent(const QString &path);
    // The lower-cased text after the last "." of a name (".env" gives "env"); none for "name." or no dot.
    static QString pathExtension(const QString &name);

private:
    FileSystemService() = default;

    std::atomic<bool> m_scanCancelled{false};
};
