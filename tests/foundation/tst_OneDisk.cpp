// The storage rows and the Disk Analyzer on one disk that shows several devices or a folder twice: a btrfs subvolume
// is the disk it is on, a bind mount's source folder is no mount, a bind mount that loops counts once. Each figure is
// what `du -sk` gives for the folder with its real mounts left out. The home is a real btrfs on a loop device; the
// cases skip where mounting is refused.

#include "DuReference.h"
#include "FixtureTree.h"
#include "TestMounts.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "foundation/DiskService.h"
#include "foundation/FolderTreeScanner.h"
#include "platform/FileName.h"
#include "platform/KnownFolders.h"
#include "platform/SizeWalk.h"

#include <QTest>

class OneDiskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsCountWhatTheDiskHolds_data()
    {
        QTest::addColumn<QStringList>("subvolumes"); // below the home
        QTest::addColumn<QStringList>("files"); // below the home, "path=bytes"
        QTest::addColumn<QStringList>("binds"); // "from=onto", below the home, mounted after the files
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("folder"); // the row's folder, below the home
        QTest::newRow("a subvolume folder")
            << QStringList{"Documents"} << QStringList{"Documents/a.bin=8388608", "Documents/b/c.txt=3000"}
            << QStringList() << 1 << "Documents";
        QTest::newRow("a folder holding a subvolume")
            << QStringList{"Pictures/Holiday"}
            << QStringList{"Pictures/Holiday/1.jpg=4194304", "Pictures/cover.png=20000"} << QStringList() << 4
            << "Pictures";
        QTest::newRow("a subvolume inside a subvolume")
            << QStringList{"Documents", "Documents/Nested"}
            << QStringList{"Documents/Nested/n.bin=2000000", "Documents/d.txt=10"} << QStringList() << 1 << "Documents";
        QTest::newRow("a bind mount's source folder")
            << QStringList()
            << QStringList{".cache/google-chrome/Default/Cache/data_1=800000", ".cache/google-chrome/Local State=23000"}
            << QStringList{".cache/google-chrome/Default=.cache/google-chrome/view"} << 2 << ".cache";
        QTest::newRow("a bind mount that loops")
            << QStringList() << QStringList{"Documents/report.pdf=300000", "Documents/sub/x=5000"}
            << QStringList{"Documents=Documents/top"} << 1 << "Documents";
    }
    void rowsCountWhatTheDiskHolds()
    {
        QFETCH(QStringList, subvolumes);
        QFETCH(QStringList, files);
        QFETCH(QStringList, binds);
        QFETCH(int, row);
        QFETCH(QString, folder);
        TestSettings settings;
        FixtureTree tree;
        const QString home = tree.folder("home");
        TestMounts mounts(FileName::encode(tree.root()));
        if (mounts.btrfs(FileName::encode(tree.path("disk.img")), FileName::encode(home)) != 0)
            QSKIP(mounts.why().constData());
        for (const QString &subvolume : subvolumes) {
            tree.folder("home/" + subvolume.section(u'/', 0, -2));
            QVERIFY2(mounts.subvolume(FileName::encode(tree.path("home/" + subvolume))) == 0, mounts.why().constData());
        }
        for (const QString &file : files)
            QVERIFY(!tree.file("home/" + file.section(u'=', 0, 0), file.section(u'=', 1).toLongLong()).isEmpty());
        // What du counts for the folder before anything is mounted in it: its mount points left out, as empty folders.
        qint64 expected = 0;
        for (const QString &bind : binds)
            expected -= DuReference::ownBlocks(tree.folder("home/" + bind.section(u'=', 1)));
        expected += DuReference::size(tree.path("home/" + folder));
        for (const QString &bind : binds) {
            if (mounts.bind(FileName::encode(tree.path("home/" + bind.section(u'=', 0, 0))),
                            FileName::encode(tree.path("home/" + bind.section(u'=', 1))))
                != 0)
                QSKIP(mounts.why().constData());
        }

        DiskService disk;
        disk.setHomePath(home);
        disk.setKnownFolders(KnownFolders::fromEnvironment({{"HOME", FileName::encode(home)}}));
        disk.setSoftwareFolders({});
        const QList<StorageCategory> rows = disk.computeStorageBreakdown();
        QCOMPARE(rows.at(row).size, expected);

        // The Disk Analyzer counts what is mounted below too, as `du -s` does; without mounts that is the same figure.
        if (binds.isEmpty()) {
            SizeWalk walk;
            const FileEntry scanned = FolderTreeScanner(walk).scan(tree.path("home/" + folder), 0, 2);
            QCOMPARE(DuReference::kibibytes(scanned.size), expected);
        }
    }
};

QUILLMERE_TEST(OneDiskTest)
#include "tst_OneDisk.moc"
