/*
 * Computes per-group figures from the group's file list: the disk space that could be freed, how
 * many extra copies there are, the allocated range, and a symbol for the file kind. It also sets
 * keep marks by rule. Copies marked outside are left out of the counting and are never marked by
 * markAllButFirst.
 */
#include "DuplicateFileGroup.h"

#include "foundation/FileSystemService.h"

#include <QHash>

#include <algorithm>
#include <limits>

qint64 DuplicateFileGroup::wastedBytes() const
{
    // Fewer than two copies inside the scan folders frees nothing. This also guarantees the loop
    // below finds at least one copy, so least is finite.
    if (extraCopies() < 1)
        return 0;
    qint64 total = 0;
    qint64 least = std::numeric_limits<qint64>::max();
    for (const DuplicateFileEntry &file : files) {
        if (file.outside)
            continue;
        // Negative values count as 0. A copy with several names frees 0, which makes least 0, so
        // nothing is subtracted for it.
        const qint64 freeable = std::max<qint64>(0, file.freeableBytes());
        least = std::min(least, freeable);
        if (__builtin_add_overflow(total, freeable, &total))
            return std::numeric_limits<qint64>::max();
    }
    // Example: copies freeing 4096, 8192 and 4096 give a total of 16384 and least 4096, so the
    // result is 12288, as if the smallest were kept.
    return total - least;
}

qsizetype DuplicateFileGroup::extraCopies() const
{
    const qsizetype inside =
        std::count_if(files.cbegin(), files.cend(), [](const DuplicateFileEntry &file) { return !file.outside; });
    return std::max<qsizetype>(0, inside - 1);
}

void DuplicateFileGroup::markAllButFirst()
{
    bool kept = false;
    for (DuplicateFileEntry &file : files) {
        // Example: [outside, A, B] keeps the outside copy and A, and marks B. Kept only turns true
        // at the first inside copy.
        file.keep = file.outside || !kept;
        kept = kept || !file.outside;
    }
}

qint64 DuplicateFileGroup::leastAllocated() const
{
    if (files.isEmpty())
        return 0;
    // Outside copies count here, unlike in wastedBytes.
    qint64 least = files.first().allocated;
    for (const DuplicateFileEntry &file : files)
        least = std::min(least, file.allocated);
    return least;
}

qint64 DuplicateFileGroup::mostAllocated() const
{
    qint64 most = 0;
    for (const DuplicateFileEntry &file : files)
        most = std::max(most, file.allocated);
    return most;
}

QString DuplicateFileGroup::fileExtension() const
{
    if (files.isEmpty())
        return {};
    return FileSystemService::pathExtension(FileSystemService::lastPathComponent(files.first().path));
}

QString DuplicateFileGroup::fileKindIcon() const
{
    // The table is built once, on first use, from symbol-to-extension rows, as a map from each
    // extension to its symbol.
    static const QHash<QString, QString> symbols = [] {
        const std::pair<const char *, QStringList> rows[] = {
            {"photo.fill", {"jpg", "jpeg", "png", "gif", "heic", "webp"}},
            {"film.fill", {"mp4", "mov", "avi"}},
            {"music.note", {"mp3", "wav", "flac", "aac"}},
            {"doc.richtext.fill", {"pdf"}},
            {"doc.text.fill", {"doc", "docx", "txt", "md"}},
            {"doc.zipper", {"zip", "tar", "gz", "rar", "dmg"}},
            {"rectangle.split.3x3.fill", {"pptx", "ppt", "key"}},
            {"tablecells.fill", {"xlsx", "xls", "csv"}},
        };
        QHash<QString, QString> table;
        for (const auto &[symbol, extensions] : rows) {
            for (const QString &extension : extensions)
                table.insert(extension, QString::fromLatin1(symbol));
        }
        return table;
    }();
    // Extensions not in the table, and an empty extension, fall back to the generic document
    // symbol.
    return symbols.value(fileExtension(), QStringLiteral("doc.fill"));
}
