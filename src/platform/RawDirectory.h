#pragma once

// One open folder read by its raw entry names, for walks that touch many thousands of entries: readdir
// over a descriptor, light status looks (type, size, identity) relative to it, and children opened
// relative to it. Opening never blocks: anything that is not a folder is refused. One thread at a time
// per object.

#include "platform/FolderStream.h"

#include <QByteArray>
#include <QtGlobal>

#include <atomic>

class RawDirectory
{
public:
    enum class Type { Unknown, Regular, Directory, SymbolicLink, Other };

    struct Status
    {
        bool exists = false;
        Type type = Type::Unknown;
        qint64 size = 0;
        quint64 device = 0;
        quint64 inode = 0;
        bool mountRoot = false; // the root of a mount, where the kernel marks it
    };

    // The folder at path; a symbolic link to a folder is followed. While the process is out of descriptors
    // the opening waits for one, until stop (when given) is set.
    explicit RawDirectory(const QByteArray &path, const std::atomic<bool> *stop = nullptr);
    // The entry name of parent, opened relative to it; a symbolic link to a folder is followed, unless
    // followLinks is false: then a link is not opened at all.
    RawDirectory(const RawDirectory &parent, const char *name, bool followLinks = true,
                 const std::atomic<bool> *stop = nullptr);
    RawDirectory(const RawDirectory &) = delete;
    RawDirectory &operator=(const RawDirectory &) = delete;

    bool isOpen() const { return m_stream.isOpen(); }
    // The folder itself (after following links).
    Status status() const;
    // Its absolute path as the kernel names it now, every link resolved; empty when that cannot be told.
    QByteArray path() const;

    // The next entry name without "." and ".."; nullptr at the end. type is what the listing tells
    // without a status look (Unknown on file systems that do not say). The name stays valid until the
    // next call.
    const char *nextEntry(Type *type, qsizetype *nameLength);

    // Status of an entry by name; followLinks looks through a symbolic link at its target.
    Status entryStatus(const char *name, bool followLinks) const;

private:
    FolderStream m_stream;
};
