/*
 * Tests how FreedesktopTrash and the fixture's TopTrash pick a Trash for items outside the home's
 * mount: another disk, bind mounts and a btrfs subvolume. init gives each test a fresh home and
 * items folder, and cleanup deletes them, so no Trash state carries from one test to the next.
 * Tests that need a second file system get it from TempFolder::onOtherFileSystem and skip when
 * there is none. Bind mounts and btrfs come from a TestMounts guard, and those tests skip when it
 * cannot make them. Each test checks where the item ended up, that its contents are unchanged,
 * which records exist and what else was left untouched.
 */
#include "RawFiles.h"
#include "TempFolder.h"
#include "TestMounts.h"
#include "TestRegistry.h"
#include "TrashFixture.h"

#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"
#include "platform/LocalFiles.h"
#include "platform/TrashFolders.h"

#include <QTest>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

using namespace TrashFixture;

// Items outside the home Trash's mount go to the Trash at the top of their own: another disk, or a bind mount
// that shows a folder of the home's file system somewhere else (its device is the home's, yet no rename crosses
// into or out of it).
class TrashOtherMountsTest : public QObject
{
    Q_OBJECT

private:
    // Owned through pointers so init can make new folders for every test and cleanup can delete
    // them between tests; both are null outside a test.
    std::unique_ptr<TempFolder> m_home;
    std::unique_ptr<TempFolder> m_items;

    // Valid only between init and cleanup, since both dereference the folders.
    QByteArray home() const { return m_home->bytes(); }
    QByteArray items() const { return m_items->bytes(); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TempFolder>();
        m_items = std::make_unique<TempFolder>();
        QVERIFY(m_home->isValid() && m_items->isValid());
    }
    void cleanup()
    {
        m_home.reset();
        m_items.reset();
    }

    void otherDiskUsesTrashAtItsTop_data()
    {
        // none, sticky, plain or link: what sits at the disk's top as a shared .Trash.
        QTest::addColumn<QByteArray>("shared");
        // Empty leaves the home without a Trash; root makes only the Trash folder, used also
        // trashes one item into it, and broken also puts a file where info should be.
        QTest::addColumn<QByteArray>("homeTrash");
        QTest::addColumn<QByteArray>("expectedRoot");
        // Only a real, sticky shared .Trash is taken, as .Trash/<uid>; every other row falls back
        // to a per-user .Trash-<uid> at the top.
        QTest::newRow("no shared Trash") << QByteArray("none") << QByteArray() << ".Trash-" + uid();
        QTest::newRow("sticky shared Trash") << QByteArray("sticky") << QByteArray() << ".Trash/" + uid();
        QTest::newRow("shared Trash without sticky bit") << QByteArray("plain") << QByteArray() << ".Trash-" + uid();
        QTest::newRow("shared Trash is a symbolic link") << QByteArray("link") << QByteArray() << ".Trash-" + uid();
        QTest::newRow("home Trash without its folders")
                << QByteArray("none") << QByteArray("root") << ".Trash-" + uid();
        QTest::newRow("home Trash in use") << QByteArray("none") << QByteArray("used") << ".Trash-" + uid();
        QTest::newRow("home Trash that takes nothing")
                << QByteArray("none") << QByteArray("broken") << ".Trash-" + uid();
    }
    void otherDiskUsesTrashAtItsTop()
    {
        QFETCH(QByteArray, shared);
        QFETCH(QByteArray, homeTrash);
        QFETCH(QByteArray, expectedRoot);
        const auto disk = TempFolder::onOtherFileSystem(home());
        if (!disk)
            QSKIP("needs /dev/shm as a second, writable file system");
        // A home Trash that is there, even one missing its folders, is left as it was.
        if (!homeTrash.isEmpty())
            QVERIFY(RawFiles::makeFolder(home() + "/.local") && RawFiles::makeFolder(home() + "/.local/share")
                    && RawFiles::makeFolder(home() + "/.local/share/Trash"));
        if (homeTrash == "broken")
            QVERIFY(RawFiles::writeFile(home() + "/.local/share/Trash/info", "not a folder"));
        // This first move puts an item into the home Trash, so the later move meets a home Trash
        // that is in use.
        if (homeTrash == "used") {
            QVERIFY(RawFiles::writeFile(items() + "/file \xe9.txt", "on the home's disk"));
            QVERIFY(FreedesktopTrash(m_home->path()).moveToTrash(FileName::decode(items() + "/file \xe9.txt")).ok);
        }
        // Taken after the home Trash is set up, so it proves that the move to the other disk
        // leaves the home as it was.
        const auto homeBefore = RawFiles::snapshot(home());
        const QByteArray top = disk->bytes();
        if (shared == "sticky" || shared == "plain")
            QVERIFY(RawFiles::makeFolder(top + "/.Trash", shared == "sticky" ? 01777 : 0777));
        if (shared == "link") {
            // The link's target is a proper sticky folder, so only the link itself can make the
            // shared Trash unfit; the check at the end proves nothing went through it.
            QVERIFY(RawFiles::makeFolder(top + "/elsewhere", 01777));
            QVERIFY(RawFiles::makeLink("elsewhere", top + "/.Trash"));
        }
        QVERIFY(RawFiles::makeFolder(top + "/sub dir"));
        const QByteArray path = top + "/sub dir/file \xe9.txt";
        QVERIFY(RawFiles::writeFile(path, "on another disk"));
        const auto before = RawFiles::snapshot(path);

        TopTrash trash(m_home->path(), disk->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(path));
        const QByteArray root = top + '/' + expectedRoot;
        // The expected name is passed relative to the disk's top, the way a Trash at a top records
        // it.
        verifyTrashed(outcome, path, FileName::decode(root), "sub dir/file \xe9.txt", before);
        // Failures inside verifyTrashed only leave that helper, so this keeps the remaining checks
        // from running on a failed move.
        if (QTest::currentTestFailed())
            return;
        // The Trash made for this user is open to its owner alone.
        QCOMPARE(RawFiles::mode(root), 0700);
        QCOMPARE(RawFiles::snapshot(home()), homeBefore);
        if (shared == "link")
            QVERIFY(RawFiles::names(top + "/elsewhere").isEmpty());
    }

    void unusableTrashAtTopFails()
    {
        const auto disk = TempFolder::onOtherFileSystem(home());
        if (!disk)
            QSKIP("needs /dev/shm as a second, writable file system");
        const QByteArray top = disk->bytes();
        // A file named like the per-user Trash keeps that Trash from being made; the move must
        // fail rather than look elsewhere.
        QVERIFY(RawFiles::writeFile(top + "/.Trash-" + uid(), "not a folder"));
        QVERIFY(RawFiles::writeFile(top + "/item", "stays"));
        const auto before = RawFiles::snapshot(top);

        TopTrash trash(m_home->path(), disk->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(top + "/item"));
        QVERIFY(!outcome.ok);
        QVERIFY(outcome.errorCode != 0);
        QVERIFY(!outcome.message.isEmpty());
        // The item stays, and no home Trash is made as a fallback.
        QCOMPARE(RawFiles::snapshot(top), before);
        QVERIFY(RawFiles::names(home()).isEmpty());
    }

    void otherFileSystemIsNeverCopied()
    {
        // The home Trash's files/ leads to another disk: the rename fails and nothing is copied.
        const auto disk = TempFolder::onOtherFileSystem(home());
        if (!disk)
            QSKIP("needs /dev/shm as a second, writable file system");
        const QByteArray root = home() + "/.local/share/Trash";
        QVERIFY(RawFiles::makeFolder(home() + "/.local") && RawFiles::makeFolder(home() + "/.local/share"));
        QVERIFY(RawFiles::makeFolder(root));
        // files/ is a link to a folder on the other disk, so renaming the item into it crosses
        // file systems.
        QVERIFY(RawFiles::makeLink(disk->bytes(), root + "/files"));
        QVERIFY(RawFiles::writeFile(items() + "/item", "stays"));

        FreedesktopTrash trash(m_home->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(items() + "/item"));
        QVERIFY(!outcome.ok);
        // EXDEV is what rename gives across file systems; the error is passed on and not turned
        // into a copy.
        QCOMPARE(outcome.errorCode, EXDEV);
        QCOMPARE(RawFiles::readFile(items() + "/item"), QByteArray("stays"));
        QVERIFY(RawFiles::names(disk->bytes()).isEmpty());
        // No record is left for an item that did not move.
        QVERIFY(RawFiles::names(root + "/info").isEmpty());
    }

    void findsTopOfMount()
    {
        const auto disk = TempFolder::onOtherFileSystem(home());
        TopTrash trash(m_home->path());
        // The items folder is always checked, and a deeper folder on the second disk only when one
        // exists, so this test never skips.
        QList<QByteArray> folders{items()};
        if (disk) {
            QVERIFY(RawFiles::makeFolder(disk->bytes() + "/deeper"));
            folders.append(disk->bytes() + "/deeper");
        }
        for (const QByteArray &folder : folders) {
            const QByteArray top = FileName::encode(trash.realTop(FileName::decode(folder)));
            // The top must be the folder or one of its ancestors; the added slash keeps /a from
            // matching /ab, and the root alone is already a full prefix.
            QVERIFY(folder == top || folder.startsWith(top == "/" ? top : top + '/'));
            TrashFolders::Place folderPlace;
            TrashFolders::Place topPlace;
            QVERIFY(TrashFolders::placeAt(AT_FDCWD, folder.constData(), 0, &folderPlace));
            QVERIFY(TrashFolders::placeAt(AT_FDCWD, top.constData(), 0, &topPlace));
            QVERIFY(topPlace.sameMount(folderPlace));
            if (top != "/") {
                TrashFolders::Place abovePlace;
                // The top's parent lies on another mount, so the top is the highest folder of the
                // item's mount.
                QVERIFY(TrashFolders::placeAt(AT_FDCWD, parentOf(top).constData(), 0, &abovePlace));
                QVERIFY(!abovePlace.sameMount(topPlace));
            }
        }
    }

    void itemOnAnotherDiskNeverTriesTheHomeTrash()
    {
        // The home Trash's files/ leads to the item's disk, so a rename into it would succeed: the item's
        // device alone decides, and it goes to the Trash at the top of its own disk.
        const auto disk = TempFolder::onOtherFileSystem(home());
        if (!disk)
            QSKIP("needs /dev/shm as a second, writable file system");
        const QByteArray root = home() + "/.local/share/Trash";
        QVERIFY(RawFiles::makeFolder(home() + "/.local") && RawFiles::makeFolder(home() + "/.local/share"));
        QVERIFY(RawFiles::makeFolder(root) && RawFiles::makeFolder(root + "/info"));
        QVERIFY(RawFiles::makeFolder(disk->bytes() + "/linked files"));
        QVERIFY(RawFiles::makeLink(disk->bytes() + "/linked files", root + "/files"));
        const QByteArray path = disk->bytes() + "/item";
        QVERIFY(RawFiles::writeFile(path, "on another disk"));
        const auto before = RawFiles::snapshot(path);

        TopTrash trash(m_home->path(), disk->path());
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(path));
        verifyTrashed(outcome, path, FileName::decode(disk->bytes() + "/.Trash-" + uid()), "item", before);
        // Nothing in the linked files folder and no record in the home Trash show that the home
        // Trash was never tried.
        QVERIFY(RawFiles::names(disk->bytes() + "/linked files").isEmpty());
        QVERIFY(RawFiles::names(root + "/info").isEmpty());
    }

    void itemGoesToTheTrashARenameReaches_data()
    {
        // Rows at a bind's top expect a Path= relative to it; rows that reach the home Trash
        // expect an absolute one, which the test places below the root.
        QTest::addColumn<QByteArray>("item");     // below the fixture's root
        QTest::addColumn<QByteArray>("top");      // the Trash's top below the root; empty: the home Trash
        QTest::addColumn<QByteArray>("recorded"); // the Path= of its record, below the root when absolute
        QTest::newRow("file in a bind mount inside the home")
                << QByteArray("home/bound/sub/report \xe9.txt") << QByteArray("home/bound")
                << QByteArray("sub/report \xe9.txt");
        QTest::newRow("folder in a bind mount inside the home")
                << QByteArray("home/bound/sub") << QByteArray("home/bound") << QByteArray("sub");
        QTest::newRow("link in a bind mount inside the home")
                << QByteArray("home/bound/shortcut") << QByteArray("home/bound")
                << QByteArray("shortcut");
        QTest::newRow("file in a bind mount of the home itself")
                << QByteArray("alias/plain.txt") << QByteArray("alias") << QByteArray("plain.txt");
        QTest::newRow("file beside the bind mount")
                << QByteArray("home/plain.txt") << QByteArray() << QByteArray("/home/plain.txt");
        QTest::newRow("file in the mounted folder by its own path")
                << QByteArray("source/sub/inner.txt") << QByteArray()
                << QByteArray("/source/sub/inner.txt");
    }
    void itemGoesToTheTrashARenameReaches()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, top);
        QFETCH(QByteArray, recorded);
        const TempFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray root = LocalFiles::canonicalPath(folder.bytes());
        const QByteArray home = root + "/home";
        QVERIFY(RawFiles::makeFolder(home) && RawFiles::makeFolder(home + "/bound"));
        QVERIFY(RawFiles::makeFolder(root + "/alias"));
        QVERIFY(RawFiles::makeFolder(root + "/source") && RawFiles::makeFolder(root + "/source/sub"));
        QVERIFY(RawFiles::writeFile(home + "/plain.txt", "on the home's mount"));
        QVERIFY(RawFiles::writeFile(root + "/source/sub/inner.txt", "inner"));
        QVERIFY(RawFiles::writeFile(root + "/source/sub/report \xe9.txt", "a report"));
        QVERIFY(RawFiles::makeLink("sub/inner.txt", root + "/source/shortcut"));

        // Made after folder, so it is destroyed before the temporary tree is removed; a failed
        // bind returns an error code that turns into a skip.
        TestMounts mounts(root);
        const std::pair<QByteArray, QByteArray> binds[] = {{root + "/source", home + "/bound"}, {home, root + "/alias"}};
        for (const auto &[from, at] : binds) {
            if (const int error = mounts.bind(from, at))
                QSKIP(qPrintable(QStringLiteral("cannot bind mount here: %1").arg(qt_error_string(error))));
        }
        const QByteArray path = root + '/' + item;
        const auto before = RawFiles::snapshot(path);
        const QByteArray uid = QByteArray::number(qulonglong(::getuid()));
        const QByteArray trashRoot =
                top.isEmpty() ? home + "/.local/share/Trash" : root + '/' + top + "/.Trash-" + uid;
        if (!top.isEmpty())
            QCOMPARE(TrashFolders::mountTopDirectory(path.left(path.lastIndexOf('/'))), root + '/' + top);

        FreedesktopTrash trash(FileName::decode(home));
        // An administrator's move is held to the same place: its slot is claimed in the same Trash.
        const TrashReservation reservation = trash.reserveTrashSlot(FileName::decode(path));
        QVERIFY2(reservation.ok, qPrintable(reservation.message));
        // The prefix length adds the seven characters of "/files/", leaving the slot's own name
        // out of the comparison.
        QCOMPARE(FileName::encode(reservation.filesPath).left(trashRoot.size() + 7), trashRoot + "/files/");
        // The slot is released before the real move, which then claims its own.
        trash.releaseReservation(reservation);

        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(path));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        const QByteArray trashed = FileName::encode(outcome.trashedPath);
        QCOMPARE(trashed.left(trashed.lastIndexOf('/')), trashRoot + "/files");
        QVERIFY(!RawFiles::exists(path));
        QCOMPARE(RawFiles::snapshot(trashed), before);
        QCOMPARE(QByteArray::fromPercentEncoding(readInfo(outcome.infoPath).value("Path")),
                 recorded.startsWith('/') ? root + recorded : recorded);
        // A single record shows the released slot kept none.
        QCOMPARE(RawFiles::names(trashRoot + "/info").size(), 1);
        if (!top.isEmpty())
            QVERIFY(!RawFiles::exists(home + "/.local"));
    }

    // A btrfs subvolume is no mount: as a folder of the home it goes to the home Trash, by a rename the kernel allows.
    // What lies inside it cannot leave it by a rename, so it goes to the Trash at its top.
    void itemsOfASubvolumeGoWhereARenameTakesThem_data()
    {
        QTest::addColumn<QByteArray>("item"); // below the home, a btrfs whose subvolume is Projects
        QTest::addColumn<QByteArray>("top"); // the Trash's top below the home; empty: the home Trash
        QTest::newRow("the subvolume folder itself") << QByteArray("Projects") << QByteArray();
        QTest::newRow("a file inside the subvolume") << QByteArray("Projects/notes.txt") << QByteArray("Projects");
    }
    void itemsOfASubvolumeGoWhereARenameTakesThem()
    {
        QFETCH(QByteArray, item);
        QFETCH(QByteArray, top);
        const TempFolder folder;
        QVERIFY(folder.isValid());
        const QByteArray root = LocalFiles::canonicalPath(folder.bytes());
        const QByteArray home = root + "/home";
        QVERIFY(RawFiles::makeFolder(home));
        TestMounts mounts(root);
        // A btrfs image is mounted on the home; when that fails, the test skips with the reason
        // TestMounts gives.
        if (mounts.btrfs(root + "/disk.img", home) != 0)
            QSKIP(mounts.why().constData());
        // Once btrfs is mounted, making the subvolume is expected to work, so a failure here fails
        // the test instead of skipping it.
        QVERIFY2(mounts.subvolume(home + "/Projects") == 0, mounts.why().constData());
        QVERIFY(RawFiles::writeFile(home + "/Projects/notes.txt", "notes"));
        const QByteArray path = home + '/' + item;
        const auto before = RawFiles::snapshot(path);

        FreedesktopTrash trash(FileName::decode(home));
        const TrashOutcome outcome = trash.moveToTrash(FileName::decode(path));
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        // uid() comes from the fixture; with uid 1000, notes.txt lands under
        // home/Projects/.Trash-1000/files.
        const QByteArray trashRoot =
            top.isEmpty() ? home + "/.local/share/Trash" : home + '/' + top + "/.Trash-" + uid();
        const QByteArray trashed = FileName::encode(outcome.trashedPath);
        QCOMPARE(trashed.left(trashed.lastIndexOf('/')), trashRoot + "/files");
        QVERIFY(!RawFiles::exists(path));
        QCOMPARE(RawFiles::snapshot(trashed), before);
    }
};

QUILLMERE_TEST(TrashOtherMountsTest)
#include "tst_TrashOtherMounts.moc"
