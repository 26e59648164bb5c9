#pragma once

// The program's file-system service: folder listings as FileItem records and folder-tree scans as
// FileEntry trees. One instance for the whole process; every call runs on the caller's thread, and
// the only shared state is the atomic scan stop flag.

#include "foundation/FileEntry.h"
#include "foundation/FileItem.h"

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

    // Blocks for the whole scan; call on a worker. Folders at maxDepth are measured by one `du` each,
    // registered as generic probes under job (0: none), a few at a time. Hidden items count nowhere.
    FileEntry scanTree(const QString &path, int depth, int maxDepth, quint64 job = 0);

    // Set to stop a running scan; cleared by whoever starts the next one. Shared by all scans.
    bool scanCancelled() const { return m_scanCancelled.load(); }
    void setScanCancelled(bool cancelled) { m_scanCancelled.store(cancelled); }

    // The last path component, ignoring trailing slashes.
    static QString lastPathComponent(const QString &path);
    // The lower-cased text after the last "." of a name; none for "name.", ".hidden" or no dot.
    static QString pathExtension(const QString &name);

private:
    FileSystemService() = default;

    std::atomic<bool> m_scanCancelled{false};
};
