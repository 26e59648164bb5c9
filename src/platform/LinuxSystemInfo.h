#pragma once

// SystemInfo read from the machine's files: the firmware's product name or the device tree's model,
// and os-release. Reads the files on every call; holds only their paths.

#include "SystemInfo.h"

#include <QHash>
#include <QStringList>

class LinuxSystemInfo : public SystemInfo
{
public:
    // /sys/class/dmi/id/product_name, /proc/device-tree/model; /etc/os-release,
    // /usr/lib/os-release.
    LinuxSystemInfo();
    // The first model file that gives a non-empty name wins; of the os-release files, the first
    // that can be read is used alone.
    LinuxSystemInfo(const QStringList &modelFiles, const QStringList &osReleaseFiles);

    QString machineModel() const override;
    QString osName() const override;
    QString osVersion() const override;

private:
    QHash<QString, QString> readOsRelease() const;

    QStringList m_modelFiles;
    QStringList m_osReleaseFiles;
};
