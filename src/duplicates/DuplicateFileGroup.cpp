#include "DuplicateFileGroup.h"

#include "foundation/FileSystemService.h"

#include <QHash>

QString DuplicateFileGroup::fileExtension() const
{
    if (files.isEmpty())
        return {};
    return FileSystemService::pathExtension(FileSystemService::lastPathComponent(files.first().path));
}

QString DuplicateFileGroup::fileKindIcon() const
{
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
    return symbols.value(fileExtension(), QStringLiteral("doc.fill"));
}
