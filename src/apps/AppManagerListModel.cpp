/*
 * Holds one tab's rows as copies, either installed apps or ghost groups by the kind given at
 * construction, and serves them to a list view. setApps and setGhosts replace the rows: a list
 * with the same ids in the same order only sends dataChanged, anything else resets the model. The
 * shown id marks one row through ShownRole, and installed apps' icons are scaled on first use and
 * cached by id until their app leaves the list.
 */
#include "AppManagerListModel.h"

#include "foundation/DisplayName.h"

#include <algorithm>

AppManagerListModel::AppManagerListModel(Kind kind, QObject *parent)
    : QAbstractListModel(parent)
    , m_kind(kind)
{
}

namespace {

// True only for the same ids in the same order; the four-iterator std::equal also returns false
// when the lengths differ.
template<typename Record> bool sameIds(const QList<Record> &a, const QList<Record> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend(),
                      [](const Record &x, const Record &y) { return x.id == y.id; });
}

} // namespace

void AppManagerListModel::setApps(const QList<RealInstalledApp> &apps)
{
    // Only icons of apps still in the new list are kept, so the cache drops apps that left.
    QHash<QUuid, QPixmap> kept;
    for (const RealInstalledApp &app : apps) {
        if (m_icons.contains(app.id))
            kept.insert(app.id, m_icons.value(app.id));
    }
    // The empty check keeps dataChanged from being sent with a last row of -1 when the old list
    // had no rows; such a case takes the reset instead.
    if (!m_apps.isEmpty() && sameIds(apps, m_apps)) {
        m_apps = apps;
        m_icons = kept;
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_apps = apps;
    m_icons = kept;
    endResetModel();
}

void AppManagerListModel::setGhosts(const QList<GhostApp> &ghosts)
{
    if (!m_ghosts.isEmpty() && sameIds(ghosts, m_ghosts)) {
        m_ghosts = ghosts;
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_ghosts = ghosts;
    endResetModel();
}

void AppManagerListModel::setShownId(const QUuid &id)
{
    if (m_shownId == id)
        return;
    // The old row is found before the id changes; both rows repaint only ShownRole, and a null or
    // unlisted id gives -1 and is skipped.
    const int before = rowOf(m_shownId);
    m_shownId = id;
    for (int row : {before, rowOf(id)}) {
        if (row >= 0)
            Q_EMIT dataChanged(index(row), index(row), {ShownRole});
    }
}

const RealInstalledApp *AppManagerListModel::appAt(int row) const
{
    // Null when the model holds the other kind, so data() and idAt can tell which list a row comes
    // from.
    return m_kind == Kind::Installed && row >= 0 && row < m_apps.size() ? &m_apps.at(row) : nullptr;
}

const GhostApp *AppManagerListModel::ghostAt(int row) const
{
    return m_kind == Kind::Ghosts && row >= 0 && row < m_ghosts.size() ? &m_ghosts.at(row) : nullptr;
}

QUuid AppManagerListModel::idAt(int row) const
{
    if (const RealInstalledApp *app = appAt(row))
        return app->id;
    if (const GhostApp *ghost = ghostAt(row))
        return ghost->id;
    return {};
}

int AppManagerListModel::rowOf(const QUuid &id) const
{
    if (id.isNull())
        return -1;
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

QPixmap AppManagerListModel::iconFor(const RealInstalledApp &app, int side, qreal ratio) const
{
    if (app.icon.isNull())
        return {};
    auto found = m_icons.constFind(app.id);
    // The cache is matched by pixel width: side 32 at ratio 2 wants 64 pixels, so a 32-pixel icon
    // cached for ratio 1 is scaled again and replaced.
    if (found != m_icons.cend() && found->width() == qRound(side * ratio))
        return *found;
    QPixmap pixmap = QPixmap::fromImage(
        app.icon.scaled(qRound(side * ratio), qRound(side * ratio), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pixmap.setDevicePixelRatio(ratio);
    m_icons.insert(app.id, pixmap);
    return pixmap;
}

int AppManagerListModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    return int(m_kind == Kind::Installed ? m_apps.size() : m_ghosts.size());
}

QVariant AppManagerListModel::data(const QModelIndex &index, int role) const
{
    // checkIndex rejects out-of-range rows, and rowCount follows the kind, so below exactly one of
    // app and ghost is non-null.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RealInstalledApp *app = appAt(index.row());
    const GhostApp *ghost = ghostAt(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return DisplayName::of(app ? app->name : ghost->inferredName);
    case Qt::CheckStateRole:
        return (app ? app->selected : ghost->selected) ? Qt::Checked : Qt::Unchecked;
    case IdRole:
        return app ? app->id : ghost->id;
    case CheckedRole:
        return app ? app->selected : ghost->selected;
    case ShownRole:
        // A null shown id marks no row.
        return !m_shownId.isNull() && (app ? app->id : ghost->id) == m_shownId;
    default:
        return {};
    }
}

Qt::ItemFlags AppManagerListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid row is enabled, selectable and checkable; the view itself turns selection off.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

#include "moc_AppManagerListModel.cpp"
