#pragma once

// One installed application bundle as the inventory found it, with its Library items. A plain value.

#include "apps/AssociatedFile.h"
#include "apps/ItemIdentity.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

struct RealInstalledApp {
    QUuid id;
    QString name;
    QString version;
    qint64 size = 0;
    QString bundleID;
    QString path;
    QImage icon; // null when the bundle has none that can be read
    std::optional<QDateTime> lastUsed;
    qint64 cacheSize = 0;
    qint64 preferencesSize = 0;
    qint64 supportSize = 0;
    qint64 containerSize = 0;
    QList<AssociatedFile> associatedFiles;
    bool selected = false;
    ItemIdentity identity; // the bundle folder as scanned

    // The bundle and the four Library sizes, saturating at the 64-bit maximum.
    qint64 totalSize() const;
};
