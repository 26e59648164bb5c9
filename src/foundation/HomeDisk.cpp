/*
 * Reads the home's file system through a Reader: the one tests set, held in an atomic pointer,
 * else the system's. usage() takes capacity and free space, then names the disk by its label, else
 * by comparing the home's device with that of "/". onSameDisk() compares devices the same way.
 */
#include "HomeDisk.h"

#include "platform/KnownFolders.h"
#include "platform/PlatformText.h"

#include <atomic>

namespace {

// Not owned; read anew on each call, so setReader(nullptr) brings back the system's reader.
std::atomic<const HomeDisk::Reader *> s_reader{nullptr};

HomeDisk::Reader currentReader()
{
    const HomeDisk::Reader *reader = s_reader.load();
    return reader ? *reader : HomeDisk::systemReader();
}

} // namespace

DiskUsage HomeDisk::usage()
{
    return usage(KnownFolders::userHome(), currentReader());
}

bool HomeDisk::onSameDisk(const QString &path, const QString &home)
{
    const Reader reader = currentReader();
    const std::optional<quint64> device = reader.device(path);
    const std::optional<quint64> homeDevice = reader.device(home);
    return !device || !homeDevice || *device == *homeDevice;
}

DiskUsage HomeDisk::usage(const QString &home, const Reader &reader)
{
    const std::optional<VolumeSpace> space = reader.space(home);
    if (!space)
        return DiskUsage{0, 0, 0, QStringLiteral("Unknown")};
    QString name = reader.label(home);
    if (name.isEmpty()) {
        const std::optional<quint64> device = reader.device(home);
        // When either device cannot be read, the comparison fails and the name is homeDiskName().
        name = device && device == reader.device(QStringLiteral("/")) ? PlatformText::systemDiskName() : homeDiskName();
    }
    // Used space is total minus available: 100 total and 30 available give 70 used.
    return DiskUsage{space->total, space->total - space->available, space->available, name};
}

HomeDisk::Reader HomeDisk::systemReader()
{
    return Reader{&Volume::space, [](const QString &path) { return Volume::label(path); }, &Volume::device};
}

void HomeDisk::setReader(const Reader *reader)
{
    s_reader.store(reader);
}
