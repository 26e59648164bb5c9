#pragma once

// The shown rows of one category's preview: the first visibleCount entries of its listing, each with
// whether it is chosen. Rows are addressed by path when acted on. GUI thread.

#include "cleanup/CleanupPreviewEntry.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>

class CleanupFileListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { PathRole = Qt::UserRole + 1, SizeRole, ChosenRole };

    explicit CleanupFileListModel(QObject *parent = nullptr);

    // Resets only when the listing or the row count changed; a new choice repaints in place.
    void setContents(const QList<CleanupPreviewEntry> &entries, int visibleCount, const QSet<QString> &chosen);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    QString pathAt(int row) const;
    bool isChosen(int row) const;

private:
    QList<CleanupPreviewEntry> m_entries;
    int m_visibleCount = 0;
    QSet<QString> m_chosen;
};
