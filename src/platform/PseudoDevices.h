#pragma once

// Which devices are the kernel's own file systems (proc, sysfs, cgroup, ... and the device nodes), as the system's
// table of mounts names their types: a walk of the user's files never goes into one. The table is read at the first
// question and read again once for each device it did not name (a mount made since), whose answer is then kept. One
// thread at a time per value.

#include <QHash>
#include <QtGlobal>

class PseudoDevices
{
public:
    // Whether device (st_dev) holds a file system that is no storage.
    bool contains(quint64 device);

private:
    void read();

    QHash<quint64, bool> m_known; // every device of the last reading, and each one asked about since
};
