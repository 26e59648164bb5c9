/*
 * Maps the type chips to extension lists and filters duplicate groups by them: apply runs passes
 * on each group, and passes checks the group's extension against extensions(key).
 */
#include "DuplicateTypeFilter.h"

const QStringList &DuplicateTypeFilter::filters()
{
    // Built on the first call and returned by reference, so every caller shares one list.
    static const QStringList keys{QStringLiteral("all"), QStringLiteral("images"), QStringLiteral("documents"),
                                  QStringLiteral("archives"), QStringLiteral("media")};
    return keys;
}

QStringList DuplicateTypeFilter::extensions(const QString &key)
{
    if (key == QLatin1String("images"))
        return {"jpg", "jpeg", "png", "gif", "heic", "webp", "svg"};
    if (key == QLatin1String("documents"))
        return {"pdf", "doc", "docx", "txt", "md", "rtf", "xls", "xlsx", "ppt", "pptx"};
    if (key == QLatin1String("archives"))
        return {"zip", "tar", "gz", "rar", "dmg", "7z"};
    if (key == QLatin1String("media"))
        return {"mp3", "wav", "flac", "aac", "mp4", "mov", "avi", "mkv"};
    return {};
}

QString DuplicateTypeFilter::chipTitle(const QString &key)
{
    // "images" gives "Images"; an empty key is returned as it is.
    return key.isEmpty() ? key : key.left(1).toUpper() + key.mid(1);
}

bool DuplicateTypeFilter::passes(const DuplicateFileGroup &group, const QString &key)
{
    // Needed because extensions("all") is empty and would fail every group; an unknown key does
    // fail every group.
    if (key == QLatin1String("all"))
        return true;
    return extensions(key).contains(group.fileExtension());
}

QList<DuplicateFileGroup> DuplicateTypeFilter::apply(const QList<DuplicateFileGroup> &groups, const QString &key)
{
    if (key == QLatin1String("all"))
        return groups;
    QList<DuplicateFileGroup> kept;
    for (const DuplicateFileGroup &group : groups) {
        if (passes(group, key))
            kept.append(group);
    }
    return kept;
}
