#pragma once

// Builds and inspects test fixtures by raw bytes (POSIX calls), so names that are not UTF-8 are
// created and checked exactly.

#include <QByteArray>
#include <QMap>

#include <dirent.h>

class RawFiles
{
public:
    static bool writeFile(const QByteArray &path, const QByteArray &contents, int mode = 0644);
    // A null array when the file cannot be read.
    static QByteArray readFile(const QByteArray &path);
    static bool makeFolder(const QByteArray &path, int mode = 0755);
    static bool makeLink(const QByteArray &target, const QByteArray &path);
    // lstat: a dangling link exists.
    static bool exists(const QByteArray &path);
    static int mode(const QByteArray &path); // permission bits by lstat, -1 when missing
    // The folder at path opened for readdir (closedir() closes it); nullptr when it cannot be. path may be of any
    // length, as for every call here.
    static DIR *openFolder(const QByteArray &path);
    // The names in a folder, without "." and "..".
    static QList<QByteArray> names(const QByteArray &folder);
    // Every item under root by relative path: "file <mode> <contents>", "folder <mode>" or
    // "link <target>"; the root itself is "".
    static QMap<QByteArray, QByteArray> snapshot(const QByteArray &root);
};
