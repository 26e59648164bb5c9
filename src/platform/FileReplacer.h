#pragma once

// Replaces a file of the program's own (the history, the settings, an export, a
// Trash's "directorysizes", a run record) only by a whole new one: the bytes go
// to a fresh file beside it, which is flushed and checked, and renamed over the
// old one only when every byte was written. Any failure (a full disk, a quota,
// a size limit, an I/O error) leaves the old file byte for byte and removes the
// new one. A link at the path is written through, as an editor would, but only
// to a regular file the user may write: never to a read-only file, another
// user's or anything else. The new file keeps the old one's mode and group
// (and, for the administrator, its owner). Any thread.

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <functional>

class FileReplacer
{
public:
    enum class Sync {
        // fsync the new file before the rename and the folder after it: for the
        // user's records.
        Durable,
        // Only checked, not forced to the disk: for caches a crash may lose.
        Checked,
    };

    // Whom a file made where none was is for.
    enum class NewFile {
        // The program's own records (the history, the settings): the user's
        // alone, 0600.
        Private,
        // A document the user asked for (an export): as the user's umask makes
        // new files.
        Document,
    };

    // Where no new file can be made beside the old one for want of an inode (a
    // full inode table, an inode quota), a spare puts a file of the caller's
    // own at the new file's name in the folder given and opens it for writing
    // (SpaceReserve::handOver); the bytes are written into it instead. Invalid
    // when it has none.
    using SpareFile = std::function<FileDescriptor(int folder, const QByteArray &name)>;

    // False with a reason in error (the system's text, naming the file), and
    // its errno in code when given, when the old file was kept.
    static bool replace(const QString &path, const QByteArray &bytes, QString *error, Sync sync = Sync::Durable,
                        NewFile newFile = NewFile::Private, int *code = nullptr, const SpareFile &spare = {});

    // The hidden name the new file is written under beside one called name:
    // ".NAME.RANDOM.new", with NAME cut short (at a whole character) where the
    // whole would pass the folder's limit of nameMax bytes.
    static QByteArray scratchName(const QByteArray &name, long nameMax, const QByteArray &random);
};
