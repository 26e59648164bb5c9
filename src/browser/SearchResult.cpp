/*
 * Chooses a symbol name and a six-hex-digit colour for a hit, first from isDirectory and then from
 * its extension. The groups are checked in a fixed order, and anything unlisted falls back to the
 * generic document symbol and grey. Both functions compare exact strings, so they rely on ext
 * already being lower case.
 */
#include "SearchResult.h"

namespace {

// A linear scan over a few literals, compared as Latin-1 without turning them into QStrings.
bool isOneOf(const QString &ext, std::initializer_list<const char *> list)
{
    for (const char *entry : list) {
        if (ext == QLatin1String(entry))
            return true;
    }
    return false;
}

} // namespace

QString SearchResult::icon() const
{
    if (isDirectory)
        return QStringLiteral("folder.fill");
    if (isOneOf(ext, {"jpg", "jpeg", "png", "gif", "heic"}))
        return QStringLiteral("photo.fill");
    if (isOneOf(ext, {"mp4", "mov", "avi"}))
        return QStringLiteral("film.fill");
    if (isOneOf(ext, {"mp3", "wav", "flac"}))
        return QStringLiteral("music.note");
    if (ext == u"pdf")
        return QStringLiteral("doc.richtext.fill");
    if (isOneOf(ext, {"doc", "docx", "txt", "md"}))
        return QStringLiteral("doc.text.fill");
    if (isOneOf(ext, {"zip", "tar", "gz", "dmg"}))
        return QStringLiteral("doc.zipper");
    return QStringLiteral("doc.fill");
}

QString SearchResult::iconColor() const
{
    if (isDirectory)
        return QStringLiteral("58a6ff");
    if (isOneOf(ext, {"jpg", "jpeg", "png", "gif", "heic"}))
        return QStringLiteral("3fb950");
    if (isOneOf(ext, {"mp4", "mov", "avi"}))
        return QStringLiteral("a371f7");
    // The colour groups differ from the symbol groups: pdf, doc, docx and txt share the audio
    // colour, while md takes the grey default even though icon() gives it doc.text.fill.
    if (isOneOf(ext, {"mp3", "wav", "flac", "pdf", "doc", "docx", "txt"}))
        return QStringLiteral("d29922");
    if (isOneOf(ext, {"zip", "tar", "gz", "dmg"}))
        return QStringLiteral("da3633");
    return QStringLiteral("8b949e");
}
