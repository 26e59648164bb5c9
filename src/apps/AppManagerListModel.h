#pragma once

// The rows of one App Manager tab: the installed applications or the ghost groups as the page filters
// and orders them, with the id of the record the detail area shows. Replaced whole when the service or
// the search changes (rows of the same records in the same order only change their data, so a row keeps
// its place for screen readers); the rows are plain copies, found again in the service by id when acted on.

#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"

#include <QAbstractListModel>
#include <QHash>
#include <QPixmap>
#include <QUuid>

class AppManagerListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum class Kind { Installed, Ghosts };
    enum Role { IdRole = Qt::UserRole + 1, CheckedRole, ShownRole };

    explicit AppManagerListModel(Kind kind, QObject *parent = nullptr);

    Kind kind() const { return m_kind; }
    void setApps(const QList<RealInstalledApp> &apps);
    void setGhosts(const QList<GhostApp> &ghosts);
    void setShownId(const QUuid &id);
    QUuid shownId() const { return m_shownId; }

    const RealInstalledApp *appAt(int row) const;
    const GhostApp *ghostAt(int row) const;
    QUuid idAt(int row) const;
    int rowOf(const QUuid &id) const;
    // The app's icon at the row's size, made once per record.
    QPixmap iconFor(const RealInstalledApp &app, int side, qreal ratio) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    Kind m_kind;
    QList<RealInstalledApp> m_apps;
    QList<GhostApp> m_ghosts;
    QUuid m_shownId;
    mutable QHash<QUuid, QPixmap> m_icons;
};
