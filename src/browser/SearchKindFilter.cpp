/*
 * Maps Search kind keys to sets of lower-case extensions and filters result lists by them.
 * extensionTable is built once on first use and shared by extensions and matches. kinds gives the
 * chip order separately: "all" and "folders" have no entry in the extension table, so matches
 * handles them by key. filter keeps the input order and copies each result it keeps.
 */
#include "SearchKindFilter.h"

#include <QHash>
#include <QSet>

namespace {

using ExtensionSet = QSet<QString>;

// Turns the Latin-1 literals into a set; a repeated entry collapses into one.
ExtensionSet setOf(std::initializer_list<const char *> list)
{
    ExtensionSet set;
    for (const char *entry : list)
        set.insert(QString::fromLatin1(entry));
    return set;
}

const QHash<QString, ExtensionSet> &extensionTable()
{
    // The function-local static is initialised once, on the first call, and C++ makes any
    // concurrent first callers wait for that one initialisation. "ts" is listed under both
    // documents and media, so a .ts result passes both filters.
    static const QHash<QString, ExtensionSet> table{
        {QStringLiteral("images"),
         setOf({"jpg", "jpeg", "png", "gif", "heic", "heif", "webp", "bmp", "tiff", "tif", "svg", "ai", "eps",
                "sketch", "fig", "xcf", "raw", "cr2", "cr3", "nef", "arw", "dng", "orf", "rw2", "raf", "psd", "ico",
                "icns"})},
        {QStringLiteral("documents"),
         setOf({"pdf", "doc", "docx", "txt", "md", "rtf", "xls", "xlsx", "ppt", "pptx", "pages", "numbers", "key",
                "py", "js", "ts", "jsx", "tsx", "swift", "java", "kt", "c", "cc", "cpp", "h", "hpp", "cs", "rb",
                "go", "rs", "php", "sh", "bash", "zsh", "html", "css", "scss", "sass", "sql", "m", "mm", "r",
                "lua", "pl", "dart", "ex", "exs", "json", "xml", "yaml", "yml", "toml", "ini", "cfg", "conf",
                "plist", "csv", "tsv", "log", "env"})},
        {QStringLiteral("archives"),
         setOf({"zip", "tar", "gz", "tgz", "bz2", "tbz", "tbz2", "xz", "txz", "zst", "rar", "7z", "lzma", "lz",
                "lz4", "dmg", "iso", "img", "pkg", "mpkg", "cab", "msi", "deb", "rpm", "jar", "war", "ear", "apk",
                "ipa"})},
        {QStringLiteral("media"),
         setOf({"mp3", "wav", "flac", "aac", "m4a", "m4b", "ogg", "oga", "opus", "wma", "aiff", "aif", "caf",
                "alac", "amr", "ape", "mp4", "m4v", "mov", "avi", "mkv", "webm", "wmv", "flv", "3gp", "3g2",
                "mpeg", "mpg", "mts", "m2ts", "ts", "vob", "ogv", "f4v", "rm", "rmvb", "srt", "vtt", "ass", "ssa",
                "sub"})},
    };
    return table;
}

} // namespace

const QList<SearchKindFilter::Kind> &SearchKindFilter::kinds()
{
    static const QList<Kind> table{
        {QStringLiteral("all"), QStringLiteral("All"), QStringLiteral("magnifyingglass")},
        {QStringLiteral("images"), QStringLiteral("Images"), QStringLiteral("photo.fill")},
        {QStringLiteral("documents"), QStringLiteral("Documents"), QStringLiteral("doc.fill")},
        {QStringLiteral("archives"), QStringLiteral("Archives"), QStringLiteral("doc.zipper")},
        {QStringLiteral("media"), QStringLiteral("Media"), QStringLiteral("film.fill")},
        {QStringLiteral("folders"), QStringLiteral("Folders"), QStringLiteral("folder.fill")},
    };
    return table;
}

QStringList SearchKindFilter::extensions(const QString &key)
{
    // QSet::values has no defined order. A key missing from the table yields an empty default set,
    // so an empty list.
    return extensionTable().value(key).values();
}

bool SearchKindFilter::matches(const SearchResult &result, const QString &key)
{
    // "folders" is tested by key first because it has no extension set.
    if (key == u"folders")
        return result.isDirectory;
    const auto kind = extensionTable().constFind(key);
    // "all" and any unknown key reach this point and keep every result.
    if (kind == extensionTable().constEnd())
        return true;
    // An empty ext never matches, so a file without an extension shows only under "all". The
    // folder flag is not checked here, so a folder named "x.zip" with ext "zip" passes the
    // archives filter.
    return !result.ext.isEmpty() && kind->contains(result.ext);
}

QList<SearchResult> SearchKindFilter::filter(const QList<SearchResult> &results, const QString &key)
{
    QList<SearchResult> kept;
    // Reserves for the case where every result is kept.
    kept.reserve(results.size());
    for (const SearchResult &result : results) {
        if (matches(result, key))
            kept.append(result);
    }
    return kept;
}
