#pragma once

// What the Dashboard's two disk cards sum up, measured on a worker through DiskService's size probes: the seven rows of
// the storage breakdown (the installed software, Documents, the app-data folders, Downloads, Pictures, Music, Desktop)
// and the largest folders under the applications root, the app-data folders and the user folders. Keeps no state;
// blocks its caller, so only workers call breakdown() and largest().

#include "foundation/LargeDirectory.h"
#include "foundation/StorageCategory.h"
#include "platform/KnownFolders.h"

#include <QList>
#include <QString>
#include <QStringList>

class StorageMeasure
{
public:
    StorageMeasure() = delete;

    // The folders each breakdown row names, in row order, before overlaps are taken out.
    static QList<QStringList> rowFolders(const KnownFolders &folders, const QStringList &softwareFolders);
    // The largest-folder roots: the applications root, the app-data folders, then the user folders Documents,
    // Downloads, Pictures, Music, Desktop and Videos.
    static QStringList largestRoots(const QString &applicationsRoot, const KnownFolders &folders);

    // The rows, each folder measured once (by the first row that names it, or that reaches it as a bind mount shows it
    // again) and only on the disk that holds home; missing or unreadable folders give 0. ownFiles are the program's own files (its space reserve), which no row
    // counts. job is the probes' ProcessRegistry token.
    static QList<StorageCategory> breakdown(const QList<QStringList> &rowFolders, const QString &home,
                                            const QStringList &ownFiles, quint64 job);
    // The entries of the roots of at least DiskService::LargestDirsFloor bytes, largest first, at most
    // DiskService::LargestDirsLimit of them.
    static QList<LargeDirectory> largest(const QStringList &roots, quint64 job);

    // The largest items first, equal ones in their given order, at most limit of them.
    static QList<LargeDirectory> largestFirst(QList<LargeDirectory> items, qsizetype limit);
    static QString childPath(const QString &folder, const QString &name);
};
