#pragma once

// Disk space kept for the program's own records, as database servers keep a reserved-space file: a file whose
// blocks are allocated (not merely a size) while the disk has room to spare, and given up when a write of the
// program's own fails for want of room, so that the write's retry finds that room. Made again once room returns.
// Only a file the program made is ever used: a regular file of one link, the user's own, that holds no data (its
// blocks lie past its end, or read as zeros). Anything else at its name (a hard link of someone's file, a link, a
// FIFO, a folder) is set aside under another name, never grown, filled, truncated or removed. Keeps no state beyond
// its path; any thread.

#include <QString>

class SpaceReserve
{
public:
    // What the disk keeps free beside a reserve that is made or grown: a reserve must not be what fills a disk.
    static constexpr qint64 RoomBesideBytes = 1024 * 1024;

    explicit SpaceReserve(const QString &path);

    QString path() const { return m_path; }

    // Makes the file, or grows it, to hold bytes, when the disk keeps RoomBesideBytes free beside it. True when it
    // holds bytes now. One look at the file when it already does. Something that is not the program's reserve is
    // first set aside as NAME.unusable-STAMP; its name is in setAside, when given.
    bool ensure(qint64 bytes, QString *setAside = nullptr) const;
    // Removes the file and frees its room; true when there was one of the program's own.
    bool release() const;
    // The bytes the program's reserve holds on the disk; 0 when there is none.
    qint64 size() const;

private:
    QString m_path;
};
