#pragma once

// Small file-system calls on raw path bytes that the file services need beyond listing and moving.
// Keep no state; safe from any thread.

#include <QByteArray>
#include <QList>
#include <QFile>
#include <QString>

#include <optional>

class LocalFiles
{
public:
    // $HOME with its exact bytes, else the password database's home (never "/" for a real user).
    static QString homePath();

    // The path with every link and "." / ".." resolved (realpath); empty when that fails.
    static QByteArray canonicalPath(const QByteArray &path);
    // canonicalPath() of each path, in order, for many siblings at once: an item whose own name is no link costs one
    // look at it, its folder being resolved once for all its items.
    static QList<QByteArray> canonicalPaths(const QList<QByteArray> &paths);

    // mkdir with default permissions (0777 less the umask) and no missing parents; 0 or the errno.
    static int makeFolder(const QString &path);
    // The same with every missing parent (mkdir -p); a folder already there is no failure. 0 or the errno.
    static int makeFolderPath(const QString &path);

    // Up to maxBytes from the start of a regular file (a link to one is followed). A FIFO, device or
    // socket is never opened for reading, so nothing can block; nothing for those or on any failure.
    static std::optional<QByteArray> readRegularFilePrefix(const QString &path, qint64 maxBytes);

    // Opens file read-only on a regular file (a link to one is followed), for a reader that needs the
    // whole file. Anything else is never opened, so nothing can block; false for it and on any failure.
    static bool openRegularFile(const QString &path, QFile &file);
};
