/*
 * Tests HomeDisk::usage, which reports the total, used and free space of the file system the home
 * lies on, and the name to show for it. A Mounts value builds a HomeDisk::Reader from three
 * callbacks whose answers depend only on whether a path starts with the home, so one test can
 * model a separate /home or a home on "/" without real disks. The last test first calls usage()
 * with no reader against a temporary $HOME, then installs a reader with setReader and clears it
 * again with nullptr.
 */
#include "ScopedEnvironment.h"
#include "TestRegistry.h"

#include "foundation/HomeDisk.h"
#include "platform/FileName.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// qint64 because 500 * GB is 5e11, far beyond a 32-bit int.
constexpr qint64 GB = 1'000'000'000;
const QString TheHome = QStringLiteral("/home/ann");

// Two file systems: "/" with room to spare, and the one the home lies on (the same one, or /home of its own).
struct Mounts
{
    // When false, onHome is false for every path, so the home reads as lying on "/" and gets the
    // root's figures and label.
    bool separate = true;
    // An empty label means none, which the expected rows turn into "Home" or "System Disk".
    QString homeLabel;
    QString rootLabel;
    // When false, the space callback gives nullopt for every path, the case
    // unreadableStatisticsGiveTheFallback checks.
    bool readable = true;

    // The lambdas capture this, so the Mounts must outlive the reader; each test keeps both in the
    // same scope.
    HomeDisk::Reader reader() const
    {
        const auto onHome = [this](const QString &path) { return separate && path.startsWith(TheHome); };
        return HomeDisk::Reader{
            [this, onHome](const QString &path) -> std::optional<VolumeSpace> {
                if (!readable)
                    return std::nullopt;
                // The second field is what is free: the home volume is full to the last byte, and
                // the root's used figure follows as 200 − 76 = 124 GB in the expected rows.
                return onHome(path) ? VolumeSpace{500 * GB, 0} : VolumeSpace{200 * GB, 76 * GB};
            },
            [this, onHome](const QString &path) { return onHome(path) ? homeLabel : rootLabel; },
            [onHome](const QString &path) -> std::optional<quint64> { return onHome(path) ? 2049 : 2050; },
        };
    }
};

} // namespace

class HomeDiskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The figures are the home's file system's; its name is its label, else "System Disk" when it is "/" too, else
    // "Home". A separate /home full to the last byte reads as full.
    void measuresTheFileSystemOfTheHome_data()
    {
        QTest::addColumn<bool>("separate");
        QTest::addColumn<QString>("homeLabel");
        QTest::addColumn<QString>("rootLabel");
        QTest::addColumn<DiskUsage>("expected");
        // What a full 500 GB volume must yield: used equals total and nothing is available.
        const DiskUsage full{500 * GB, 500 * GB, 0, {}};
        const DiskUsage root{200 * GB, 124 * GB, 76 * GB, {}};
        // Takes the usage by value and sets only its name, so the rows share figures and differ in
        // the name.
        const auto named = [](DiskUsage usage, const QString &name) {
            usage.name = name;
            return usage;
        };
        QTest::newRow("separate home, labelled") << true << "Data"
                                                 << "Debian" << named(full, "Data");
        // A separate, unlabelled home falls back to "Home", ignoring the root's label.
        QTest::newRow("separate home, no label") << true << ""
                                                 << "Debian" << named(full, "Home");
        // Not separate, so the root's figures apply; with no label either, the name is "System
        // Disk".
        QTest::newRow("home on the system disk") << false << ""
                                                 << "" << named(root, "System Disk");
        QTest::newRow("home on the system disk, labelled") << false << ""
                                                           << "Debian" << named(root, "Debian");
    }
    void measuresTheFileSystemOfTheHome()
    {
        QFETCH(bool, separate);
        QFETCH(QString, homeLabel);
        QFETCH(QString, rootLabel);
        QFETCH(DiskUsage, expected);
        // Aggregate initialisation fills separate, homeLabel and rootLabel in declaration order;
        // readable keeps true.
        const Mounts mounts{separate, homeLabel, rootLabel};
        const DiskUsage usage = HomeDisk::usage(TheHome, mounts.reader());
        QCOMPARE(usage.name, expected.name);
        QCOMPARE(usage.total, expected.total);
        QCOMPARE(usage.used, expected.used);
        QCOMPARE(usage.available, expected.available);
    }

    void unreadableStatisticsGiveTheFallback()
    {
        Mounts mounts;
        mounts.readable = false;
        const DiskUsage usage = HomeDisk::usage(TheHome, mounts.reader());
        // Every figure is zero, not a partial result.
        QCOMPARE(usage.total, 0);
        QCOMPARE(usage.used, 0);
        QCOMPARE(usage.available, 0);
        QCOMPARE(usage.name, "Unknown");
    }

    // Without a stand-in: the disk of $HOME as the system reads it; with one, the stand-in's.
    void followsTheProcesssHome()
    {
        QTemporaryDir home;
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(home.path()));
        const DiskUsage usage = HomeDisk::usage();
        const std::optional<VolumeSpace> space = Volume::space(home.path());
        QVERIFY(space);
        QCOMPARE(usage.total, space->total);
        // used is derived from total and available, so the two must add up exactly.
        QCOMPARE(usage.used + usage.available, usage.total);
        QVERIFY(!usage.name.isEmpty() && usage.name != "Unknown");

        // With HOME at TheHome and the default Mounts (separate, no labels), usage() without
        // arguments must read through the reader installed next.
        environment.set("HOME", FileName::encode(TheHome));
        const Mounts mounts;
        const HomeDisk::Reader reader = mounts.reader();
        HomeDisk::setReader(&reader);
        const DiskUsage separate = HomeDisk::usage();
        // Cleared before the checks, since a failing QCOMPARE returns from the test and would
        // otherwise leave a pointer to this local reader installed.
        HomeDisk::setReader(nullptr);
        QCOMPARE(separate.name, "Home");
        QCOMPARE(separate.available, 0);
    }
};

QUILLMERE_TEST(HomeDiskTest)
#include "tst_HomeDisk.moc"
