#pragma once

// A temporary folder for tests that removes itself by raw bytes: QTemporaryDir cannot remove names
// that are not UTF-8, nor the contents of read-only folders.

#include <QByteArray>
#include <QString>

#include <memory>

class TempFolder
{
public:
    // A template ending in XXXXXX, or empty for one under the system's temporary folder.
    explicit TempFolder(const QString &pathTemplate = {});
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const;
    QByteArray bytes() const { return m_path; }

    // A folder on a file system other than near's (under /dev/shm), for a move across file systems; none when
    // there is no such second, writable file system.
    static std::unique_ptr<TempFolder> onOtherFileSystem(const QByteArray &near);

    // Removes path and everything under it without following links; true when nothing is left.
    static bool removeTree(const QByteArray &path);

private:
    QByteArray m_path;
};
