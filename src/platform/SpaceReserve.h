#pragma once

// Disk space kept for the program's own records, as database servers keep a reserved-space file: a file whose
// blocks are allocated (not merely a size) while the disk has room to spare, and given up when a write of the
// program's own fails for want of room, so that the write's retry finds that room. Made again once room returns.
// Keeps no state beyond its path; any thread.

#include <QString>

class SpaceReserve
{
public:
    explicit SpaceReserve(const QString &path);

    QString path() const { return m_path; }

    // Makes the file, or grows it, to hold bytes, when the disk keeps at least as much again free beside it: a
    // reserve must not be what fills a disk. True when it holds bytes now. One look at the file when it already does.
    bool ensure(qint64 bytes) const;
    // Removes the file and frees its room; true when there was one.
    bool release() const;
    // The bytes the file holds on the disk; 0 when there is none.
    qint64 size() const;

private:
    QString m_path;
};
