#pragma once

// The preview stages: a folder's loose files given to the first enabled rule that takes them, the
// result grouped by rule, and one group's files sorted. Plain values in and out; safe from any thread.

#include "organizer/OrganizeItem.h"
#include "organizer/PreviewGroup.h"
#include "organizer/PreviewSort.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>

class OrganizerPreview
{
public:
    // Lists the folder's top level without hidden names; a missing or unreadable folder gives nothing.
    // stopped, when given, is asked as the folder is read: once it answers true the preview ends with what it has.
    // One group per rule id, files in preview order, groups by rule name in plain text order.
    static QList<PreviewGroup> run(const QString &sourceDirectory, const QList<OrganizerRule> &rules,
                                   const std::function<bool()> &stopped = {});
    // Folders are never organized; a symbolic link is a file here.
    static QList<OrganizeItem> match(const QList<FileItem> &listing, const QList<OrganizerRule> &rules,
                                     const QDateTime &now);

    // Where a file of a preview stands: its group and its place there. Two numbers, for a million files at once.
    struct Place
    {
        qsizetype group = 0;
        qsizetype index = 0;
    };
    // The groups' files, in preview order; only those included, when it is given.
    static QList<Place> places(const QList<PreviewGroup> &groups,
                               const std::function<bool(const QUuid &)> &included = {});
    // The file at place made whole with its rule.
    static OrganizeItem item(const QList<PreviewGroup> &groups, const Place &place);
    // Every file of places made whole: for a few files only.
    static QList<OrganizeItem> items(const QList<PreviewGroup> &groups, const QList<Place> &places);

    // Stable: size largest first, or name without regard to case in any locale.
    static QList<FileItem> sortedFiles(const QList<FileItem> &files, PreviewSort sort);
    // The same order made in files itself: a group of a million files is not held twice.
    static void sortFiles(QList<FileItem> &files, PreviewSort sort);
    static void sortGroup(PreviewGroup &group, PreviewSort sort);
};
