/*
 * Holds the shown folder's children and an optional parent size, replacing both together in a
 * single model reset. data() derives each row's share from the two and builds the size and share
 * text. A share is computed only when the parent size is known and the entry is not partial;
 * otherwise the share text reads as a dash and PercentRole is empty. The static formatters are
 * also used by the delegate to draw the same text.
 */
#include "AnalyzerEntriesModel.h"

#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"

AnalyzerEntriesModel::AnalyzerEntriesModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void AnalyzerEntriesModel::setEntries(const QList<FileEntry> &entries, std::optional<qint64> parentSize)
{
    // A reset, not row-level changes, so views drop their current index and rebuild every row.
    beginResetModel();
    m_entries = entries;
    m_parentSize = parentSize;
    endResetModel();
}

FileEntry AnalyzerEntriesModel::entryAt(int row) const
{
    // A row out of range gives a default FileEntry, not an error.
    return row >= 0 && row < m_entries.size() ? m_entries.at(row) : FileEntry{};
}

int AnalyzerEntriesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant AnalyzerEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const FileEntry &entry = m_entries.at(index.row());
    std::optional<double> percent;
    // Example: an entry of 250 bytes in a parent of 1000 bytes gives 25.0, which reads "25.0%".
    if (m_parentSize && !entry.isPartial)
        percent = percentOfParent(entry.size, *m_parentSize);
    switch (role) {
    case Qt::DisplayRole:
        return entry.name;
    case Qt::AccessibleTextRole:
        // Reads as "name, size, share", with the dash for a share that is not known.
        return DisplayName::of(entry.name) + QStringLiteral(", ") + sizeText(entry) + QStringLiteral(", ")
               + (percent ? shareText(*percent) : unknownText());
    case Qt::ToolTipRole:
        return DisplayName::of(entry.path);
    case EntryRole:
        return QVariant::fromValue(entry);
    case ColorRole:
        // The colour follows row position, so the same entry can get another colour after
        // reordering.
        return Theme::chartColor(index.row());
    case PercentRole:
        return percent ? QVariant(*percent) : QVariant();
    default:
        return {};
    }
}

double AnalyzerEntriesModel::percentOfParent(qint64 size, qint64 parentSize)
{
    // Avoids dividing by zero: a parent of 0 bytes gives a share of 0.
    if (parentSize < 1)
        return 0;
    return double(size) / double(parentSize) * 100;
}

QString AnalyzerEntriesModel::shareText(double percent)
{
    return QString::number(percent, 'f', 1) + u'%';
}

QString AnalyzerEntriesModel::unknownText()
{
    return QStringLiteral("\u2014");
}

QString AnalyzerEntriesModel::sizeText(const FileEntry &entry)
{
    return entry.isPartial ? unknownText() : formatBytes(entry.size);
}

#include "moc_AnalyzerEntriesModel.cpp"
