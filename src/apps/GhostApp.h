#pragma once

// The leftover Library items of one application that is no longer installed, grouped by identifier.
// A plain value.

#include "apps/AssociatedFile.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

struct GhostApp {
    QUuid id;
    QString inferredName;
    QString bundleID;
    QList<AssociatedFile> files;
    // As the scan builds it: ticked when any of its files is, looking installed when any of its files does,
    // its owner unknown when any of its files' is.
    bool selected = true;
    bool looksInstalled = false;
    bool ownerUnknown = false;

    // The sizes of every file, ticked or not, saturating at the 64-bit maximum.
    qint64 totalSize() const;
    // The distinct categories of the files, in ascending text order.
    QStringList sortedCategories() const;
    // The files of exactly this category, in their order.
    QList<AssociatedFile> filesInCategory(const QString &category) const;
    // A group that resembles an installed app may come with nothing ticked: once the user ticks the group, every
    // file of it is ticked when none was.
    void tickFilesWhenTicked();
};
