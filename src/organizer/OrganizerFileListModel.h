#pragma once

// The file rows of one preview group, in the page's sort order. Inclusion is read from the page's
// model each time a row is asked for, so nothing is copied on an exclusion. GUI thread.

#include "foundation/FileItem.h"
#include "organizer/OrganizerRule.h"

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
    void setFiles(const QList<FileItem> &files);
    QList<FileItem> files() const { return m_files; }
    OrganizerRule rule() const { return m_rule; }
    FileItem fileAt(int row) const { return m_files.value(row); }
    // Every row's check box, icon and name changed look.
    void inclusionChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // The type symbol of a file by its extension.
    static QString iconName(const FileItem &file);

private:
    const FileOrganizerModel *m_page;
    OrganizerRule m_rule;
    QList<FileItem> m_files;
};
