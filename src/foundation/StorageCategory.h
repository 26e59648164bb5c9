#pragma once

// One row of the storage breakdown, and one block of the treemaps: a name, a size and how it is drawn.
// A plain value, made whole and never changed.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

struct StorageCategory {
    QUuid id;
    QString name;
    qint64 size = 0;
    QString color; // "RRGGBB", read with Color::fromHex
    QString icon;  // a SymbolIcon name
    QList<StorageCategory> children;
};

Q_DECLARE_METATYPE(StorageCategory)
