/*
 * Produces the words shown for a listing entry: a kind name from a fixed extension table with a
 * derived fallback, a locale-formatted exact byte count, and a relative date. relativeDate builds
 * on wholeDaysElapsed. That function moves both times to local time and counts whole calendar days
 * through wholeDaysBetween, so every bucket follows the local calendar and clock.
 */
#include "FileItemTexts.h"

#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"

#include <QHash>
#include <QLocale>

namespace {

qint64 wholeDaysBetween(const QDateTime &earlier, const QDateTime &later)
{
    // daysTo counts date changes only. For example, 23:00 to 22:00 the next day gives 1, and the
    // time check below brings it back to 0.
    qint64 days = earlier.date().daysTo(later.date());
    // A calendar day has passed only once the clock has come round to the same time again.
    if (days > 0 && later.time() < earlier.time())
        --days;
    return days;
}

} // namespace

QString FileItemTexts::kindName(const FileItem &item)
{
    if (item.isDirectory)
        return QStringLiteral("Folder");
    static const QHash<QString, QString> kinds{
        {"jpg", "JPEG Image"},
        {"jpeg", "JPEG Image"},
        {"png", "PNG Image"},
        {"gif", "GIF Image"},
        {"heic", "HEIC Image"},
        {"webp", "WebP Image"},
        {"svg", "SVG Image"},
        {"pdf", "PDF Document"},
        {"txt", "Text File"},
        {"md", "Markdown"},
        {"json", "JSON File"},
        {"xml", "XML File"},
        {"doc", "Word Document"},
        {"docx", "Word Document"},
        {"xls", "Excel Spreadsheet"},
        {"xlsx", "Excel Spreadsheet"},
        {"ppt", "Keynote Presentation"},
        {"pptx", "Keynote Presentation"},
        {"mp3", "MP3 Audio"},
        {"wav", "WAV Audio"},
        {"mp4", "MP4 Video"},
        {"mov", "QuickTime Video"},
        {"zip", "ZIP Archive"},
        {"dmg", "Disk Image"},
        {"app", "Application"},
    };
    // The table is checked first. An empty extension is never a key in it, so it reaches the
    // "File" case below.
    if (const auto found = kinds.constFind(item.ext); found != kinds.constEnd())
        return *found;
    if (item.ext.isEmpty())
        return QStringLiteral("File");
    // An unlisted extension is upper-cased into the label and followed by " File".
    return DisplayName::of(item.ext.toUpper()) + QStringLiteral(" File");
}

QString FileItemTexts::exactByteCount(qint64 bytes)
{
    QString digits = DisplayLocale::current().toString(bytes);
    // If the locale gives no text, plain digits are used, so the count is never blank.
    if (digits.isEmpty())
        digits = QString::number(bytes);
    return digits + QStringLiteral(" bytes");
}

qint64 FileItemTexts::wholeDaysElapsed(const QDateTime &date, const QDateTime &now)
{
    if (!date.isValid() || !now.isValid())
        return 0;
    // Both times go to local time so that day boundaries fall at local midnight rather than at UTC
    // midnight.
    const QDateTime from = date.toLocalTime();
    const QDateTime to = now.toLocalTime();
    // Swapping the arguments keeps wholeDaysBetween's earlier-to-later order. A date two days
    // ahead gives -2.
    return from <= to ? wholeDaysBetween(from, to) : -wholeDaysBetween(to, from);
}

QString FileItemTexts::relativeDate(const QDateTime &date, const QDateTime &now)
{
    // An invalid date or now counts as 0 days, so it reads "Today".
    const qint64 days = wholeDaysElapsed(date, now);
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days <= 6)
        return QString::number(days) + QStringLiteral(" days ago");
    // Integer division: 7 to 13 days give 1 week, and 29 days gives 4.
    if (days <= 29)
        return QString::number(days / 7) + QStringLiteral(" weeks ago");
    // Months are 30-day blocks: 45 days gives 1, and 364 gives 12.
    if (days <= 364)
        return QString::number(days / 30) + QStringLiteral(" months ago");
    // From 365 days on, the local calendar date of the item is shown in the locale's short format.
    return DisplayLocale::current().toString(date.toLocalTime().date(), QLocale::ShortFormat);
}
