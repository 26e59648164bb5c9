/*
 * Holds one category's preview listing but exposes only its first visibleCount entries as rows,
 * with the chosen paths kept as a set. setContents is the only way in; the view reads name, path,
 * size and choice through the roles.
 */
#include "CleanupFileListModel.h"

#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"

CleanupFileListModel::CleanupFileListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void CleanupFileListModel::setContents(const QList<CleanupPreviewEntry> &entries, int visibleCount,
                                       const QSet<QString> &chosen)
{
    // Treated as the same rows when the shown count, the listing length and the first path all
    // agree; anything else resets the whole model.
    const bool sameRows = visibleCount == m_visibleCount && entries.size() == m_entries.size()
                          && (entries.isEmpty() || entries.constFirst().path == m_entries.constFirst().path);
    if (!sameRows) {
        beginResetModel();
        m_entries = entries;
        m_visibleCount = visibleCount;
        m_chosen = chosen;
        endResetModel();
        return;
    }
    if (chosen != m_chosen) {
        m_chosen = chosen;
        // With no rows shown there is nothing to repaint, and index(-1) would be invalid.
        if (m_visibleCount > 0)
            Q_EMIT dataChanged(index(0), index(m_visibleCount - 1), {ChosenRole, Qt::AccessibleTextRole});
    }
}

int CleanupFileListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_visibleCount;
}

QString CleanupFileListModel::pathAt(int row) const
{
    // Rows past the shown count give an empty path, even when the listing holds more entries.
    return row >= 0 && row < m_visibleCount ? m_entries.at(row).path : QString();
}

bool CleanupFileListModel::isChosen(int row) const
{
    return m_chosen.contains(pathAt(row));
}

QVariant CleanupFileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_visibleCount)
        return {};
    const CleanupPreviewEntry &entry = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case Qt::ToolTipRole:
        return DisplayName::of(entry.path);
    case PathRole:
        return entry.path;
    case SizeRole:
        return entry.bytes;
    case ChosenRole:
        return m_chosen.contains(entry.path);
    case Qt::AccessibleTextRole:
        // Screen readers get one line: name, path, formatted size, then selected or not selected.
        return QStringLiteral("%1, %2, %3, %4")
            .arg(DisplayName::of(entry.name), DisplayName::of(entry.path), formatBytes(entry.bytes),
                 m_chosen.contains(entry.path) ? QStringLiteral("selected") : QStringLiteral("not selected"));
    default:
        return {};
    }
}

#include "moc_CleanupFileListModel.cpp"
