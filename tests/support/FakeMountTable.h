#pragma once

// A mount table in the kernel's mountinfo format naming the given mount points (absolute, canonical);
// it stands in for the process's own table while it lives.

#include "FixtureTree.h"

#include <QByteArrayList>
#include <QString>

class FakeMountTable
{
public:
    explicit FakeMountTable(const QByteArrayList &mountPoints);
    ~FakeMountTable();
    FakeMountTable(const FakeMountTable &) = delete;
    FakeMountTable &operator=(const FakeMountTable &) = delete;

private:
    FixtureTree m_tree;
};
