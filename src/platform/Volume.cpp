/*
 * Answers questions about the volume holding a path through statvfs, stat and the mount table,
 * keeping no state; device and label both rest on comparing device numbers.
 */
#include "Volume.h"

#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/HexDigit.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>

std::optional<VolumeSpace> Volume::space(const QString &path)
{
    struct statvfs stats
    {
    };
    if (::statvfs(FileName::encode(path).constData(), &stats) != 0)
        return std::nullopt;
    // f_frsize is the unit that f_blocks and f_bavail count in: 1000 blocks of 4096 bytes give
    // 4096000.
    const auto unit = qint64(stats.f_frsize);
    return VolumeSpace{qint64(stats.f_blocks) * unit, qint64(stats.f_bavail) * unit};
}

bool Volume::isOutOfInodes(const QString &path)
{
    // A folder that could not be made is looked at through the one that holds it.
    QByteArray at = FileName::encode(path);
    struct statvfs stats
    {
    };
    // Each failed statvfs drops the last component, so /a/b/c tries /a/b, then /a, then /; a
    // failure at / gives false.
    while (::statvfs(at.constData(), &stats) != 0) {
        const qsizetype slash = at.lastIndexOf('/');
        if (slash < 0 || at == "/")
            return false;
        // A slash at index 0 means the parent is the root, which left(0) would make empty.
        at = slash == 0 ? QByteArray("/") : at.left(slash);
    }
    // f_files of 0 means no fixed inode count, and requiring free blocks tells inode exhaustion
    // from a full disk.
    return stats.f_files > 0 && stats.f_favail == 0 && stats.f_bavail > 0;
}

std::optional<quint64> Volume::device(const QString &path)
{
    struct stat status
    {
    };
    const QByteArray encoded = FileName::encode(path);
    if (::stat(encoded.constData(), &status) != 0)
        return std::nullopt;
    // The table names one device for a whole file system; stat gives each btrfs subvolume one of its own.
    const QByteArray real = LocalFiles::canonicalPath(encoded);
    const std::optional<MountBoundary::Mount> mount = real.isEmpty() ? std::nullopt : MountBoundary().mountOf(real);
    const QByteArrayList numbers = mount ? mount->fileSystem.split(':') : QByteArrayList();
    bool majorOk = false;
    bool minorOk = false;
    // A fileSystem of "0:45" gives major 0 and minor 45; anything but two parsable numbers falls
    // back to stat's device.
    const unsigned int major = numbers.size() == 2 ? numbers.at(0).toUInt(&majorOk) : 0;
    const unsigned int minor = numbers.size() == 2 ? numbers.at(1).toUInt(&minorOk) : 0;
    if (majorOk && minorOk)
        return quint64(makedev(major, minor));
    return quint64(status.st_dev);
}

QString Volume::label(const QString &path, const QString &labelFolder)
{
    struct stat volume
    {
    };
    if (::stat(FileName::encode(path).constData(), &volume) != 0)
        return {};
    const std::optional<QList<DirectoryEntry>> links = DirectoryReader::read(labelFolder, true);
    if (!links)
        return {};
    for (const DirectoryEntry &link : *links) {
        struct stat device
        {
        };
        const QByteArray linkPath = FileName::encode(labelFolder + u'/' + link.name);
        // stat follows the link to the block device, whose st_rdev is compared with the volume's
        // st_dev.
        if (::stat(linkPath.constData(), &device) == 0 && S_ISBLK(device.st_mode) && device.st_rdev == volume.st_dev)
            return unescapeLabel(link.name);
    }
    return {};
}

QString Volume::unescapeLabel(const QString &linkName)
{
    const QByteArray bytes = FileName::encode(linkName);
    QByteArray decoded;
    decoded.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // An escape needs all four bytes; a truncated or non-hex one is copied as it is.
        if (bytes.at(i) == '\\' && i + 3 < bytes.size() && bytes.at(i + 1) == 'x') {
            const int high = HexDigit::value(bytes.at(i + 2));
            const int low = HexDigit::value(bytes.at(i + 3));
            if (high >= 0 && low >= 0) {
                // For "\x2f", high 2 and low 15 give byte 47, and i skips the three bytes
                // consumed.
                decoded.append(char(high * 16 + low));
                i += 3;
                continue;
            }
        }
        decoded.append(bytes.at(i));
    }
    return FileName::decode(decoded);
}
