// The storage breakdown measures the home's own disk: what another file system mounted inside a user folder holds
// counts in no row, a folder shown again by a bind mount counts once, and the program's own space reserve is nobody's
// App Data.

#include "DuReference.h"
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "foundation/DiskService.h"
#include "foundation/HistoryFiles.h"
#include "foundation/HistoryService.h"
#include "foundation/HomeDisk.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"

#include <QTest>

namespace {

// Row order of the breakdown.
enum Row { Applications, Documents, AppData, Downloads, Pictures, Music, Desktop };

qint64 sum(const QList<StorageCategory> &rows)
{
    qint64 total = 0;
    for (const StorageCategory &row : rows)
        total += row.size;
    return total;
}

} // namespace

class StorageOneDiskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A home that is a disk of its own, another disk mounted in ~/Music and the home's Documents mounted again in
    // ~/Downloads: each row holds only what lies on the home's disk, once, so the rows add up to its used space or
    // less.
    void rowsAddUpToTheHomeDisksUsedSpace()
    {
        FixtureTree tree;
        const QString home = tree.folder("home");
        TestMounts mounts(FileName::encode(tree.root()));
        if (const int error = mounts.tmpfs(FileName::encode(home), "size=8m"); error != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(error))));
        tree.file("home/Documents/report.pdf", 200'000);
        const QString song = tree.file("home/Music/song.ogg", 100'000);
        const QString disk = tree.folder("home/Music/ext");
        const QString again = tree.folder("home/Downloads/again");
        QCOMPARE(mounts.tmpfs(FileName::encode(disk), "size=4m"), 0);
        QVERIFY(!tree.file("home/Music/ext/album.flac", 3'000'000).isEmpty());
        QCOMPARE(mounts.bind(FileName::encode(tree.path("home/Documents")), FileName::encode(again)), 0);

        DiskService service;
        service.setHomePath(home);
        service.setSoftwareFolders({});
        const QList<StorageCategory> rows = service.computeStorageBreakdown();
        QCOMPARE(rows.at(Documents).size, DuReference::size(tree.path("home/Documents")));
        QCOMPARE(rows.at(Music).size, DuReference::size(song));
        QCOMPARE(rows.at(Downloads).size, 0);
        const DiskUsage usage = HomeDisk::usage(home, HomeDisk::systemReader());
        QVERIFY2(sum(rows) <= usage.used,
                 qPrintable(QStringLiteral("rows %1, used %2").arg(sum(rows)).arg(usage.used)));
    }

    // A folder that a bind mount shows again on the home's disk counts once, for the first row that reaches it,
    // whichever of the two paths is a row's; a bind mount of a folder no row counts is its row's own. On a disk of its
    // own the rows then never add up to more than its used space. Sizes in KiB: files of whole pages, folders of none.
    void aFolderShownTwiceCountsOnce_data()
    {
        QTest::addColumn<QStringList>("files"); // path=KiB
        QTest::addColumn<QStringList>("binds"); // folder>where it is shown again
        QTest::addColumn<QList<qint64>>("expected"); // KiB per row
        QTest::newRow("Pictures a bind mount of a folder in Documents")
            << QStringList{"Documents/report.pdf=100", "Documents/photos/beach.jpg=300"}
            << QStringList{"Documents/photos>Pictures"} << QList<qint64>{0, 400, 0, 0, 0, 0, 0};
        QTest::newRow("the data folder a bind mount of a folder in Documents")
            << QStringList{"Documents/report.pdf=100", "Documents/share/notes.txt=52", ".config/app.conf=12"}
            << QStringList{"Documents/share>.local/share"} << QList<qint64>{0, 152, 12, 0, 0, 0, 0};
        QTest::newRow("Documents a bind mount of a folder in Pictures")
            << QStringList{"Pictures/cat.png=40", "Pictures/docs/letter.odt=72"}
            << QStringList{"Pictures/docs>Documents"} << QList<qint64>{0, 72, 0, 0, 40, 0, 0};
        QTest::newRow("the data folder a bind mount of Downloads")
            << QStringList{"Downloads/setup.run=200", ".config/app.conf=12"} << QStringList{"Downloads>.local/share"}
            << QList<qint64>{0, 0, 212, 0, 0, 0, 0};
        QTest::newRow("a folder in Documents a bind mount of Pictures")
            << QStringList{"Documents/report.pdf=100", "Pictures/cat.png=40"} << QStringList{"Pictures>Documents/pics"}
            << QList<qint64>{0, 100, 0, 0, 40, 0, 0};
        QTest::newRow("Pictures a bind mount of a folder no row counts")
            << QStringList{"Documents/report.pdf=100", "elsewhere/beach.jpg=300"} << QStringList{"elsewhere>Pictures"}
            << QList<qint64>{0, 100, 0, 0, 300, 0, 0};
        QTest::newRow("Pictures a plain folder beside Documents")
            << QStringList{"Documents/report.pdf=100", "Pictures/beach.jpg=300"} << QStringList()
            << QList<qint64>{0, 100, 0, 0, 300, 0, 0};
    }
    void aFolderShownTwiceCountsOnce()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, binds);
        QFETCH(QList<qint64>, expected);
        FixtureTree tree;
        const QString home = tree.folder("home");
        TestMounts mounts(FileName::encode(tree.root()));
        if (const int error = mounts.tmpfs(FileName::encode(home), "size=8m"); error != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(error))));
        for (const QString &file : files)
            QVERIFY(
                !tree.file("home/" + file.section(u'=', 0, 0), file.section(u'=', 1).toLongLong() * 1024).isEmpty());
        for (const QString &bind : binds) {
            const QString shown = tree.folder("home/" + bind.section(u'>', 1));
            QCOMPARE(
                mounts.bind(FileName::encode(tree.path("home/" + bind.section(u'>', 0, 0))), FileName::encode(shown)),
                0);
        }

        DiskService service;
        service.setHomePath(home);
        service.setSoftwareFolders({});
        const QList<StorageCategory> rows = service.computeStorageBreakdown();
        QList<qint64> measured;
        for (const StorageCategory &row : rows)
            measured.append(row.size / 1024);
        QCOMPARE(measured, expected);
        const DiskUsage usage = HomeDisk::usage(home, HomeDisk::systemReader());
        QVERIFY2(sum(rows) <= usage.used,
                 qPrintable(QStringLiteral("rows %1, used %2").arg(sum(rows)).arg(usage.used)));
    }

    // The largest folders list a folder that a bind mount shows again once: a root shown again inside an earlier
    // root lists nothing of its own, and an entry that is a later root shown again is left to that root.
    void largestFoldersListAFolderShownTwiceOnce_data()
    {
        QTest::addColumn<QStringList>("files"); // each of one byte
        QTest::addColumn<QString>("bind"); // folder>where it is shown again
        QTest::addColumn<QStringList>("sizes"); // path=MB, for the stand-in size probe
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Pictures a bind mount of a folder in Documents")
            << QStringList{"Documents/photos/trip/beach.jpg", "Downloads/disk.img"} << "Documents/photos>Pictures"
            << QStringList{"Documents/photos=30", "Pictures/trip=30", "Downloads/disk.img=20"}
            << QStringList{"Documents/photos", "Downloads/disk.img"};
        QTest::newRow("Documents a bind mount of a folder in Pictures")
            << QStringList{"Pictures/docs/letters/a.odt", "Pictures/cat/x.png"} << "Pictures/docs>Documents"
            << QStringList{"Documents/letters=20", "Pictures/docs=20", "Pictures/cat=15"}
            << QStringList{"Documents/letters", "Pictures/cat"};
        QTest::newRow("Pictures a bind mount of a folder no row lists")
            << QStringList{"elsewhere/trip/beach.jpg", "Documents/report/a.pdf"} << "elsewhere>Pictures"
            << QStringList{"Pictures/trip=30", "Documents/report=20"}
            << QStringList{"Pictures/trip", "Documents/report"};
    }
    void largestFoldersListAFolderShownTwiceOnce()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, bind);
        QFETCH(QStringList, sizes);
        QFETCH(QStringList, expected);
        FixtureTree tree;
        const QString home = tree.folder("home");
        for (const QString &file : files)
            QVERIFY(!tree.file("home/" + file, 1).isEmpty());
        TestMounts mounts(FileName::encode(tree.root()));
        const QString shown = tree.folder("home/" + bind.section(u'>', 1));
        if (const int error =
                mounts.bind(FileName::encode(tree.path("home/" + bind.section(u'>', 0, 0))), FileName::encode(shown));
            error != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(error))));
        FakeSizeProbe probe;
        for (const QString &size : sizes)
            probe.setSize(tree.path("home/" + size.section(u'=', 0, 0)),
                          size.section(u'=', 1).toLongLong() * 1'000'000);

        DiskService service;
        service.setHomePath(home);
        service.setApplicationsRoot(tree.path("Applications"));
        QStringList listed;
        for (const LargeDirectory &row : service.computeLargestDirectories())
            listed.append(row.path.mid(home.size() + 1));
        QCOMPARE(listed, expected);
    }

    // The reserve the history keeps beside its file takes room on the disk, but it is no one's data; a user's file
    // linked at its name is still the user's.
    void theReserveIsNoAppData_data()
    {
        QTest::addColumn<bool>("linkedFile");
        QTest::newRow("the program's reserve") << false;
        QTest::newRow("a user's file linked at its name") << true;
    }
    void theReserveIsNoAppData()
    {
        QFETCH(bool, linkedFile);
        FixtureTree tree;
        const QString home = tree.folder("home");
        tree.file("home/.local/share/notes/todo.txt", 50'000);
        const QString thesis = tree.file("home/Documents/thesis.odt", 100'000);
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(home));
        environment.set("XDG_DATA_HOME", std::nullopt);
        const HistoryFiles files(HistoryService::defaultFolder());
        QVERIFY(KnownFolders::isSameOrInside(files.reservePath(), home));
        tree.folder("home/.local/share/Quillmere");
        qint64 reserve = 0;
        if (linkedFile) {
            QVERIFY(!tree.hardLink("home/.local/share/Quillmere/disk-space-reserve", thesis).isEmpty());
            QCOMPARE(files.reservePath(), tree.path("home/.local/share/Quillmere/disk-space-reserve"));
        } else {
            files.keepReserve(0);
            reserve = FileStatus::of(files.reservePath()).allocated;
            if (reserve < HistoryFiles::MinReserveBytes)
                QSKIP("the temporary folder's disk has no room for the reserve");
        }

        DiskService service;
        service.setHomePath(home);
        service.setSoftwareFolders({});
        const QList<StorageCategory> rows = service.computeStorageBreakdown();
        QCOMPARE(rows.at(AppData).size, DuReference::size(tree.path("home/.local/share")) - reserve);
        QCOMPARE(rows.at(Documents).size, DuReference::size(tree.path("home/Documents")));
    }
};

QUILLMERE_TEST(StorageOneDiskTest)
#include "tst_StorageOneDisk.moc"
