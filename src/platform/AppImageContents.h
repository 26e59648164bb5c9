#pragma once

// What an AppImage's own image holds about the app: the desktop entries at the root of the SquashFS image
// behind its ELF runtime and the AppStream files under usr/share/metainfo and usr/share/appdata. Read with
// libsquashfs straight from the file at the image's offset: nothing is run or mounted, only small files
// are read, and a file that is no ELF followed by a SquashFS image (a type-1 ISO image, a truncated
// download, an image whose tables claim more than it holds) gives nothing. Whatever the image says, a read
// takes a few MB and a fraction of a second. A plain value; safe from any thread.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

class AppImageContents
{
public:
    struct File {
        QString name; // the file name inside the image, such as "org.vendor.App.desktop"
        QByteArray data;
    };

    // Files larger than these are not read: a real desktop entry is a few kilobytes, an AppStream file
    // rarely more than a hundred.
    static constexpr qint64 MaxDesktopEntryBytes = qint64(256) << 10;
    static constexpr qint64 MaxMetainfoBytes = qint64(1) << 20;
    // The files read from one image hold at most this many bytes in all: an app's own take tens of kilobytes.
    static constexpr qint64 MaxReadBytes = qint64(2) << 20;
    // At most this many of each kind, and this many entries looked at in a folder.
    static constexpr int MaxFilesOfAKind = 16;
    static constexpr int MaxFolderEntries = 4096;
    // The library reads the fragment table whole and would read the export and id tables so, allocating what the
    // super block claims: an image whose table claims more than this is unreadable. A real fragment table is a few
    // kilobytes (16 bytes for each block of small files' ends: 262144 such blocks of 128 KiB are 32 GiB); an
    // export table takes 8 bytes for each of the image's files and folders.
    static constexpr qint64 MaxTableBytes = qint64(4) << 20;

    QList<File> desktopEntries;
    QList<File> metainfoFiles;

    // Nothing when the file cannot be opened, is no regular file, has no SquashFS image where its ELF
    // header ends, or the image cannot be read.
    static std::optional<AppImageContents> read(const QString &path);

    // Where the image starts: the end of the ELF section header table (e_shoff + e_shentsize * e_shnum),
    // where the AppImage runtime looks for it. Nothing when header is no ELF header of either class and
    // byte order, or the sum overflows.
    static std::optional<quint64> imageOffset(const QByteArray &header);
};
