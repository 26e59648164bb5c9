#pragma once

// A mount table in the kernel's mountinfo format naming the given mount points (absolute, canonical), writable unless
// said otherwise; it stands in for the process's own table while it lives.

#include "FixtureTree.h"

#include <QByteArrayList>
#include <QString>

class FakeMountTable
{
public:
    struct Mount
    {
        QByteArray point;
        QByteArray options = "rw,relatime"; // the mount's own
        QByteArray superOptions = "rw"; // its file system's, after the separator
    };

    explicit FakeMountTable(const QByteArrayList &mountPoints);
    explicit FakeMountTable(const QList<Mount> &mounts);
    ~FakeMountTable();
    FakeMountTable(const FakeMountTable &) = delete;
    FakeMountTable &operator=(const FakeMountTable &) = delete;

private:
    FixtureTree m_tree;
};
