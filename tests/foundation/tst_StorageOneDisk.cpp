// The storage breakdown measures the home's own disk: what another file system mounted inside a user folder holds
// counts in no row, and the program's own space reserve is nobody's App Data.

#include "DuReference.h"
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
