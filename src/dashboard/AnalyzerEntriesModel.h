#pragma once

// The contents rows of the Disk Analyzer: the shown folder's children, largest first, each with its
// palette colour (by position) and its share of the folder. A row a stopped scan did not finish measuring shows
// no size and no share, nor does any row of such a folder. Replaced whole on every change. GUI thread.

#include "foundation/FileEntry.h"

#include <QAbstractListModel>

#include <optional>

class AnalyzerEntriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    // PercentRole is invalid where the share is not known (a partial row or folder).
    enum Role { EntryRole = Qt::UserRole + 1, ColorRole, PercentRole };

    explicit AnalyzerEntriesModel(QObject *parent = nullptr);

    // parentSize: nothing for a folder whose size is not known.
    void setEntries(const QList<FileEntry> &entries, std::optional<qint64> parentSize);
    QList<FileEntry> entries() const { return m_entries; }
    std::optional<qint64> parentSize() const { return m_parentSize; }
    FileEntry entryAt(int row) const;

    // Share of the parent in percent; 0 for a parent below 1 byte.
    static double percentOfParent(qint64 size, qint64 parentSize);
    // "50.0%", with a full stop whatever the locale.
    static QString shareText(double percent);
    // The size a row shows: "—" for an entry the scan did not finish measuring.
    static QString sizeText(const FileEntry &entry);
    // "—", what a figure that is not known reads.
    static QString unknownText();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FileEntry> m_entries;
    std::optional<qint64> m_parentSize = 1;
};
