#pragma once

// A throw-away folder tree for file-system tests. Names may hold any bytes (see rawName()), so every
// item is made with POSIX calls on encoded paths, and the whole tree is removed the same way.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

class FixtureTree
{
public:
    FixtureTree();
    ~FixtureTree();
    FixtureTree(const FixtureTree &) = delete;
    FixtureTree &operator=(const FixtureTree &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    // root() + "/" + relative; relative may be empty.
    QString path(const QString &relative) const;

    // Each makes missing parent folders and gives the item's full path, or an empty text on failure.
    QString file(const QString &relative, qint64 size = 0); // size bytes of real (not sparse) data
    QString file(const QString &relative, const QByteArray &content);
    QString folder(const QString &relative);
    QString link(const QString &relative, const QString &target);
    QString fifo(const QString &relative);

    // A name holding exactly these bytes, for names that are not UTF-8.
    static QString rawName(const QByteArray &bytes);
    // Whether an item (also a dangling link) is at the path.
    static bool exists(const QString &path);
    static QByteArray contents(const QString &path);

private:
    bool makeParents(const QString &relative);

    QTemporaryDir m_dir;
};
