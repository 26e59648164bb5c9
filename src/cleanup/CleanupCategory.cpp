#include "CleanupCategory.h"

#include "cleanup/CleanupCategoryScan.h"
#include "cleanup/CleanupCategoryTable.h"
#include "cleanup/CleanupFileCounter.h"
#include "cleanup/CleanupFileLister.h"
#include "cleanup/EmptyFolderSearch.h"
#include "foundation/DiskService.h"
#include "platform/KnownFolders.h"
#include "platform/Trash.h"

#include <thread>

QList<CleanupCategory> CleanupCategory::buildDefaults(quint64 job)
{
    return buildDefaults(KnownFolders::fromEnvironment(), Trash::instance().homeTrashFilesPath(), job);
}

QList<CleanupCategory> CleanupCategory::buildDefaults(const KnownFolders &folders, const QString &trashFiles,
                                                      quint64 job)
{
    QList<CleanupCategory> rows = CleanupCategoryTable::rows(folders, trashFiles);
    QStringList emptyFolders;
    const QStringList roots = CleanupCategoryTable::emptyFolderRoots(folders);
    // The folder walk needs no child process: it runs while the probes wait on theirs.
    std::thread search([&emptyFolders, &roots] { emptyFolders = findEmptyFolders(roots, EmptyFolderMaxDepth); });
    // Before measuring: a folder swapped after this look makes the run refuse it, never act on what came.
    CleanupCategoryScan::recordFolders(rows);
    CleanupCategoryScan::measure(rows, job);
    search.join();
    if (!emptyFolders.isEmpty())
        rows.insert(CleanupCategoryTable::emptyFoldersIndex(rows), CleanupCategoryTable::emptyFoldersRow(emptyFolders));
    return CleanupCategoryScan::keepAndSort(rows);
}

qint64 CleanupCategory::countFiles(const QString &path, quint64 job)
{
    return CleanupFileCounter::count(path, {DiskService::probeContextName(DiskService::ProbeContext::Generic), job});
}

QStringList CleanupCategory::findEmptyFolders(const QStringList &roots, int maxDepth)
{
    return EmptyFolderSearch::findEmptyFolders(roots, maxDepth);
}

QList<CleanupPreviewEntry> CleanupCategory::scanSpecial(const CleanupCategory &category, const QDateTime &now)
{
    return CleanupFileLister::list(category, now);
}
