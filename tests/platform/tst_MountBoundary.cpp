/*
 * Tests how the mount boundary code tells one file system from another. It covers MountBoundary
 * reading a mount table, a size walk that stops at mounts, and Trash moves and tree removal
 * refusing items that hold a mount. It also checks that a btrfs subvolume or a plain folder is
 * handled like any folder. Fake mount tables stand in for the real one where a case needs the
 * table to name a mount that is not there, or to say nothing of a real one. TestMounts makes real
 * tmpfs, bind and btrfs mounts below a FixtureTree, and a case is skipped where that cannot be
 * done. Sizes are checked against the sum of lstat blocks of exactly the entries expected to
 * count.
 */
#include "FakeMountTable.h"
#include "FixtureTree.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/FolderHandle.h"
#include "platform/FreedesktopTrash.h"
#include "platform/LocalFiles.h"
#include "platform/MountBoundary.h"
#include "platform/NoReplaceMove.h"
#include "platform/SizeWalk.h"
#include "platform/TreeRemover.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// What a deletion or a Trash move of the item takes along: never what another file system holds.
qint64 withinFileSystem(const QString &path)
{
    return SizeWalk(nullptr, 2, SizeWalk::Mounts::Stop).measure(FileName::encode(path)).bytes;
}

// Gives the allocated size of one entry itself, without following a final link. st_blocks counts
// 512-byte units, so an entry with 24 of them counts 12288 bytes. Returns -1 when lstat fails,
// which makes any sum it enters differ from the measured size.
qint64 blocksOf(const QString &path)
{
    struct stat status
    {
    };
    return ::lstat(FileName::encode(path).constData(), &status) == 0 ? qint64(status.st_blocks) * 512 : -1;
}

// Used to build fake mount table entries from a folder's resolved path rather than from the path
// as the fixture spells it.
QByteArray canonical(const QString &path)
{
    return LocalFiles::canonicalPath(FileName::encode(path));
}

} // namespace

class MountBoundaryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row puts one mount at mountPoint and asks for mounts at or below asked. A match must
    // end on a whole path component, so /a/bc is not below /a/b, and a mount above the asked path
    // is never reported.
    void mountTableIsDecoded_data()
    {
        QTest::addColumn<QByteArray>("mountPoint");
        QTest::addColumn<QByteArray>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("below") << QByteArray("/a/b/disk") << QByteArray("/a/b") << true;
        QTest::newRow("the path itself") << QByteArray("/a/b") << QByteArray("/a/b") << true;
        QTest::newRow("a longer sibling name") << QByteArray("/a/bc") << QByteArray("/a/b") << false;
        QTest::newRow("above") << QByteArray("/a") << QByteArray("/a/b") << false;
        // The expected result is the plain mount point with its space and backslash, so whatever
        // escaped form the table holds must be undone.
        QTest::newRow("space and backslash") << QByteArray("/a/my disk\\x") << QByteArray("/a/my disk\\x") << true;
    }

    void mountTableIsDecoded()
    {
        QFETCH(QByteArray, mountPoint);
        QFETCH(QByteArray, asked);
        QFETCH(bool, found);
        const FakeMountTable table({mountPoint});
        // When a row is not found, the expected result is an empty list, not a list naming some
        // other mount.
        QCOMPARE(MountBoundary::mountPointsAtOrBelow(asked), found ? QByteArrayList{mountPoint} : QByteArrayList{});
    }

    // Optional fields before the separator, escapes in every field, options of the mount and of its file system.
    void mountsAreReadWhole()
    {
        FixtureTree tree;
        // The fixture follows the mountinfo layout: mount id, parent id, device, root within the
        // file system, mount point and per-mount options. Then come optional fields up to the lone
        // dash, and after it the file system type, the source and the file system's own options.
        MountBoundary::setMountTableForTesting(
            tree.file("mountinfo",
                      QByteArray("22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 "40 22 0:50 /@snap /srv/my\\040disk rw,noatime shared:7 master:2 - btrfs "
                                 "/dev/sdb1 ro,space_cache\n"
                                 "41 22 0:20 / /proc rw - proc proc rw\n")));
        const MountBoundary boundary;
        // The second line's mount point is written with the octal escape \040 and is expected back
        // with a real space.
        const std::optional<MountBoundary::Mount> disk = boundary.mountOf("/srv/my disk/a/b");
        QVERIFY(disk);
        QCOMPARE(disk->id, 40u);
        QCOMPARE(disk->point, QByteArray("/srv/my disk"));
        QCOMPARE(disk->root, QByteArray("/@snap"));
        QCOMPARE(disk->type, QByteArray("btrfs"));
        QCOMPARE(disk->source, QByteArray("/dev/sdb1"));
        // options holds only the per-mount field. The shared and master optional fields and the
        // super options after the dash are not part of it, yet isReadOnly must still answer true.
        QCOMPARE(disk->options, QByteArray("rw,noatime"));
        QVERIFY(disk->isReadOnly()); // read-only below a mount that is not
        // /srv/my is not at or below /srv/my disk, so it falls to the root mount, whose options
        // are rw.
        QCOMPARE(boundary.mountOf("/srv/my")->point, QByteArray("/"));
        QVERIFY(!boundary.mountOf("/srv/my")->isReadOnly());
        QVERIFY(MountBoundary::isPseudoFileSystem(boundary.mountOf("/proc/1")->type));
        QVERIFY(!MountBoundary::isPseudoFileSystem("tmpfs"));
        // A relative path belongs to no mount.
        QVERIFY(!boundary.mountOf("relative"));
        MountBoundary::setMountTableForTesting({});
    }

    // mount picks how project/disk becomes another file system. item is what gets trashed and
    // removed: either the folder holding the mount, or the mount point itself.
    void itemsHoldingAMountStay_data()
    {
        QTest::addColumn<QString>("mount"); // "table": only the table names it; "tmpfs"; "bind"
        QTest::addColumn<bool>("tableKnows"); // false: the table is silent, so only the walk can tell
        QTest::addColumn<QString>("item");
        QTest::newRow("folder named by the table") << "table" << true << "project";
        QTest::newRow("tmpfs below") << "tmpfs" << true << "project";
        QTest::newRow("tmpfs below, table silent") << "tmpfs" << false << "project";
        QTest::newRow("bind mount below") << "bind" << true << "project";
        QTest::newRow("bind mount below, table silent") << "bind" << false << "project";
        QTest::newRow("tmpfs itself") << "tmpfs" << true << "project/disk";
        QTest::newRow("bind mount itself, table silent") << "bind" << false << "project/disk";
    }

    void itemsHoldingAMountStay()
    {
        QFETCH(QString, mount);
        QFETCH(bool, tableKnows);
        QFETCH(QString, item);
        FixtureTree tree;
        tree.file("project/notes.txt", 5000);
        tree.file("project/sub/x", 9000);
        const QString disk = tree.folder("project/disk");
        const QString elsewhere = tree.folder("elsewhere");
        tree.folder("home");
        TestMounts mounts(
            FileName::encode(tree.root())); // before the table, so it goes after it and reads the real one
        std::optional<FakeMountTable> table;
        // The table case mounts nothing: the fake table alone claims project/disk is a mount
        // point.
        if (mount == "table") {
            table.emplace(QByteArrayList{canonical(disk)});
        } else {
            // Every other case uses a real mount. With tableKnows false, an empty fake table hides
            // that mount from table lookups.
            const int error = mount == "tmpfs" ? mounts.tmpfs(FileName::encode(disk))
                                               : mounts.bind(FileName::encode(elsewhere), FileName::encode(disk));
            if (error != 0)
                QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(error))));
            if (!tableKnows)
                table.emplace(QByteArrayList{});
        }
        // data is written after mounting, so it lands on the mounted file system, or in the table
        // case in a folder the table calls one.
        const QString data = tree.file("project/disk/data", 4000);
        QVERIFY(!data.isEmpty());

        if (item == "project") {
            // The expected size leaves out project/disk and everything in it, counting only
            // project, notes.txt, sub and sub/x.
            const qint64 outside = blocksOf(tree.path("project")) + blocksOf(tree.path("project/notes.txt"))
                + blocksOf(tree.path("project/sub")) + blocksOf(tree.path("project/sub/x"));
            QCOMPARE(withinFileSystem(tree.path(item)), outside);
        }

        // A Trash move never walks the folder: a mount below it is known from the table only.
        if (tableKnows || item != "project") {
            // The Trash is rooted in the fixture's own home folder. The move must fail and leave
            // the item where it was.
            FreedesktopTrash trash(tree.path("home"));
            const TrashOutcome moved = trash.moveToTrash(tree.path(item));
            QVERIFY(!moved.ok);
            QVERIFY2(moved.message.endsWith("it holds another file system"), qPrintable(moved.message));
            QVERIFY(QFile::exists(tree.path(item)));
        }

        // For project/disk the parent is project and the name is disk. removeAt works on that name
        // relative to the parent's descriptor, using the device and inode the listing showed.
        const QString parentPath = tree.path(item.section(u'/', 0, -2));
        const FolderHandle parent = FolderHandle::open(parentPath);
        const QByteArray name = FileName::encode(item.section(u'/', -1));
        const FileStatus listed = parent.entryStatus(name);
        const TreeRemover::Outcome removed =
            TreeRemover::removeAt(parent.descriptor(), name, listed.device, listed.inode);
        QVERIFY(!removed.ok);
        // EXDEV is expected in every row, including those where only a descent into the folder can
        // meet the mount.
        QCOMPARE(removed.errorCode, EXDEV);
        QCOMPARE(removed.message, "it holds another file system");
        // In every row the data on the mounted file system survives at its full 4000 bytes.
        QCOMPARE(FixtureTree::contents(data).size(), 4000);
        // With a silent table the test checks only the mounted data, not whether notes.txt is
        // still there.
        if (tableKnows)
            QVERIFY(QFile::exists(tree.path("project/notes.txt"))); // refused before anything went
    }

    // A btrfs subvolume shows a device of its own but is no mount: a folder holding one is measured whole within its
    // file system, copied to another disk and removed for good like any folder.
    void aFolderHoldingASubvolumeIsNoMount()
    {
        FixtureTree tree;
        const QString disk = tree.folder("disk");
        tree.folder("elsewhere");
        TestMounts mounts(FileName::encode(tree.root()));
        // Skipped where a btrfs image cannot be mounted here; mounts.why() carries the reason.
        if (mounts.btrfs(FileName::encode(tree.path("disk.img")), FileName::encode(disk)) != 0)
            QSKIP(mounts.why().constData());
        // Builds two identical folders, each holding a subvolume named sub: one to copy away, one
        // to remove.
        for (const QString &project : {"disk/copied", "disk/removed"}) {
            tree.folder(project);
            QVERIFY2(mounts.subvolume(FileName::encode(tree.path(project + "/sub"))) == 0, mounts.why().constData());
            tree.file(project + "/notes.txt", 5000);
            tree.file(project + "/sub/x", 9000);
        }
        const qint64 whole = blocksOf(tree.path("disk/copied")) + blocksOf(tree.path("disk/copied/notes.txt"))
            + blocksOf(tree.path("disk/copied/sub")) + blocksOf(tree.path("disk/copied/sub/x"));
        // The walk stops at mounts, yet the subvolume's contents still count: the expected sum
        // includes sub and sub/x.
        QCOMPARE(withinFileSystem(tree.path("disk/copied")), whole);

        // elsewhere lies outside the btrfs mount, so this move goes by copy. Success and a missing
        // source are expected.
        const MoveOutcome copied =
            NoReplaceMove::copyThenRemove(tree.path("disk/copied"), tree.path("elsewhere/copied"));
        QVERIFY2(copied.ok, qPrintable(copied.message));
        QCOMPARE(FixtureTree::contents(tree.path("elsewhere/copied/sub/x")).size(), 9000);
        QVERIFY(!QFile::exists(tree.path("disk/copied")));

        const FolderHandle parent = FolderHandle::open(disk);
        const FileStatus listed = parent.entryStatus("removed");
        // removeAt must descend into the subvolume rather than refuse it as another file system.
        const TreeRemover::Outcome removed =
            TreeRemover::removeAt(parent.descriptor(), "removed", listed.device, listed.inode);
        QVERIFY2(removed.ok, qPrintable(removed.message));
        QVERIFY(!QFile::exists(tree.path("disk/removed")));
    }

    void plainFoldersAreRemovedAndMeasured()
    {
        FixtureTree tree;
        tree.file("project/a", 5000);
        // The link points at elsewhere. blocksOf counts the link itself through lstat, and the
        // expected walk size takes nothing from elsewhere.
        tree.link("project/link", tree.path("elsewhere"));
        const QString kept = tree.file("elsewhere/b", 10);
        const qint64 expected =
            blocksOf(tree.path("project")) + blocksOf(tree.path("project/a")) + blocksOf(tree.path("project/link"));
        QCOMPARE(withinFileSystem(tree.path("project")), expected);
        const FolderHandle root = FolderHandle::open(tree.root());
        const FileStatus listed = root.entryStatus("project");
        // Removal must not follow the link into elsewhere, as the check on kept below confirms.
        QVERIFY(TreeRemover::removeAt(root.descriptor(), "project", listed.device, listed.inode).ok);
        QVERIFY(!FixtureTree::exists(tree.path("project")));
        QVERIFY(QFile::exists(kept));
        // Nothing there any more: not removed again, and never counted as such.
        QVERIFY(!TreeRemover::removeAt(root.descriptor(), "project", listed.device, listed.inode).ok);
    }
};

QUILLMERE_TEST(MountBoundaryTest)
#include "tst_MountBoundary.moc"
