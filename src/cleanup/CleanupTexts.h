#pragma once

// The Smart Cleanup page's composed texts, from view-model figures: the Clean button's caption, the
// footer line, the confirmation message, the paging row and the captions under a preview. Pure functions.

#include "foundation/FailureCauses.h"

#include <QString>
#include <QStringList>

class CleanupTexts
{
public:
    static QString cleanButtonCaption(qint64 totalBytes, int categoryCount);
    static QString footerText(int categoryCount, qint64 totalBytes);
    // The footer while a clean runs: how far it got, once it knows how many items it has.
    static QString cleaningText(qint64 done, qint64 total);
    // The footer after a run: what it removed, how many items were already gone and, when items stayed, how many
    // and their common cause.
    static QString cleanResultText(qint64 bytesRemoved, int removedCount, int failedCount, int goneCount = 0,
                                   const FailureCauses &causes = {});
    static QString confirmationMessage(const QStringList &names, qint64 totalBytes, bool includesTrash);
    static QString showMoreLabel(int remaining);
    static QString showAllLabel(int count);
    static QString shownOfText(int shown, int count);
    // After every row shows: the cap caption, "Showing all …", or nothing for 50 rows or fewer.
    static QString closingCaption(int count);
    // Under a loaded preview: "Only N selected files will be deleted", "Full category will be deleted" or nothing.
    static QString selectionCaption(int chosenCount, bool checked, bool isOldDownloads);
    static QString revealLabel(); // "Reveal in File Manager"
    static QString grouped(qint64 number);
};
