#pragma once

// The contents rows of the Disk Analyzer: the shown folder's children, largest first, each with its
// palette colour (by position) and its share of the folder. Replaced whole on every change. GUI thread.

#include "foundation/FileEntry.h"

#include <QAbstractListModel>

class AnalyzerEntriesModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { EntryRole = Qt::UserRole + 1, ColorRole, PercentRole };

    explicit AnalyzerEntriesModel(QObject *parent = nullptr);

    void setEntries(const QList<FileEntry> &entries, qint64 parentSize);
    QList<FileEntry> entries() const { return m_entries; }
    qint64 parentSize() const { return m_parentSize; }
    FileEntry entryAt(int row) const;

    // Share of the parent in percent; 0 for a parent below 1 byte.
    static double percentOfParent(qint64 size, qint64 parentSize);
    // "50.0%", with a full stop whatever the locale.
    static QString shareText(double percent);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<FileEntry> m_entries;
    qint64 m_parentSize = 1;
};
