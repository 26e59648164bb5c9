// Smart Cleanup over folders kept on other file systems, through links and with a Trash inside: a Trash never belongs
// to a category (a mount's own Trash at its top, the home Trash wherever it lies), a category folder that is a link is
// measured, listed and cleaned through that link alone, and a bind loop counts and lists every file once. Each figure
// is checked against `du -sk` of what moved. The cases mount a tmpfs or a bind mount, and skip where that is refused.

#include "FailingFolder.h"
#include "HistoryMark.h"
#include "RealCleanupHome.h"
#include "TestRegistry.h"

#include "cleanup/CleanupTexts.h"
#include "cleanup/EmptyFolderSearch.h"
#include "foundation/HistoryService.h"

#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include <memory>

namespace {

// The part of a path below folder: empty for the folder itself.
QString below(const QString &path, const QString &folder)
{
    // Needs a slash after folder, so a path equal to folder, or one that merely shares its prefix,
    // gives an empty string; for example "/h/x/y" below "/h" gives "x/y", while "/hx" below "/h"
    // gives "".
    return path.startsWith(folder + u'/') ? path.mid(folder.size() + 1) : QString();
}

} // namespace

// Each case builds a real home, scans one category through home.row, and compares its size, file
// count, preview and clean result with a du total or the files made, skipping when a mount is
// refused.
class CleanupMountsTest : public QObject
{
    Q_OBJECT

private:
    // Old files at each relative path below folder.
    static bool makeOld(RealCleanupHome &home, const QString &folder, const QStringList &files, qint64 size)
    {
        // Fixture files are placed relative to the home, so folder is turned into its part below
        // the root; passing the root itself gives an empty base, and files are then taken as
        // already relative to the home.
        const QString base = below(folder, home.tree.root());
        for (int i = 0; i < files.size(); ++i) {
            const QString relative = base.isEmpty() ? files.at(i) : base + u'/' + files.at(i);
            // Each file is 1000 bytes larger than the one before: with size 50000, the first gets
            // 50000 and the second 51000. An empty path means it could not be made.
            const QString path = home.tree.file(relative, size + 1000 * i);
            // Each file is dated 40 days before home.now. The first failure returns false at once,
            // leaving files made before it in place.
            if (path.isEmpty() || !RealCleanupHome::setModified(path, home.now.addDays(-40)))
                return false;
        }
        return true;
    }

private Q_SLOTS:
    // Every item of a cache stays for one cause, on the program's own Trash: the footer and the history name it.
    void aFailedCleanNamesItsCause_data()
    {
        // The cause travels as an int and is cast back to FailingFolder::Cause in the test.
        QTest::addColumn<int>("cause");
        // One row per cause, named by FailingFolder::name, so a failure names the cause it hit.
        for (FailingFolder::Cause cause : FailingFolder::causes())
            QTest::newRow(qPrintable(FailingFolder::name(cause))) << int(cause);
    }
    void aFailedCleanNamesItsCause()
    {
        QFETCH(int, cause);
        RealCleanupHome home;
        // The failing setup is built around .cache/yarn before any file exists, and may already
        // report that it cannot be made here.
        FailingFolder failing(FailingFolder::Cause(cause), home.path(".cache"), QStringLiteral("yarn"));
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        home.tree.file(".cache/yarn/a.tgz", 5000);
        home.tree.file(".cache/yarn/b.tgz", 7000);
        // The scan runs before apply(), so the category still finds both files; only the clean
        // meets the failure.
        const std::optional<CleanupCategory> yarn = home.row("npm-cache");
        QVERIFY(yarn);
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        // Taken before the clean, so newer() sees only the entries this run records.
        const HistoryMark history;

        const CleaningRun::Result result = home.clean({*yarn});
        CleaningRun::record(result);
        // Released after the clean, so the final count can list the folder again.
        failing.release();
        // "2" matches the two files, a.tgz and b.tgz, that both stay for the same cause.
        const QString stayed =
            QStringLiteral("2 could not be removed. ") + FailingFolder::sentence(FailingFolder::Cause(cause), true);
        // Nothing goes, so the footer reads "Cleaned 0 B", "0 items removed", then the shared
        // sentence on what stayed.
        QCOMPARE(CleanupTexts::cleanResultText(result.bytesRemoved, result.removedCount, result.failedCount,
                                               result.goneCount, result.causes),
                 QStringLiteral("Cleaned 0 B \u00b7 0 items removed \u00b7 ") + stayed);
        // The history entry appears some time after record(), so the test polls for up to 5000 ms.
        QVERIFY(QTest::qWaitFor([&history] { return !history.newer().isEmpty(); }, 5000));
        const HistoryEntry entry = history.newer().constFirst();
        QVERIFY(!entry.success);
        // The history detail is the same sentence, with the category's title in front of it.
        QCOMPARE(entry.detail, std::optional<QString>(QStringLiteral("npm / yarn Cache. ") + stayed));
        QCOMPARE(RealCleanupHome::entriesOf(home.path(".cache/yarn")).size(), 2);
    }

    void aMountsOwnTrashBelongsToNoCategory_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        // The first segment is the Trash's top folder: ".Trash/0" is a shared Trash with a
        // per-user folder below it, while ".Trash-0" and ".Trash-1000" are per-user folders at the
        // top.
        QTest::addColumn<QString>("trash"); // where the mount keeps its Trash, below its top
        QTest::addColumn<bool>("bind");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("moved"); // what a clean takes
        // A cache is moved by its top entries, so two files give the two items "Default" and
        // "Local State". removedCount counts these items, while fileCount counts files.
        const QStringList cache{"Default/Cache/data_1", "Local State"};
        const QStringList downloads{"installer-2.iso", "sub/setup.run"};
        QTest::newRow("cache on its own file system")
            << "browser-cache"
            << ".cache/google-chrome"
            << ".Trash-0" << false << cache << QStringList{"Default", "Local State"};
        QTest::newRow("Downloads on its own file system, a shared Trash")
            << "old-downloads"
            << "Downloads"
            << ".Trash/0" << false << downloads << downloads;
        QTest::newRow("cache bind-mounted, another user's Trash")
            << "browser-cache"
            << ".cache/google-chrome"
            << ".Trash-1000" << true << cache << QStringList{"Default", "Local State"};
        QTest::newRow("Downloads bind-mounted") << "old-downloads"
                                                << "Downloads"
                                                << ".Trash-0" << true << downloads << downloads;
    }

    void aMountsOwnTrashBelongsToNoCategory()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(QString, trash);
        QFETCH(bool, bind);
        QFETCH(QStringList, files);
        QFETCH(QStringList, moved);
        RealCleanupHome home;
        const QString top = home.tree.folder(folder);
        // With bind, a separate "disk" folder is mounted and its "kept" subfolder is bind-mounted
        // onto the category folder; without it, the mount lands on the category folder itself.
        std::unique_ptr<MountedFolder> disk = std::make_unique<MountedFolder>(bind ? home.tree.folder("disk") : top);
        std::unique_ptr<MountedFolder> bound;
        if (disk->isMounted() && bind)
            bound = std::make_unique<MountedFolder>(home.tree.folder("disk/kept"), top);
        // The skip gives the reason of whichever mount failed.
        if (!disk->isMounted() || (bound && !bound->isMounted()))
            QSKIP((bound ? bound->why() : disk->why()).constData());
        // The Trash there already holds an old download, as another program left it.
        const QString trashTop = trash.section(u'/', 0, 0);
        // A shared Trash top is made and given mode 01777, sticky and writable by all, as the
        // freedesktop Trash specification asks of a shared .Trash.
        if (trash.contains(u'/')) {
            QVERIFY(!home.tree.folder(folder + u'/' + trashTop).isEmpty());
            QVERIFY(::chmod(FileName::encode(top + u'/' + trashTop).constData(), 01777) == 0);
        }
        // An old file of 200000 bytes sits in the Trash with an info record, so it would show in
        // size and listing if the Trash were counted.
        QVERIFY(makeOld(home, top + u'/' + trash + "/files", {"old-installer.iso"}, 200000));
        home.tree.file(folder + u'/' + trash + "/info/old-installer.iso.trashinfo", QByteArray("[Trash Info]\n"));
        const QString kept = top + u'/' + trash + "/files/old-installer.iso";

        // The second round runs while the Trash also holds what the first clean moved there, so
        // the category must skip it again and still clean.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(makeOld(home, top, files, 50000));
            // The expected size comes from du over the moved entries, measured before the scan.
            const qint64 held = DuReference::total(inside(top, moved));
            const std::optional<CleanupCategory> row = home.row(id);
            QVERIFY(row);
            QCOMPARE(row->size, held);
            QCOMPARE(row->fileCount, files.size());
            const QStringList listed = pathsOf(home.preview(*row));
            QCOMPARE(listed.size(), files.size());
            // No listed path may pass through the Trash's top folder.
            for (const QString &path : listed)
                QVERIFY2(!path.contains(u'/' + trashTop + u'/'), qPrintable(path));

            // The clean puts what it takes in that very Trash, and runs again the next time.
            const CleaningRun::Result result = home.clean({*row});
            QVERIFY2(result.success(), RealCleanupHome::failures(result).constData());
            QCOMPARE(result.removedCount, moved.size());
            QCOMPARE(result.bytesRemoved, held);
            QVERIFY(FixtureTree::exists(kept));
            // After a full clean, home.row gives no row, even though the Trash now holds the moved
            // files.
            QVERIFY(!home.row(id)); // nothing left but the Trash
        }
    }

    void theHomeTrashBelongsToNoCategory_data()
    {
        QTest::addColumn<QString>("id");
        // The data home is placed inside the category folder, so the home Trash lies at dataHome +
        // "/Trash", within what the category scans.
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QStringList>("files"); // below the home
        QTest::addColumn<QStringList>("moved");
        // In the cache row, "data" as a whole is not moved, since it holds the Trash; only its
        // "other" subfolder and "Default" are.
        QTest::newRow("inside a cache folder")
            << "browser-cache"
            << ".cache/google-chrome/data"
            << QStringList{".cache/google-chrome/Default/Cache/f", ".cache/google-chrome/data/other/settings"}
            << QStringList{".cache/google-chrome/Default", ".cache/google-chrome/data/other"};
        QTest::newRow("inside Downloads") << "old-downloads"
                                          << "Downloads/data" << QStringList{"Downloads/a.iso", "Downloads/data/b.iso"}
                                          << QStringList{"Downloads/a.iso", "Downloads/data/b.iso"};
    }

    void theHomeTrashBelongsToNoCategory()
    {
        QFETCH(QString, id);
        QFETCH(QString, dataHome);
        QFETCH(QStringList, files);
        QFETCH(QStringList, moved);
        RealCleanupHome home;
        home.setDataHome(dataHome);
        // Passing the root gives an empty base, so these paths are taken as relative to the home.
        QVERIFY(makeOld(home, home.tree.root(), files, 30000));
        // The Trash files are 90000 bytes and up, so counting any of them would show in the size.
        QVERIFY(makeOld(home, home.trashFiles(), {"trashed.iso", "project/notes.txt"}, 90000));
        const QString kept = home.trashFiles() + "/trashed.iso";
        const qint64 held = DuReference::total(inside(home.tree.root(), moved));

        const std::optional<CleanupCategory> row = home.row(id);
        QVERIFY(row);
        QCOMPARE(row->size, held);
        // The preview must list exactly the category's files, in the order given, and nothing from
        // the Trash.
        QCOMPARE(pathsOf(home.preview(*row)), inside(home.tree.root(), files));
        const CleaningRun::Result result = home.clean({*row});
        QVERIFY2(result.success(), RealCleanupHome::failures(result).constData());
        QCOMPARE(result.bytesRemoved, held);
        QVERIFY(FixtureTree::exists(kept));
        // What the clean put in that Trash is no part of the category either.
        QVERIFY(!home.row(id));
    }

    // With the data home at Documents/data, the home Trash holds an empty folder, and only the
    // folder outside the Trash may be offered.
    void emptyFoldersOfTheHomeTrashAreNotOffered()
    {
        RealCleanupHome home;
        home.setDataHome("Documents/data");
        const QString empty = home.tree.folder("Documents/old project/empty");
        QVERIFY(!home.tree.folder("Documents/data/Trash/files/trashed folder/empty too").isEmpty());
        const std::optional<CleanupCategory> row = home.row("empty-folders");
        QVERIFY(row);
        QCOMPARE(row->paths, QStringList{empty});
    }

    void aCategoryFolderThatIsALinkIsMeasuredListedAndCleaned_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        // False means the target is a plain folder below the home.
        QTest::addColumn<bool>("ownDisk"); // the folder the link leads to is on another file system
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("moved");
        const QStringList cache{"Default/Cache/data_1", "Local State"};
        QTest::newRow("a cache on another disk")
            << "browser-cache"
            << ".cache/google-chrome" << true << cache << QStringList{"Default", "Local State"};
        QTest::newRow("a cache in another folder")
            << "browser-cache"
            << ".cache/google-chrome" << false << cache << QStringList{"Default", "Local State"};
        QTest::newRow("Downloads on another disk")
            << "old-downloads"
            << "Downloads" << true << QStringList{"a.iso", "sub/b.iso"} << QStringList{"a.iso", "sub/b.iso"};
        QTest::newRow("a yarn cache in another folder")
            << "npm-cache"
            << ".cache/yarn" << false << QStringList{"v6/npm-a/a.tgz"} << QStringList{"v6"};
    }

    void aCategoryFolderThatIsALinkIsMeasuredListedAndCleaned()
    {
        QFETCH(QString, id);
        QFETCH(QString, link);
        QFETCH(bool, ownDisk);
        QFETCH(QStringList, files);
        QFETCH(QStringList, moved);
        RealCleanupHome home;
        std::unique_ptr<MountedFolder> disk;
        if (ownDisk) {
            disk = std::make_unique<MountedFolder>(home.tree.folder("disk"));
            if (!disk->isMounted())
                QSKIP(disk->why().constData());
        }
        // The link's target is made on the mounted disk or in an ordinary folder, and files are
        // made there, not through the link.
        const QString target = home.tree.folder(ownDisk ? "disk/kept" : "kept");
        const QString linked = home.tree.link(link, target);
        QVERIFY(makeOld(home, target, files, 40000));
        // The expected size is measured at the target, where the data really lies.
        const qint64 held = DuReference::total(inside(target, moved));

        const std::optional<CleanupCategory> row = home.row(id);
        QVERIFY(row);
        QCOMPARE(row->size, held);
        QCOMPARE(row->fileCount, files.size());
        // Listed below the category's own path, the link's.
        QCOMPARE(pathsOf(home.preview(*row)), inside(linked, files));

        const CleaningRun::Result result = home.clean({*row});
        QVERIFY2(result.success(), RealCleanupHome::failures(result).constData());
        QCOMPARE(result.bytesRemoved, held);
        // The clean empties the folder the link leads to, but keeps the link and its target
        // folder.
        QVERIFY(QFileInfo(linked).isSymLink());
        QVERIFY(QFileInfo(target).isDir());
        for (const QString &each : moved)
            QVERIFY(!FixtureTree::exists(target + u'/' + each));
    }

    // The scan sees the link leading to kept/a; then the link is pointed at kept/b before the
    // clean. The one scanned item, "Default", must fail with "changed since the scan", and both
    // trees must stay whole.
    void aLinkedFolderPointedElsewhereAfterTheScanIsLeftWhole()
    {
        RealCleanupHome home;
        const QString scanned = home.tree.folder("kept/a");
        const QString other = home.tree.folder("kept/b");
        home.tree.file("kept/a/Default/Cache/x", 5000);
        home.tree.file("kept/b/precious", 5000);
        const QString linked = home.tree.link(".cache/google-chrome", scanned);
        const std::optional<CleanupCategory> row = home.row("browser-cache");
        QVERIFY(row);

        // Removes the link itself; kept/a and its file stay.
        QVERIFY(QFile::remove(linked));
        QVERIFY(!home.tree.link(".cache/google-chrome", other).isEmpty());
        const CleaningRun::Result result = home.clean({*row});
        QCOMPARE(result.removedCount, 0);
        QCOMPARE(result.failedCount, 1);
        QCOMPARE(result.outcomes.constFirst().message, "changed since the scan");
        QVERIFY(FixtureTree::exists(home.path("kept/a/Default/Cache/x")));
        QVERIFY(FixtureTree::exists(home.path("kept/b/precious")));
    }

    void aBindLoopCountsAndListsEveryFileOnce_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("folder");
        // With "home", the whole home appears again inside the folder, so Downloads is seen again
        // one level deeper.
        QTest::addColumn<QString>("loop"); // what is mounted again inside the folder: "itself" or "home"
        QTest::addColumn<QString>("at"); // where, below the folder
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("moved");
        const QStringList downloads{"a.iso", "sub/b.iso"};
        QTest::newRow("Downloads mounted inside itself") << "old-downloads"
                                                         << "Downloads"
                                                         << "itself"
                                                         << "again" << downloads << downloads;
        QTest::newRow("Downloads mounted deep inside itself") << "old-downloads"
                                                              << "Downloads"
                                                              << "itself"
                                                              << "sub/deeper/again" << downloads << downloads;
        QTest::newRow("the home mounted inside Downloads") << "old-downloads"
                                                           << "Downloads"
                                                           << "home"
                                                           << "again" << downloads << downloads;
        QTest::newRow("a cache mounted inside itself")
            << "browser-cache"
            << ".cache/google-chrome"
            << "itself"
            << "again" << QStringList{"Default/Cache/x"} << QStringList{"Default"};
    }

    void aBindLoopCountsAndListsEveryFileOnce()
    {
        QFETCH(QString, id);
        QFETCH(QString, folder);
        QFETCH(QString, loop);
        QFETCH(QString, at);
        QFETCH(QStringList, files);
        QFETCH(QStringList, moved);
        RealCleanupHome home;
        const QString top = home.tree.folder(folder);
        QVERIFY(makeOld(home, top, files, 60000));
        const qint64 held = DuReference::total(inside(top, moved));
        // The mount point is made inside the folder after the files, and is not among them.
        const QString again = home.tree.folder(folder + u'/' + at);
        // The mount lasts until the end of the test, so the scan, the empty-folder scan and the
        // clean all see the loop.
        const MountedFolder bound(loop == "home" ? home.tree.root() : top, again);
        if (!bound.isMounted())
            QSKIP(bound.why().constData());

        const std::optional<CleanupCategory> row = home.row(id);
        QVERIFY(row);
        // The loop shows each file at more than one path, yet each is counted once.
        QCOMPARE(row->fileCount, files.size());
        QCOMPARE(row->size, held);
        QCOMPARE(pathsOf(home.preview(*row)), inside(top, files));
        // The folder seen through the loop is no empty folder either.
        const std::optional<CleanupCategory> empty = home.row("empty-folders");
        // With no empty-folders row the list is empty and nothing is checked.
        for (const QString &path : empty ? empty->paths : QStringList())
            QVERIFY2(!path.startsWith(again + u'/'), qPrintable(path));
        const CleaningRun::Result result = home.clean({*row});
        QVERIFY2(result.success(), RealCleanupHome::failures(result).constData());
        QCOMPARE(result.removedCount, moved.size());
        QCOMPARE(result.bytesRemoved, held);
        // The mount point is not among the moved entries, so it is still a folder after the clean.
        QVERIFY(QFileInfo(again).isDir());
    }
};

QUILLMERE_TEST(CleanupMountsTest)
#include "tst_CleanupMounts.moc"
