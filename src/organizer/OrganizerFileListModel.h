#pragma once

// The file rows of one preview group, in the page's sort order. Inclusion is read from the page's
// model each time a row is asked for, so nothing is copied on an exclusion. GUI thread.

#include "foundation/FileItem.h"
#include "organizer/OrganizerRule.h"
#include "organizer/PreviewGroup.h"

#include <QAbstractListModel>
#include <QList>

class FileOrganizerModel;

class OrganizerFileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { FileRole = Qt::UserRole + 1, IncludedRole, SymbolRole, SizeTextRole, PathRole };

    OrganizerFileListModel(const FileOrganizerModel *page, const OrganizerRule &rule, QObject *parent = nullptr);

    // Replaces the rows (a new sort or preview).
    void setFiles(const PreviewGroup &group);
    // Every row's file made whole: for a few rows only.
    QList<FileItem> files() const { return m_group.files(); }
    OrganizerRule rule() const { return m_rule; }
    // The row's file made whole; an empty one past the rows.
    FileItem fileAt(int row) const { return row >= 0 && row < m_group.size() ? m_group.file(row) : FileItem(); }
    // Every row's check box, icon and name changed look.
    void inclusionChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The type symbol of a file by its extension.
    static QString iconName(const FileItem &file);

private:
    const FileOrganizerModel *m_page;
    OrganizerRule m_rule;
    // Rows are made whole when asked for: a group of a million files is held small.
    PreviewGroup m_group;
};
