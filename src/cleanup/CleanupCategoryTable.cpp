/*
 * Builds the cleanup category rows for one home: a fixed list in which the browser, log, Old
 * Downloads and Trash rows always appear, while the Xcode and package-cache rows appear only when
 * something they name exists on disk. The empty-folders row is built apart by emptyFoldersRow and
 * placed by emptyFoldersIndex, and emptyFolderRoots gives the three folders its search covers.
 */
#include "CleanupCategoryTable.h"

#include "platform/FileStatus.h"
#include "platform/KnownFolders.h"

namespace {

// Sets no size or file count; those come later from the scan, or from emptyFoldersRow for the
// empty folders.
CleanupCategory row(const char *id, const char *name, const char *description, const char *icon,
                    const QStringList &paths, bool safe)
{
    CleanupCategory category;
    category.id = QString::fromLatin1(id);
    category.name = QString::fromUtf8(name);
    category.description = QString::fromUtf8(description);
    category.icon = QString::fromLatin1(icon);
    category.paths = paths;
    category.safe = safe;
    return category;
}

// True when anything stands at the path, whatever its kind.
bool exists(const QString &path)
{
    return FileStatus::of(path).exists;
}

} // namespace

QList<CleanupCategory> CleanupCategoryTable::rows(const KnownFolders &folders, const QString &trashFiles)
{
    const QString home = folders.home();
    const QString cache = folders.cacheHome();
    QList<CleanupCategory> rows;
    // The three browser folders are listed whether or not they exist; the scan measures only the
    // folders recordFolders could record.
    rows.append(row("browser-cache", "Browser Caches", "Chrome, Chromium, Firefox cache files", "globe",
                    {cache + QLatin1String("/google-chrome"), cache + QLatin1String("/chromium"),
                     cache + QLatin1String("/mozilla/firefox")},
                    true));
    rows.append(row("logs", "Log Files", "System & application logs", "doc.text.fill",
                    {home + QLatin1String("/Library/Logs")}, true));
    // The Xcode row depends on the application being present, not on its DerivedData folder.
    if (exists(QString::fromLatin1(XcodeApplication))) {
        rows.append(row("xcode-derived", "Xcode Derived Data",
                        "Build artifacts & caches (will rebuild on next project open)", "hammer.fill",
                        {home + QLatin1String("/Library/Developer/Xcode/DerivedData")}, true));
    }
    // Only the package caches present now enter the row, and the row is left out entirely when
    // neither is.
    QStringList packageCaches;
    for (const QString &path : {home + QLatin1String("/.npm/_cacache"), cache + QLatin1String("/yarn")}) {
        if (exists(path))
            packageCaches.append(path);
    }
    if (!packageCaches.isEmpty()) {
        rows.append(row("npm-cache", "npm / yarn Cache", "Package manager caches (will re-download on next install)",
                        "shippingbox.fill", packageCaches, true));
    }
    rows.append(row(CleanupCategory::OldDownloadsId, "Old Downloads", "Files older than 30 days in Downloads",
                    "arrow.down.circle.fill", {folders.userFolder(KnownFolders::UserFolder::Download)}, false));
    rows.append(row(CleanupCategory::TrashId, "Trash", "Permanently delete items in Trash", "trash.fill",
                    {trashFiles}, false));
    return rows;
}

// Returns the index of the first Old Downloads row, so inserting there puts empty folders just
// before it; with no such row it returns rows.size(), and the insert appends at the end.
qsizetype CleanupCategoryTable::emptyFoldersIndex(const QList<CleanupCategory> &rows)
{
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows.at(i).isOldDownloads())
            return i;
    }
    return rows.size();
}

CleanupCategory CleanupCategoryTable::emptyFoldersRow(const QStringList &folders,
                                                      const QHash<QString, ItemIdentity> &identities)
{
    CleanupCategory category =
        row(CleanupCategory::EmptyFoldersId, "Empty Folders",
            "Completely empty folders in Downloads, Desktop, and Documents", "folder.badge.minus", folders, false);
    // Removing empty folders frees no space worth a figure: the row counts folders, not bytes.
    category.size = 0;
    // One count per folder found: three empty folders make the row read 3.
    category.fileCount = folders.size();
    category.scannedFolders = identities;
    return category;
}

QStringList CleanupCategoryTable::emptyFolderRoots(const KnownFolders &folders)
{
    return {folders.userFolder(KnownFolders::UserFolder::Download),
            folders.userFolder(KnownFolders::UserFolder::Desktop),
            folders.userFolder(KnownFolders::UserFolder::Documents)};
}
