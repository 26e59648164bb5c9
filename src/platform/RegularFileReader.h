#pragma once

// One regular file opened for reading by its raw path. Never opens through a final symbolic link and
// never blocks on a FIFO or a device: those are opened non-blocking and refused. Blocking reads; one
// thread at a time per object.

#include "platform/FileDescriptor.h"

#include <QByteArray>
#include <QDateTime>

class RegularFileReader
{
public:
    explicit RegularFileReader(const QByteArray &path);
    RegularFileReader(const RegularFileReader &) = delete;
    RegularFileReader &operator=(const RegularFileReader &) = delete;

    // Opened, and a regular file.
    bool isOpen() const { return m_descriptor.isOpen(); }

    // As the open file is now (fstat at open).
    qint64 size() const { return m_size; }
    quint64 device() const { return m_device; }
    quint64 inode() const { return m_inode; }
    QDateTime modified() const; // UTC, to the millisecond
    // The modification time's nanoseconds within its second, the file system's full precision.
    qint64 modifiedNanoseconds() const { return m_modifiedNanoseconds; }
    // Bytes of the blocks it holds on disk: less than its size where it has holes.
    qint64 allocated() const { return m_allocated; }
    // Its hard links: more than one means another name keeps its blocks.
    quint64 links() const { return m_links; }

    // Tells the kernel the file is read front to back once (larger read-ahead).
    void adviseSequential();

    // The next bytes from the current position: the count read (fewer only at the end of the file),
    // 0 at the end, -1 on a read error.
    qint64 read(char *buffer, qint64 length);
    // As read(), at an offset, without moving the current position.
    qint64 readAt(qint64 offset, char *buffer, qint64 length);

private:
    FileDescriptor m_descriptor;
    qint64 m_size = 0;
    quint64 m_device = 0;
    quint64 m_inode = 0;
    qint64 m_modifiedSeconds = 0;
    qint64 m_modifiedNanoseconds = 0;
    qint64 m_allocated = 0;
    quint64 m_links = 0;
};
