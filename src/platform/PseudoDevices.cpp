#include "PseudoDevices.h"

#include "platform/MountBoundary.h"

#include <sys/sysmacros.h>

void PseudoDevices::read()
{
    const MountBoundary boundary;
    for (const MountBoundary::Mount &mount : boundary.mounts()) {
        // "major:minor", as the kernel numbers the device.
        const qsizetype colon = mount.fileSystem.indexOf(':');
        bool majorOk = false;
        bool minorOk = false;
        const uint major = mount.fileSystem.left(colon).toUInt(&majorOk);
        const uint minor = mount.fileSystem.mid(colon + 1).toUInt(&minorOk);
        if (colon <= 0 || !majorOk || !minorOk)
            continue;
        bool &pseudo = m_known[quint64(makedev(major, minor))];
        pseudo = pseudo || MountBoundary::isPseudoFileSystem(mount.type);
    }
}

bool PseudoDevices::contains(quint64 device)
{
    auto known = m_known.constFind(device);
    if (known != m_known.constEnd())
        return *known;
    read();
    // A device no mount names (a btrfs subvolume shows its own) is on the disk of the mount that shows it.
    known = m_known.constFind(device);
    return known != m_known.constEnd() ? *known : *m_known.insert(device, false);
}
