#pragma once

// One Smart Cleanup category: a plain value copied freely, addressed by its id. The static operations
// are the category scan (table, measuring, empty folders, preview listing); each blocks its caller
// (a worker), keeps no state and hands the work to one stage class.

#include "cleanup/CleanupPreviewEntry.h"
#include "platform/ItemIdentity.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class KnownFolders;

class CleanupCategory
{
public:
    static constexpr char EmptyFoldersId[] = "empty-folders";
    static constexpr char OldDownloadsId[] = "old-downloads";
    static constexpr char TrashId[] = "trash";

    QString id;
    QString name;
    QString description;
    QString icon;
    QStringList paths;
    // Each existing folder of paths as the scan saw it: a run acts on a folder only while it is that one.
    QHash<QString, ItemIdentity> scannedFolders;
    qint64 size = 0;      // bytes a clean of the whole category removes; 0 for "empty-folders"
    qint64 fileCount = 0; // what it removes that is no folder; for "empty-folders" the number of folders
    bool safe = false;
    bool checked = false;
    // A line for each of its folders the category does not take where it leads (a link or a mount into the user's
    // own folders), as the scan found them.
    QStringList elsewhere;

    bool isEmptyFolders() const { return id == QLatin1String(EmptyFoldersId); }
    bool isOldDownloads() const { return id == QLatin1String(OldDownloadsId); }
    bool isTrash() const { return id == QLatin1String(TrashId); }
    // Nothing a clean could take: its only folders lead elsewhere.
    bool offersNothing() const { return !elsewhere.isEmpty() && size == 0 && fileCount == 0; }

    // The table for this home (environment folders, the home Trash), measured, empty rows dropped,
    // largest first; "old-downloads" counts the files older than 30 days before now. Its walks run under
    // job (a ProcessRegistry token, 0 for none).
    static QList<CleanupCategory> buildDefaults(quint64 job = 0);
    static QList<CleanupCategory> buildDefaults(const KnownFolders &folders, const QString &trashFiles,
                                                const QDateTime &now, quint64 job = 0);

    // Empty folders at any depth below the roots that exist; stop, when set, ends the search early. A root may be a
    // link to its folder.
    static QStringList findEmptyFolders(const QStringList &roots, const std::atomic<bool> *stop = nullptr);

    // The preview listing: regular files largest first, at most 10000 (cut before sorting); for
    // "old-downloads" only files modified before now − 30 days.
    static QList<CleanupPreviewEntry> scanSpecial(const CleanupCategory &category, const QDateTime &now);
};
