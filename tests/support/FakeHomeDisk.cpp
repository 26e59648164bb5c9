#include "FakeHomeDisk.h"

#include "PoolJobs.h"
#include "platform/KnownFolders.h"

// Installs a HomeDisk reader whose three functions each ask whether a path is the home or lies
// inside it. There they answer with the given space, the label and one device number; elsewhere
// with a fixed space, no label and a different device number, so home and the rest read as
// separate file systems. The home is read once here.
FakeHomeDisk::FakeHomeDisk(qint64 total, qint64 available, const QString &label)
{
    const QString home = KnownFolders::userHome();
    const auto onHome = [home](const QString &path) { return KnownFolders::isSameOrInside(path, home); };
    m_reader = HomeDisk::Reader{
        [onHome, total, available](const QString &path) {
            constexpr qint64 GB = 1'000'000'000;
            return onHome(path) ? VolumeSpace{total, available} : VolumeSpace{200 * GB, 76 * GB};
        },
        [onHome, label](const QString &path) { return onHome(path) ? label : QString(); },
        [onHome](const QString &path) -> std::optional<quint64> { return onHome(path) ? 2049 : 2050; },
    };
    HomeDisk::setReader(&m_reader);
}

FakeHomeDisk::~FakeHomeDisk()
{
    // Pool jobs may still read through this reader, so they are waited for before it is removed.
    PoolJobs::waitForAll();
    HomeDisk::setReader(nullptr);
}
