// Smart Cleanup on one disk that shows several devices or a folder twice: a btrfs subvolume in a cache, a link into a
// nested one, an overlay whose layers lie on two file systems, a bind mount's source folder. A category counts and
// lists what `du -sk` counts of its items, with its real mounts left out, and cleans it. The cases make real btrfs,
// overlay and bind mounts, and skip where mounting is refused.

#include "RealCleanupHome.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include <QTest>

class CleanupOneDiskTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aCategoryOnOneDiskCountsListsAndCleansAsDu_data()
    {
        QTest::addColumn<QString>("disk"); // what .cache is: "btrfs", or "" for the fixture's own
        QTest::addColumn<QStringList>("subvolumes"); // below .cache
        QTest::addColumn<QStringList>("overlay"); // below the home: lower, upper disk; the overlay is google-chrome
        QTest::addColumn<QStringList>("files"); // below google-chrome, or below the lower layer
        QTest::addColumn<QStringList>("links"); // "link=target" below .cache
        QTest::addColumn<QStringList>("binds"); // "from=onto" below google-chrome
        QTest::addColumn<bool>("cleans"); // a clean is tried: an overlay's lower layer moves only by copy
        const QStringList files{"Default/Cache/data_1", "Default/Nested/n.bin", "Local State"};
        const QStringList none;
        QTest::newRow("a subvolume in a cache")
            << "btrfs" << QStringList{"google-chrome/Default"} << none << files << none << none << true;
        QTest::newRow("a link into a nested subvolume")
            << "btrfs" << QStringList{"google-chrome/Default", "google-chrome/Default/Nested"} << none << files
            << QStringList{"chromium=google-chrome/Default/Nested"} << none << true;
        QTest::newRow("an overlay whose layers lie on two file systems")
            << "" << none << QStringList{"lower", "upper-disk"} << files << none << none << false;
        QTest::newRow("a bind mount's source folder")
            << "" << none << none << files << none << QStringList{"Default=view"} << true;
    }
    void aCategoryOnOneDiskCountsListsAndCleansAsDu()
    {
        QFETCH(QString, disk);
        QFETCH(QStringList, subvolumes);
        QFETCH(QStringList, overlay);
        QFETCH(QStringList, files);
        QFETCH(QStringList, links);
        QFETCH(QStringList, binds);
        QFETCH(bool, cleans);
        RealCleanupHome home;
        TestMounts mounts(FileName::encode(home.tree.root()));
        const QString cache = home.path(".cache");
        const QString top = cache + "/google-chrome";
        if (disk == "btrfs" && mounts.btrfs(FileName::encode(home.path("disk.img")), FileName::encode(cache)) != 0)
            QSKIP(mounts.why().constData());
        for (const QString &subvolume : subvolumes) {
            home.tree.folder(".cache/" + subvolume.section(u'/', 0, -2));
            QVERIFY2(mounts.subvolume(FileName::encode(cache + u'/' + subvolume)) == 0, mounts.why().constData());
        }
        const QString filesAt = overlay.isEmpty() ? top : home.path(overlay.at(0));
        for (int i = 0; i < files.size(); ++i)
            QVERIFY(!home.tree.file(filesAt.mid(home.tree.root().size() + 1) + u'/' + files.at(i), 30000 + 1000 * i)
                         .isEmpty());
        if (!overlay.isEmpty()) {
            const QString upper = home.tree.folder(overlay.at(1));
            home.tree.folder(".cache/google-chrome");
            if (mounts.tmpfs(FileName::encode(upper), "size=16m") != 0)
                QSKIP(mounts.why().constData());
            home.tree.folder(overlay.at(1) + "/up");
            home.tree.folder(overlay.at(1) + "/work");
            if (mounts.overlay(FileName::encode(filesAt), FileName::encode(upper + "/up"),
                               FileName::encode(upper + "/work"), FileName::encode(top))
                != 0)
                QSKIP(mounts.why().constData());
        }
        for (const QString &link : links)
            QVERIFY(
                !home.tree.link(".cache/" + link.section(u'=', 0, 0), cache + u'/' + link.section(u'=', 1)).isEmpty());
        for (const QString &bind : binds) {
            const QString onto = home.tree.folder(".cache/google-chrome/" + bind.section(u'=', 1));
            if (mounts.bind(FileName::encode(top + u'/' + bind.section(u'=', 0, 0)), FileName::encode(onto)) != 0)
                QSKIP(mounts.why().constData());
        }
        const QStringList moved{"Default", "Local State"};
        const qint64 held = DuReference::total(inside(top, moved));

        const std::optional<CleanupCategory> row = home.row("browser-cache");
        QVERIFY(row);
        QCOMPARE(row->size, held);
        QCOMPARE(row->fileCount, files.size());
        QCOMPARE(pathsOf(home.preview(*row)), inside(top, files));
        if (!cleans)
            return;
        const CleaningRun::Result result = home.clean({*row});
        QVERIFY2(result.success(), RealCleanupHome::failures(result).constData());
        QCOMPARE(result.removedCount, moved.size());
        QCOMPARE(result.bytesRemoved, held);
        QCOMPARE(RealCleanupHome::entriesOf(top, {"view"}), QStringList());
    }
};

QUILLMERE_TEST(CleanupOneDiskTest)
#include "tst_CleanupOneDisk.moc"
