#pragma once

// A folder nothing can be made in or removed from for one test, as on a disk mounted read-only: as root (whom
// modes do not stop) a read-only bind mount of the folder onto itself, else mode 0555. Writable again when
// released or when the object goes.

#include <QByteArray>
#include <QString>

#include <sys/types.h>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QByteArray &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // True once a removal in the folder is refused.
    bool isReadOnly() const { return m_readOnly; }
    // Why it could not be made read-only, for a skip message.
    QString error() const { return m_error; }
    void release();

private:
    QByteArray m_folder;
    bool m_mounted = false;
    bool m_moded = false;
    mode_t m_mode = 0700;
    bool m_readOnly = false;
    QString m_error;
};
