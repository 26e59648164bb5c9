#pragma once

// Capacity and free space of a disk, and its name, as HomeDisk reads them for the home.

#include <QMetaType>
#include <QString>

struct DiskUsage {
    qint64 total = 0;
    qint64 used = 0; // total - available
    qint64 available = 0;
    QString name;
};

Q_DECLARE_METATYPE(DiskUsage)
