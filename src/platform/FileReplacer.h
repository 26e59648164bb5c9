#pragma once

// Replaces a file of the program's own (the history, the settings, an export, a
// Trash's "directorysizes", a run record) only by a whole new one: the bytes go
// to a fresh file beside it, which is flushed and checked, and renamed over the
// old one only when every byte was written. Any failure (a full disk, a quota,
// a size limit, an I/O error) leaves the old file byte for byte and removes the
// new one. A link at the path is written through, as an editor would. Any
// thread.

#include <QByteArray>
#include <QString>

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

    // False with a reason in error (the system's text, naming the file) when the
    // old file was kept.
    static bool replace(const QString &path, const QByteArray &bytes, QString *error, Sync sync = Sync::Durable);
};
