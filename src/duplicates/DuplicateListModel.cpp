/*
 * Flattens duplicate groups into rows of a header followed by that group's copies and serves them
 * to a list view through custom roles. Each Row holds a group index and a file index, with -1
 * marking the header; the lookup helpers map a view row to its group or copy. setGroups either
 * refreshes every row in place or resets the model, depending on whether the group and file ids
 * line up. The static text helpers build the strings that rows show and that a screen reader
 * reads.
 */
#include "DuplicateListModel.h"

#include "foundation/DisplayLocale.h"
#include "foundation/DisplayName.h"
#include "foundation/FormatBytes.h"

#include <algorithm>

DuplicateListModel::DuplicateListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

void DuplicateListModel::setGroups(const QList<DuplicateFileGroup> &groups)
{
    // Two groups of two and three copies give seven rows: header, copy, copy, header, copy, copy,
    // copy.
    QList<Row> rows;
    for (int g = 0; g < groups.size(); ++g) {
        rows.append({g, -1});
        for (int f = 0; f < groups.at(g).files.size(); ++f)
            rows.append({g, f});
    }
    // The rows depend only on group and file counts, so when every id matches in place the old
    // rows stay valid.
    bool sameIds = groups.size() == m_groups.size();
    for (int g = 0; sameIds && g < groups.size(); ++g) {
        const DuplicateFileGroup &now = groups.at(g);
        const DuplicateFileGroup &before = m_groups.at(g);
        sameIds = now.id == before.id && now.files.size() == before.files.size();
        for (int f = 0; sameIds && f < now.files.size(); ++f)
            sameIds = now.files.at(f).id == before.files.at(f).id;
    }
    // A reset would drop the view's scroll position and current row; dataChanged over all rows
    // keeps both.
    if (sameIds) {
        m_groups = groups;
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
        return;
    }
    beginResetModel();
    m_groups = groups;
    // The rows are built before the reset and set only between begin and end, so the view never
    // reads a half-filled list.
    m_rows = rows;
    endResetModel();
}

int DuplicateListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

Qt::ItemFlags DuplicateListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || isHeader(index.row()))
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

bool DuplicateListModel::isHeader(int row) const
{
    // Out-of-range rows are not headers, so callers may pass -1 or a stale row.
    return row >= 0 && row < m_rows.size() && m_rows.at(row).file < 0;
}

const DuplicateFileGroup *DuplicateListModel::groupAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    // The row's group index is read from m_rows, which setGroups keeps in step with m_groups.
    return &m_groups.at(m_rows.at(row).group);
}

const DuplicateFileEntry *DuplicateListModel::fileAt(int row) const
{
    const DuplicateFileGroup *group = groupAt(row);
    if (!group || m_rows.at(row).file < 0)
        return nullptr;
    return &group->files.at(m_rows.at(row).file);
}

QUuid DuplicateListModel::groupIdAt(int row) const
{
    const DuplicateFileGroup *group = groupAt(row);
    return group ? group->id : QUuid();
}

QUuid DuplicateListModel::fileIdAt(int row) const
{
    const DuplicateFileEntry *file = fileAt(row);
    return file ? file->id : QUuid();
}

int DuplicateListModel::firstFileRow() const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        // The first row whose file index is not -1; a group with no files adds only a header.
        if (m_rows.at(row).file >= 0)
            return row;
    }
    return -1;
}

int DuplicateListModel::rowOf(const QUuid &groupId, const QUuid &fileId) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &r = m_rows.at(row);
        // Linear scan that matches by ids, not positions, so it still finds a copy after the
        // groups were replaced.
        if (r.file >= 0 && m_groups.at(r.group).id == groupId && m_groups.at(r.group).files.at(r.file).id == fileId)
            return row;
    }
    return -1;
}

QString DuplicateListModel::dateText(const QDateTime &modified)
{
    // Shown in local time with the display locale's month names, such as "Jan 3, 2026".
    return DisplayLocale::current().toString(modified.toLocalTime(), QStringLiteral("MMM d, yyyy"));
}

QString DuplicateListModel::accessibleText(const DuplicateFileGroup &group, const DuplicateFileEntry &file)
{
    QStringList parts{file.keep ? QStringLiteral("KEEP") : QStringLiteral("DELETE"), DisplayName::of(file.path)};
    if (file.outside)
        parts.append(OutsideText);
    // The size is the group's, since all copies have the same bytes.
    parts << formatBytes(group.size) << dateText(file.modified);
    return parts.join(QStringLiteral(", "));
}

QString DuplicateListModel::subtitleText(const DuplicateFileGroup &group)
{
    // "Each" is the file size; where the blocks say otherwise (holes, or a small file's whole block), they are
    // named too, since "wasted" counts them.
    const QString size = formatBytes(group.size);
    QString each = size + QStringLiteral(" each");
    const QString least = formatBytes(group.leastAllocated());
    const QString most = formatBytes(group.mostAllocated());
    // The on-disk figures are compared as formatted text, so a difference too small to show at
    // display precision adds nothing.
    if (least != size || most != size) {
        each += least == most ? QStringLiteral(" (%1 on disk)").arg(least)
                              : QStringLiteral(" (%1\u2013%2 on disk)").arg(least, most);
    }
    QString text = QStringLiteral("%1 copies \u00b7 %2 \u00b7 %3 wasted")
                       .arg(group.files.size())
                       .arg(each, formatBytes(group.wastedBytes()));
    // Copies lying outside the scan folders are counted and appended only when there is at least
    // one.
    const qsizetype outside = std::count_if(group.files.cbegin(), group.files.cend(),
                                            [](const DuplicateFileEntry &file) { return file.outside; });
    if (outside > 0)
        text += QStringLiteral(" \u00b7 %1 %2").arg(outside).arg(OutsideText);
    return text;
}

QVariant DuplicateListModel::data(const QModelIndex &index, int role) const
{
    // The row bound guards reads through an index the view kept across a change.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const DuplicateFileGroup &group = m_groups.at(row.group);
    const DuplicateFileEntry *file = row.file >= 0 ? &group.files.at(row.file) : nullptr;
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (file)
            return accessibleText(group, *file);
        // A header's display text is its title with the same name cleaning a copy's path gets,
        // then its subtitle, both fetched through the roles below.
        return DisplayName::of(data(index, TitleRole).toString()) + QStringLiteral(", ")
               + data(index, SubtitleRole).toString();
    case IsHeaderRole:
        return !file;
    case GroupIdRole:
        return group.id;
    case FileIdRole:
        return file ? QVariant(file->id) : QVariant();
    case PathRole:
        return file ? file->path : QString();
    case KeepRole:
        return file && file->keep;
    case SizeRole:
        return group.size;
    case ModifiedRole:
        return file ? file->modified : QDateTime();
    case TitleRole:
        // A group with no files shows "Unknown".
        return group.files.isEmpty() ? QStringLiteral("Unknown") : group.files.first().name;
    case SubtitleRole:
        return subtitleText(group);
    case RecoverableRole:
        return formatBytes(group.wastedBytes()) + QStringLiteral(" recoverable");
    case KindSymbolRole:
        return group.fileKindIcon();
    case IsLastInGroupRole:
        // Headers are never last; a copy is last when its index is the group's final one.
        return file && row.file == group.files.size() - 1;
    case IsFirstGroupRole:
        // True for the first group's header and for each of its copies.
        return row.group == 0;
    case OutsideRole:
        return file && file->outside;
    default:
        return {};
    }
}

#include "moc_DuplicateListModel.cpp"
