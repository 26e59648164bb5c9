/*
 * Checks TreeRemover::removeAt, which removes a named entry under an open folder descriptor only
 * while its device and inode match those taken when it was listed. A hook called before each
 * folder is entered lets one case swap a folder for a symbolic link mid-removal. Other cases cover
 * an entry that changed since it was listed, counting freed bytes across hard links, read-only or
 * unenterable folders removed by an unprivileged user, and a tree deeper than the descriptor
 * limit. Each case lists the entry through FolderHandle::entryStatus and compares the Outcome's
 * ok, message and freedBytes with what is left on disk.
 */
#include "DescriptorLimit.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "Unprivileged.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/FolderHandle.h"
#include "platform/TreeRemover.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Returns the permission bits, including setuid, setgid and sticky, without following a final
// link. Returns -1 when lstat fails.
int modeOf(const QString &path)
{
    struct stat status {};
    return ::lstat(FileName::encode(path).constData(), &status) == 0 ? int(status.st_mode & 07777) : -1;
}

// What the hook swaps: the entry of that name becomes a link to the target, the folder itself goes aside.
QByteArray s_swapName;
QByteArray s_linkTarget;

// Runs as the remover's hook with the parent folder's descriptor and the name it is about to
// enter. For the one matching name, it moves the folder to "<name>.aside" and puts a link to
// s_linkTarget in its place. A failed swap only warns; the later .aside check catches it.
void swapForLink(int folder, const QByteArray &name)
{
    if (name != s_swapName)
        return;
    // The hook unregisters itself first, so the swap happens at most once.
    TreeRemover::setBeforeEnteringForTesting(nullptr);
    if (::renameat(folder, name.constData(), folder, (name + ".aside").constData()) != 0
        || ::symlinkat(s_linkTarget.constData(), folder, name.constData()) != 0)
        qWarning("could not swap %s", name.constData());
}

} // namespace

class TreeRemoverTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test function, so a test that stopped early cannot leave the hook set for
    // the next one.
    void cleanup() { TreeRemover::setBeforeEnteringForTesting(nullptr); }

    // The hook matches only the last segment of the swapped path, so "pkg/lib" swaps the entry
    // named "lib".
    void aFolderSwappedForALinkLeavesItsTargetAlone_data()
    {
        QTest::addColumn<QString>("swapped");
        QTest::newRow("the item itself") << "pkg";
        QTest::newRow("a folder inside") << "pkg/lib";
    }

    // A read-only folder is made writable before it is emptied: never the folder a link swapped in
    // between the look and the change leads to.
    void aFolderSwappedForALinkLeavesItsTargetAlone()
    {
        QFETCH(QString, swapped);
        FixtureTree tree;
        tree.file("trash/pkg/lib/x.js", 3);
        const QString precious = tree.file("precious/one", 5);
        // At 0500 these folders can be read and entered but not written, so removeAt must change
        // the mode of lib and pkg before it can unlink inside them. precious gets the same mode,
        // so a mode change through the link would show as something other than 0500.
        for (const QString &folder : QStringList{"trash/pkg/lib", "trash/pkg", "precious"})
            QVERIFY(::chmod(FileName::encode(tree.path(folder)).constData(), 0500) == 0);
        s_swapName = FileName::encode(swapped.section(u'/', -1));
        s_linkTarget = FileName::encode(tree.path("precious"));
        TreeRemover::setBeforeEnteringForTesting(&swapForLink);

        const FolderHandle trash = FolderHandle::open(tree.path("trash"));
        const FileStatus listed = trash.entryStatus("pkg");
        const TreeRemover::Outcome outcome = TreeRemover::removeAt(trash.descriptor(), "pkg", listed.device, listed.inode);
        // The folder moved aside keeps its file, so the removal reports failure. The link's target
        // must keep both its mode and its file.
        QVERIFY(!outcome.ok);
        QCOMPARE(modeOf(tree.path("precious")), 0500);
        QVERIFY(QFile::exists(precious));
        // The .aside entry shows that the hook did fire during the removal.
        QVERIFY(FixtureTree::exists(tree.path("trash/" + swapped + ".aside")));
    }

    void anItemChangedSinceItWasListedStays_data()
    {
        QTest::addColumn<QString>("now"); // what the name holds when the removal comes
        QTest::newRow("nothing") << QString();
        QTest::newRow("another file") << "file";
        QTest::newRow("a link") << "link";
        QTest::newRow("a folder") << "folder";
    }

    void anItemChangedSinceItWasListedStays()
    {
        QFETCH(QString, now);
        FixtureTree tree;
        const QString item = tree.file("trash/item", 10);
        // The device and inode are taken while the original file is still at the name.
        const FileStatus listed = FileStatus::of(item);
        // The listed item lives on aside, so its inode cannot come back under the name.
        QVERIFY(QFile::rename(item, item + ".aside"));
        if (now == "file")
            tree.file("trash/item", 10);
        else if (now == "link")
            tree.link("trash/item", item + ".aside");
        else if (now == "folder")
            tree.file("trash/item/inside", 10);

        const FolderHandle trash = FolderHandle::open(tree.path("trash"));
        // The name now holds nothing, or a different inode, so removeAt must refuse before
        // removing or freeing anything.
        const TreeRemover::Outcome outcome = TreeRemover::removeAt(trash.descriptor(), "item", listed.device, listed.inode);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.message, "changed since it was listed");
        QCOMPARE(outcome.freedBytes, 0);
        // FixtureTree::exists(item) is false only in the "nothing" row. In every other row, the
        // replacement stays in place.
        QCOMPARE(FixtureTree::exists(item), !now.isEmpty());
        QVERIFY(QFile::exists(item + ".aside"));
    }

    // freedBytes must count the blocks of every inode that actually went away, and only once for
    // each.
    void freedBytesAreTheBlocksThatWent()
    {
        FixtureTree tree;
        const QString kept = tree.file("kept/shared", 9000);
        QVERIFY(!tree.hardLink("trash/project/shared", kept).isEmpty()); // another name stays: frees nothing
        const QString twice = tree.file("trash/project/sub/twice", 7000);
        QVERIFY(!tree.hardLink("trash/project/twice again", twice).isEmpty()); // both names go: freed once
        tree.file("trash/project/a", 5000);
        tree.link("trash/project/link", tree.path("kept"));
        qint64 expected = 0;
        // expected sums the folder, a, sub, one name of twice's shared inode and the link itself.
        // shared is left out because kept still names its inode.
        for (const QString &item : QStringList{"project", "project/a", "project/sub", "project/sub/twice", "project/link"})
            expected += FileStatus::of(tree.path("trash/" + item)).allocated;

        const FolderHandle trash = FolderHandle::open(tree.path("trash"));
        const FileStatus listed = trash.entryStatus("project");
        const TreeRemover::Outcome outcome = TreeRemover::removeAt(trash.descriptor(), "project", listed.device, listed.inode);
        QVERIFY(outcome.ok);
        QCOMPARE(outcome.freedBytes, expected);
        // kept must keep all 9000 bytes after its second name inside project is removed.
        QCOMPARE(FixtureTree::contents(kept).size(), 9000);
    }

    // Each folders entry is a path and an octal mode. Children come first because once a parent is
    // 0644 it can no longer be searched, and a chmod through it would fail. For example,
    // "pkg/lib/b 0644" is applied before "pkg/lib 0644".
    void aFolderItsOwnerCannotEnterIsRepairedAndGoes_data()
    {
        QTest::addColumn<QStringList>("files");  // made below trash/pkg before the modes change
        QTest::addColumn<QStringList>("folders"); // "path mode", deepest first
        QTest::newRow("chmod -R 644") << QStringList{"a", "lib/b"}
                                      << QStringList{"pkg/lib/b 0644", "pkg/a 0644", "pkg/lib 0644", "pkg 0644"};
        QTest::newRow("read-only tree, a 0444 folder")
                << QStringList{"a", "lib/b"} << QStringList{"pkg/lib/b 0444", "pkg/lib 0444", "pkg/a 0444", "pkg 0555"};
        QTest::newRow("empty folder at 644") << QStringList{} << QStringList{"pkg 0644"};
        QTest::newRow("empty folder at 000") << QStringList{} << QStringList{"pkg 0000"};
    }

    // A folder without its search bit cannot even be looked at through a name inside it: the check that it is the
    // folder listed, and the repair of its mode, go through the descriptor held on it.
    void aFolderItsOwnerCannotEnterIsRepairedAndGoes()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, folders);
        FixtureTree tree;
        tree.folder("trash/pkg");
        for (const QString &file : files)
            QVERIFY(!tree.file("trash/pkg/" + file, 3000).isEmpty());
        // The tree is handed over before the modes change; the unprivileged run below then removes
        // it.
        QVERIFY(Unprivileged::handOver(FileName::encode(tree.root())));
        for (const QString &change : folders) {
            const QString path = tree.path("trash/" + change.section(u' ', 0, 0));
            // The mode is parsed in base 8, so "0644" becomes 420 and "0000" becomes 0.
            const mode_t mode = mode_t(change.section(u' ', 1).toUInt(nullptr, 8));
            QVERIFY(::chmod(FileName::encode(path).constData(), mode) == 0);
        }
        const FolderHandle trash = FolderHandle::open(tree.path("trash"));
        const FileStatus listed = trash.entryStatus("pkg");
        QVERIFY(listed.isDirectory());

        // The lambda returns an empty string on success or a failure message. When the
        // unprivileged run cannot start, outcome.ran is false and the test is skipped with
        // outcome.why.
        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            const TreeRemover::Outcome removed =
                    TreeRemover::removeAt(trash.descriptor(), "pkg", listed.device, listed.inode);
            if (!removed.ok)
                return "kept: " + removed.message.toUtf8();
            // The bytes freed must at least cover pkg's own allocation, which was read while
            // listing.
            if (removed.freedBytes < listed.allocated)
                return "freed only " + QByteArray::number(removed.freedBytes);
            return {};
        });
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
        QVERIFY(!FixtureTree::exists(tree.path("trash/pkg")));
    }

    // 300 nested folders under a limit of 100 descriptors means removeAt cannot hold one
    // descriptor per level while it descends.
    void aTreeDeeperThanTheDescriptorsGoes()
    {
        FixtureTree tree;
        QString deepest = "trash/deep";
        for (int level = 0; level < 300; ++level)
            deepest += "/d";
        QVERIFY(!tree.file(deepest + "/leaf", 10).isEmpty());
        const FolderHandle trash = FolderHandle::open(tree.path("trash"));
        const FileStatus listed = trash.entryStatus("deep");

        TreeRemover::Outcome outcome;
        {
            // The limit lives only inside this block, so only removeAt runs under it.
            const DescriptorLimit limit(100);
            if (!limit.isSet())
                QSKIP("cannot lower the descriptor limit here");
            outcome = TreeRemover::removeAt(trash.descriptor(), "deep", listed.device, listed.inode);
        }
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QVERIFY(!FixtureTree::exists(tree.path("trash/deep")));
    }
};

QUILLMERE_TEST(TreeRemoverTest)
#include "tst_TreeRemover.moc"
