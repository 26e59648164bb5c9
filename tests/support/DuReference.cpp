/*
 * Measures disk usage by running du over the paths and parsing its NUL-separated output; the other
 * helpers build on sizes(), or read one entry's own allocated blocks with lstat.
 */
#include "DuReference.h"

#include "platform/FileName.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryFile>

#include <sys/stat.h>

QList<qint64> DuReference::sizes(const QStringList &paths)
{
    QTemporaryFile list;
    if (!list.open())
        return {};
    // Each path is written NUL-terminated in file-name encoding, as --files0-from reads it, so any
    // byte of a name survives.
    for (const QString &path : paths)
        list.write(FileName::encode(path) + '\0');
    // Flushed so du reads every name.
    list.flush();
    QProcess du;
    // -s totals each path, -k counts in KiB, and -0 ends each output record with NUL instead of a
    // newline.
    du.start(QStringLiteral("/usr/bin/du"),
             {QStringLiteral("-sk0"), QStringLiteral("--files0-from=") + list.fileName()});
    // On a timeout no sizes come back; a path du cannot read gives no record, so the list can be
    // shorter than paths.
    if (!du.waitForFinished(60000))
        return {};
    QList<qint64> sizes;
    for (const QByteArray &record : du.readAllStandardOutput().split('\0')) {
        const qsizetype tab = record.indexOf('\t');
        // A record is "KIB\tPATH"; "12\t/x" gives 12 × 1024 = 12288. The empty piece after the
        // last NUL has no tab and is skipped.
        if (tab > 0)
            sizes.append(record.left(tab).toLongLong() * 1024);
    }
    return sizes;
}

qint64 DuReference::size(const QString &path)
{
    // -1 when du reported nothing for the path.
    return sizes({path}).value(0, -1);
}

qint64 DuReference::shownSize(const QString &path)
{
    const QDir folder(path);
    // An existing empty folder counts as 0, although du counts the folder's own blocks.
    if (folder.exists() && folder.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return 0;
    return size(path);
}

qint64 DuReference::total(const QStringList &paths)
{
    qint64 sum = 0;
    for (const qint64 each : sizes(paths))
        sum += each;
    return sum;
}

qint64 DuReference::ownBlocks(const QString &path)
{
    struct stat status;
    if (::lstat(FileName::encode(path).constData(), &status) != 0)
        return 0;
    // st_blocks counts 512-byte units whatever the file system's block size; a path lstat cannot
    // read counts 0.
    return qint64(status.st_blocks) * 512;
}

qint64 DuReference::kibibytes(qint64 bytes)
{
    // Rounds up to whole KiB as du -k does: 0 stays 0, 1 and 1024 give 1024, 1025 gives 2048.
    return (bytes + 1023) / 1024 * 1024;
}
