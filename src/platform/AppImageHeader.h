#pragma once

// Whether a file is an AppImage by what its ELF header says of it: the AppImage runtimes mark the header's
// padding with "AI" and the image type (1: an ISO 9660 image, 2: a SquashFS image) at bytes 8 to 10. Reads
// the first 16 bytes of a regular file and nothing more: no file is mapped, hashed, mounted or run. Keeps no
// state; safe from any thread.

#include <QByteArrayView>
#include <QString>

class AppImageHeader
{
public:
    // The bytes read of each file.
    static constexpr qsizetype Size = 16;

    // 1 or 2, or 0 for anything else: no ELF, no mark or another type, fewer bytes than the header, a file
    // that cannot be read, anything but a regular file (a link is followed; a FIFO or device is never read).
    static int type(const QString &path);
    static int type(QByteArrayView header);
};
