#pragma once

// A throw-away folder tree for file-service tests, addressed by relative paths: files of a given size,
// folders, links and FIFOs, with missing parent folders made on the way. Names may hold any bytes
// (see rawName()); everything is made and removed by raw bytes through TempFolder and RawFiles.

#include "TempFolder.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

class FixtureTree
{
public:
    // A temporary folder, removed with the tree.
    FixtureTree();
    // The existing folder, which stays when the tree goes: a benchmark's fixture.
    explicit FixtureTree(const QString &folder);

    bool isValid() const { return !root().isEmpty(); }
    QString root() const;
    // root() + "/" + relative; relative may be empty.
    QString path(const QString &relative) const;

    // Each gives the item's full path, or an empty text on failure.
    QString file(const QString &relative, qint64 size = 0); // size bytes of real (not sparse) data
    QString file(const QString &relative, const QByteArray &content);
    QString folder(const QString &relative);
    QString link(const QString &relative, const QString &target);
    // A second name for the existing file at target (a full path).
    QString hardLink(const QString &relative, const QString &target);
    // size bytes long, of which only one byte in the middle is written: it takes almost no blocks.
    QString sparseFile(const QString &relative, qint64 size);
    QString fifo(const QString &relative);
    // A chain of folders below relative, of names nameBytes long, until the full path is at least bytes long (past
    // PATH_MAX for 5000): the deepest one's relative path, or an empty text on failure.
    QString longChain(const QString &relative, qsizetype bytes, int nameBytes = 200);
    // A folder at the end of a chain of 5000 bytes below relative, holding an empty folder "inner" and a file "data" of
    // DeepDataBytes; with twin, the same contents at that short relative path too, for `du` to measure. The deep
    // folder's full path, or an empty text on failure.
    QString deepFolder(const QString &relative, const QString &twin = {});
    static constexpr qint64 DeepDataBytes = 200 * 1024;

    // A name holding exactly these bytes, for names that are not UTF-8.
    static QString rawName(const QByteArray &bytes);
    // lstat: a dangling link exists.
    static bool exists(const QString &path);
    static QByteArray contents(const QString &path);
    // Sets the item's access and modification times (not through a link).
    static bool setModified(const QString &path, const QDateTime &when);

private:
    bool makeParents(const QString &relative);

    std::unique_ptr<TempFolder> m_temporary;
    QString m_folder;
};
