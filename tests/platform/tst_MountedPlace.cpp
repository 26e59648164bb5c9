#include "FixtureTree.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/MountedPlace.h"
#include "platform/PathReach.h"

#include <QDir>
#include <QFile>
#include <QTest>

// A place read on a disk mounted anywhere is there only while that very mount shows it: a disk unmounted, its mount
// point left bare, or another disk mounted in its place is not, and what is missing below that point is on a disk
// that is not mounted, however far from the usual mount folders.
class MountedPlaceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placeIsThereOnlyOnItsMount_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("there");
        QTest::addColumn<PathReach::Kind>("reach"); // of the place's file, afterwards
        QTest::newRow("nothing") << "none" << true << PathReach::Kind::Reached;
        QTest::newRow("the disk unmounted, its mount point left")
            << "unmounted" << false << PathReach::Kind::NotMounted;
        QTest::newRow("another disk mounted in its place") << "replaced" << false << PathReach::Kind::NotMounted;
        QTest::newRow("the mount point itself gone") << "point gone" << false << PathReach::Kind::NotMounted;
        QTest::newRow("mounted read-only since") << "read-only" << true << PathReach::Kind::Reached;
        QTest::newRow("the file alone removed") << "file removed" << true << PathReach::Kind::Gone;
    }
    void placeIsThereOnlyOnItsMount()
    {
        QFETCH(QString, change);
        QFETCH(bool, there);
        QFETCH(PathReach::Kind, reach);
        FixtureTree tree;
        const QString disk = tree.folder(QStringLiteral("srv/games"));
        const QByteArray point = FileName::encode(disk);
        TestMounts mounts(FileName::encode(tree.root()));
        if (const int error = mounts.tmpfs(point))
            QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(error))));
        const QString file = tree.file(QStringLiteral("srv/games/Tool.AppImage"), 100);
        // Read through a link, it is known by where it lies.
        const QString link = tree.link(QStringLiteral("home/Tool.AppImage"), file);
        const std::optional<MountedPlace> place = MountedPlace::of(link, MountBoundary());
        QVERIFY(place);
        QCOMPARE(place->point(), disk);
        QVERIFY(place->isThere());
        MountedPlace::remember(*place);

        if (change == QLatin1String("unmounted") || change == QLatin1String("replaced")
            || change == QLatin1String("point gone"))
            QCOMPARE(TestMounts::unmount(point), 0);
        if (change == QLatin1String("replaced"))
            QCOMPARE(mounts.tmpfs(point), 0);
        else if (change == QLatin1String("point gone"))
            QVERIFY(QFile::remove(disk) || QDir().rmdir(disk));
        else if (change == QLatin1String("read-only"))
            QCOMPARE(TestMounts::remountReadOnly(point), 0);
        else if (change == QLatin1String("file removed"))
            QVERIFY(QFile::remove(file));

        QCOMPARE(place->isThere(), there);
        QCOMPARE(PathReach::of(file, {}, false).kind, reach);
        QCOMPARE(MountedPlace::goneMountAbove(file), reach == PathReach::Kind::NotMounted ? disk : QString());
    }
};

QUILLMERE_TEST(MountedPlaceTest)
#include "tst_MountedPlace.moc"
