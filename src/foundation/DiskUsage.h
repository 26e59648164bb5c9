#pragma once

// Capacity and free space of the start-up volume, as DiskService::currentDiskUsage() reads them.

#include <QMetaType>
#include <QString>

struct DiskUsage {
    qint64 total = 0;
    qint64 used = 0; // total - available
    qint64 available = 0;
    QString name;
};

Q_DECLARE_METATYPE(DiskUsage)
