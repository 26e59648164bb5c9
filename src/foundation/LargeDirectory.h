#pragma once

// One row of the largest-folders list or of a drill-down list: an item and its size as `du` measured it.
// A plain value, made whole and never changed.

#include <QMetaType>
#include <QString>
#include <QUuid>

struct LargeDirectory {
    QUuid id;
    QString name;
    QString path;
    qint64 size = 0;
};

Q_DECLARE_METATYPE(LargeDirectory)
