/*
 * Builds the category table and hands the other listings to stage classes. The parameterless
 * buildDefaults reads the environment's folders, the home Trash and the current UTC time, then
 * calls the full one. That one takes the table rows, records their folder identities and measures
 * them, while an empty-folder search runs on a second thread over the table's roots. It adds an
 * empty-folders row only when that search found something. findEmptyFolders and scanSpecial only
 * forward to their stage classes.
 */
#include "CleanupCategory.h"

#include "cleanup/CategoryFolder.h"
#include "cleanup/CleanupCategoryScan.h"
#include "cleanup/CleanupCategoryTable.h"
#include "cleanup/CleanupFileLister.h"
#include "cleanup/EmptyFolderSearch.h"
#include "foundation/DiskService.h"
#include "platform/KnownFolders.h"
#include "platform/ProcessRegistry.h"
#include "platform/Trash.h"

#include <thread>

QList<CleanupCategory> CleanupCategory::buildDefaults(quint64 job)
{
    return buildDefaults(KnownFolders::fromEnvironment(), Trash::instance().homeTrashFilesPath(),
                         QDateTime::currentDateTimeUtc(), job);
}

QList<CleanupCategory> CleanupCategory::buildDefaults(const KnownFolders &folders, const QString &trashFiles,
                                                      const QDateTime &now, quint64 job)
{
    QList<CleanupCategory> rows = CleanupCategoryTable::rows(folders, trashFiles);
    EmptyFolderSearch::Found emptyFolders;
    const QStringList roots = CleanupCategoryTable::emptyFolderRoots(folders);
    // The search runs beside the category walks and stops with them.
    std::atomic<bool> stopSearch{false};
    const ProcessRegistry::StopRegistration registration(
        &stopSearch, DiskService::probeContextName(DiskService::ProbeContext::Generic), job);
    const QString homeTrash = CategoryFolder::homeTrashOf(trashFiles);
    // The thread captures locals by reference, so it must be joined before this function leaves
    // any of them behind.
    std::thread search([&emptyFolders, &roots, &stopSearch, &homeTrash] {
        emptyFolders = EmptyFolderSearch::search(roots, &stopSearch, homeTrash);
    });
    // Before measuring: a folder swapped after this look makes the run refuse it, never act on what came.
    CleanupCategoryScan::recordFolders(rows);
    CleanupCategoryScan::measure(rows, now, job, trashFiles);
    // The join must come before emptyFolders is read. A std::thread destroyed while still joinable
    // ends the program.
    search.join();
    // With no empty folder found, no row is added, so the table never shows an empty-folders row
    // with zero folders.
    if (!emptyFolders.paths.isEmpty())
        rows.insert(CleanupCategoryTable::emptyFoldersIndex(rows),
                    CleanupCategoryTable::emptyFoldersRow(emptyFolders.paths, emptyFolders.identities));
    return CleanupCategoryScan::keepAndSort(rows);
}

QStringList CleanupCategory::findEmptyFolders(const QStringList &roots, const std::atomic<bool> *stop)
{
    return EmptyFolderSearch::findEmptyFolders(roots, stop);
}

QList<CleanupPreviewEntry> CleanupCategory::scanSpecial(const CleanupCategory &category, const QDateTime &now)
{
    return CleanupFileLister::list(category, now);
}
