#pragma once

// One row of the storage breakdown, and one block of the treemaps: a name, a size and how it is drawn.
// A plain value, made whole and never changed.

#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

struct StorageCategory {
    QUuid id;
    QString name;
    qint64 size = 0;
    QString color; // "RRGGBB", read with Color::fromHex
    QString icon;  // a SymbolIcon name
    QList<StorageCategory> children;
    // A treemap block whose area was raised to stay visible: the true size its label shows (size is the area).
    std::optional<qint64> shownSize = std::nullopt;
};

Q_DECLARE_METATYPE(StorageCategory)
