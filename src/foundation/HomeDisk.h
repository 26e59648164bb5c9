#pragma once

// The disk that holds the user's home, as the sidebar and the Dashboard's storage card show it: the capacity and free
// space of the home's file system (a separate /home full to the last byte reads as full, whatever "/" holds), named by
// its label, else "System Disk" when it is also the file system of "/", else "Home". Keeps no state; any thread.

#include "foundation/DiskUsage.h"
#include "platform/Volume.h"

#include <QString>

#include <functional>
#include <optional>

class HomeDisk
{
public:
    // How the file systems are looked at; the system's by default, a stand-in in tests.
    struct Reader
    {
        std::function<std::optional<VolumeSpace>(const QString &path)> space;
        std::function<QString(const QString &path)> label;
        std::function<std::optional<quint64>(const QString &path)> device;
    };

    HomeDisk() = delete;

    // The process's home ($HOME, else the password database's), through the reader set for tests or the system's.
    static DiskUsage usage();
    // Never fails: statistics that cannot be read give 0, 0, 0 and "Unknown".
    static DiskUsage usage(const QString &home, const Reader &reader);

    // Whether path lies on the file system of home; a path that cannot be looked at counts as on it.
    static bool onSameDisk(const QString &path, const QString &home);

    static Reader systemReader();
    // Replaces the system's reader for usage() (tests); nullptr restores it. Not owned; set while nothing reads.
    static void setReader(const Reader *reader);

    static QString homeDiskName() { return QStringLiteral("Home"); }
};
