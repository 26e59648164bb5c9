#pragma once

// The Duplicate Finder's cards as one flat list: for every group that passes the type chip a header
// row, then one row per copy. Rows are addressed by group and file id, so a row read after the groups
// changed finds its own copy or nothing. refresh() after a change that kept every group and file id
// (marks only) emits dataChanged instead of a reset, so the view keeps its scroll and current row.
// GUI thread.

#include "duplicates/DuplicateFileGroup.h"

#include <QAbstractListModel>
#include <QLatin1String>
#include <QUuid>

class DuplicateListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        IsHeaderRole = Qt::UserRole + 1,
        GroupIdRole,
        FileIdRole,
        PathRole,
        KeepRole,
        SizeRole, // one copy
        ModifiedRole,
        TitleRole, // header: first file's name or "Unknown"
        SubtitleRole, // header: "3 copies · 1.0 MB each · 2.0 MB wasted", see subtitleText()
        RecoverableRole, // header: "2.0 MB recoverable", the group's wasted disk space
        KindSymbolRole, // header
        IsLastInGroupRole,
        IsFirstGroupRole,
        OutsideRole, // a copy reached only through a link that leads out of the scan folders
    };
    // What a copy outside the scan folders shows beside its path.
    static constexpr QLatin1String OutsideText{"outside the scanned folders"};

    explicit DuplicateListModel(QObject *parent = nullptr);

    void setGroups(const QList<DuplicateFileGroup> &groups);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool isHeader(int row) const;
    QUuid groupIdAt(int row) const;
    QUuid fileIdAt(int row) const;
    // The copy a row stands for, looked up by ids; nullptr for a header or a stale row.
    const DuplicateFileEntry *fileAt(int row) const;
    const DuplicateFileGroup *groupAt(int row) const;
    int firstFileRow() const;
    // The row of a copy, or -1.
    int rowOf(const QUuid &groupId, const QUuid &fileId) const;

    // "KEEP, /path, 1.0 KB, Jan 3, 2026": what a screen reader says for a copy's row; a copy outside the scan folders
    // says so after its path.
    static QString accessibleText(const DuplicateFileGroup &group, const DuplicateFileEntry &file);
    static QString dateText(const QDateTime &modified);
    // The copies, one copy's file size and, where its blocks differ from it, its disk space
    // ("2.0 GB each (1.0 MB on disk)"), then the wasted disk space, then how many copies lie outside the scan folders.
    static QString subtitleText(const DuplicateFileGroup &group);

private:
    struct Row {
        int group = 0;
        int file = -1; // -1: the header
    };

    QList<DuplicateFileGroup> m_groups;
    QList<Row> m_rows;
};
