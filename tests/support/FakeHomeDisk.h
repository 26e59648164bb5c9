#pragma once

// While it lives, HomeDisk reads the home ($HOME when made) as lying on a file system of its own with the figures and
// label given, beside a "/" with 76 GB of 200 GB free.

#include "foundation/HomeDisk.h"

class FakeHomeDisk
{
public:
    FakeHomeDisk(qint64 total, qint64 available, const QString &label = {});
    ~FakeHomeDisk();
    FakeHomeDisk(const FakeHomeDisk &) = delete;
    FakeHomeDisk &operator=(const FakeHomeDisk &) = delete;

private:
    HomeDisk::Reader m_reader;
};
