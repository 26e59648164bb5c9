/*
 * Builds the Smart Cleanup page's texts from plain figures: byte amounts go through formatBytes,
 * and most counts go through grouped, which formats them with the display locale's digit grouping.
 * Plurals come from comparing a count with 1. Nothing here keeps state.
 */
#include "CleanupTexts.h"

#include "cleanup/CleanupFileLister.h"
#include "foundation/DisplayLocale.h"
#include "foundation/FileRun.h"
#include "foundation/FormatBytes.h"
#include "platform/PlatformText.h"

#include <QLocale>

QString CleanupTexts::cleanButtonCaption(qint64 totalBytes, int categoryCount)
{
    // A zero total falls back to counting categories: 0 bytes with 1 category reads "Clean 1
    // item", and with 3 categories it reads "Clean 3 items".
    if (totalBytes != 0)
        return QLatin1String("Clean ") + formatBytes(totalBytes);
    return QStringLiteral("Clean %1 item%2").arg(categoryCount).arg(categoryCount == 1 ? "" : "s");
}

QString CleanupTexts::footerText(int categoryCount, qint64 totalBytes)
{
    return QStringLiteral("%1 categories selected \u00b7 %2 to clean").arg(categoryCount).arg(formatBytes(totalBytes));
}

QString CleanupTexts::cleaningText(qint64 done, qint64 total)
{
    // A total of zero or less means the run has not yet counted its items, so no "done" figure is
    // shown.
    if (total <= 0)
        return QStringLiteral("Cleaning up\u2026");
    // The plural follows the total, not the done count: 1 done of 2 reads "1 of 2 items done".
    return QStringLiteral("Cleaning up \u00b7 %1 of %2 item%3 done")
        .arg(grouped(done), grouped(total), total == 1 ? "" : "s");
}

QString CleanupTexts::cleanResultText(qint64 bytesRemoved, int removedCount, int failedCount, int goneCount,
                                      const FailureCauses &causes)
{
    QString text = QStringLiteral("Cleaned %1 \u00b7 %2 item%3 removed")
                       .arg(formatBytes(bytesRemoved), grouped(removedCount), removedCount == 1 ? "" : "s");
    if (goneCount > 0)
        text += QStringLiteral(" \u00b7 ") + FileRun::goneDetail(goneCount);
    // Failures add their count, and FailureCauses then appends their common cause for the Trash
    // target.
    if (failedCount > 0)
        text = causes.appendedTo(text + QStringLiteral(" \u00b7 %1 could not be removed").arg(grouped(failedCount)),
                                 FailureCauses::Target::Trash);
    return text;
}

QString CleanupTexts::confirmationMessage(const QStringList &names, qint64 totalBytes, bool includesTrash)
{
    // Names {"Caches", "Logs"} give "Cleaning:", then one indented bullet line for each name, then
    // a blank line and the total.
    QString message = QStringLiteral("Cleaning:\n  \u2022 ") + names.join(QStringLiteral("\n  \u2022 "))
                      + QLatin1String("\n\nTotal: ") + formatBytes(totalBytes);
    message += includesTrash
                   ? QStringLiteral("\n\n\u26a0\ufe0f Trash items will be permanently deleted and cannot be recovered.")
                   : QStringLiteral("\n\nFiles will be moved to Trash. You can restore them if needed.");
    return message;
}

QString CleanupTexts::showMoreLabel(int remaining)
{
    // The step is capped at 100: 250 remaining reads "Show 100 more", and 40 remaining reads "Show
    // 40 more".
    return QStringLiteral("Show %1 more").arg(std::min(remaining, 100));
}

QString CleanupTexts::showAllLabel(int count)
{
    return QLatin1String("Show all ") + grouped(count);
}

QString CleanupTexts::shownOfText(int shown, int count)
{
    return grouped(shown) + QLatin1String(" of ") + grouped(count) + QLatin1String(" shown");
}

QString CleanupTexts::closingCaption(int count)
{
    // A count at the lister's Cap means the listing was cut off, so the caption sends the user to
    // the file manager for the rest.
    if (count >= CleanupFileLister::Cap)
        return QLatin1String("Showing first ") + grouped(count) + QLatin1String(" files (preview cap). Use ")
               + revealLabel() + QLatin1String(" to see the rest.");
    // 51 rows or more get a note on the size order; 50 or fewer get an empty string.
    if (count > 50)
        return QLatin1String("Showing all ") + grouped(count) + QLatin1String(" files, sorted by size.");
    return {};
}

QString CleanupTexts::selectionCaption(int chosenCount, bool checked, bool isOldDownloads)
{
    if (chosenCount > 0)
        return QStringLiteral("Only %1 selected files will be deleted").arg(chosenCount);
    // A checked "old-downloads" without chosen files removes nothing, so it never promises the whole folder.
    if (checked && !isOldDownloads)
        return QStringLiteral("Full category will be deleted");
    return {};
}

QString CleanupTexts::revealLabel()
{
    return QLatin1String("Reveal in ") + PlatformText::fileManagerName();
}

QString CleanupTexts::grouped(qint64 number)
{
    // Uses the display locale's grouping, e.g. 12345 as "12,345" in an English locale.
    return DisplayLocale::current().toString(number);
}
