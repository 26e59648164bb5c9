#pragma once

// The files one rule took in a preview, in preview order. A plain value, kept small: a folder of a million files is
// held as names and what one look at each told, each whole file made when it is asked for. Every file has an order (its
// place in the whole preview) and an id made from it, the same each time it is asked for.

#include "foundation/FileItem.h"
#include "foundation/ListedItem.h"
#include "organizer/OrganizerRule.h"

#include <QList>
#include <QString>
#include <QUuid>

class PreviewGroup
{
public:
    struct Entry
    {
        ListedItem listed;
        quint32 order = 0;
    };

    OrganizerRule rule;
    // The folder previewed, ending in "/": a file's path is it and the file's name.
    QString folderPrefix;
    // Shared by every group of one preview; each file's id is it with the file's order in it.
    QUuid idBase;
    QList<Entry> entries;

    qsizetype size() const { return entries.size(); }
    bool isEmpty() const { return entries.isEmpty(); }
    FileItem file(qsizetype index) const;
    QUuid fileId(qsizetype index) const { return idOf(entries.at(index).order); }
    // Every file made whole: for a few files only.
    QList<FileItem> files() const;

    QUuid idOf(quint32 order) const;
    static QString prefixOf(const QString &folder);
};
Q_DECLARE_TYPEINFO(PreviewGroup::Entry, Q_RELOCATABLE_TYPE);
