#include "BindMount.h"
#include "DuReference.h"
#include "FakeLooks.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "Unprivileged.h"

#include "foundation/FileEntryTree.h"
#include "foundation/FolderTreeScanner.h"
#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

namespace {

// Whole trees compared field by field, ids aside.
void compareTrees(const FileEntry &a, const FileEntry &b)
{
    QCOMPARE(a.path, b.path);
    QCOMPARE(a.name, b.name);
    QCOMPARE(a.size, b.size);
    QCOMPARE(a.isDirectory, b.isDirectory);
    QCOMPARE(a.children.has_value(), b.children.has_value());
    if (!a.children)
        return;
    QCOMPARE(a.children->size(), b.children->size());
    for (qsizetype i = 0; i < a.children->size(); ++i) {
        compareTrees(a.children->at(i), b.children->at(i));
        if (QTest::currentTestFailed())
            return;
    }
}

// Every listed folder holds its own blocks and its children, when none was cut.
void checkSums(const FileEntry &node)
{
    if (!node.children || node.children->size() >= FolderTreeScanner::MaxChildren)
        return;
    qint64 sum = DuReference::ownBlocks(node.path);
    for (const FileEntry &child : *node.children) {
        sum += child.size;
        checkSums(child);
    }
    QCOMPARE(node.size, sum);
}

const FileEntry *findNode(const FileEntry &node, const QString &path)
{
    if (node.path == path)
        return &node;
    if (node.children) {
        for (const FileEntry &child : *node.children) {
            if (const FileEntry *found = findNode(child, path))
                return found;
        }
    }
    return nullptr;
}

// Sizes by a hash of the path, with many ties; each probe takes a moment so several overlap.
qint64 hashedSize(const QString &path)
{
    QThread::usleep(200 + qHash(path) % 800);
    return qint64(qHash(path) % 5) * 4096;
}

} // namespace

class FolderTreeScannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void totalIsWhatDuGives_data()
    {
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<int>("threads");
        QTest::newRow("depth limit 0") << 0 << 2;
        QTest::newRow("depth limit 1") << 1 << 4;
        QTest::newRow("depth limit 2, one thread") << 2 << 1;
        QTest::newRow("depth limit 2, helpers") << 2 << 4;
        QTest::newRow("depth limit 3") << 3 << 4;
    }
    void totalIsWhatDuGives()
    {
        QFETCH(int, maxDepth);
        QFETCH(int, threads);
        FixtureTree tree;
        // Hard links between folders at and above the depth limit, within one folder and to a file on top.
        const QString top = tree.file("top.bin", 250000);
        const QString shared = tree.file("a/x/shared", 300000);
        QVERIFY(!tree.hardLink("a/shared-above", shared).isEmpty());
        QVERIFY(!tree.hardLink("b/y/shared-beside", shared).isEmpty());
        QVERIFY(!tree.hardLink("b/y/top-again", top).isEmpty());
        QVERIFY(!tree.sparseFile("b/sparse", 80'000'000).isEmpty());
        tree.file("big/data", 1'000'000);
        QVERIFY(!tree.link("b/link-to-big", tree.path("big")).isEmpty());
        tree.file(FixtureTree::rawName("c/caf\xe9/d\ne/data"), 40000);
        for (int i = 0; i < 40; ++i)
            tree.file(QStringLiteral("c/many/m%1/f").arg(i), 3000 * i);
        tree.file(".cache/app/blob", 600000); // hidden names count like any other
        tree.file("c/.local/share/data", 90000);

        SizeWalk walk(nullptr, threads);
        const FileEntry root = FolderTreeScanner(walk).scan(tree.root(), 0, maxDepth);
        QCOMPARE(DuReference::kibibytes(root.size), DuReference::size(tree.root()));
        QCOMPARE(root.children.has_value(), maxDepth > 0);
        checkSums(root);
    }

    void linkedFolderIsASmallItemOfItsOwn()
    {
        FixtureTree tree;
        tree.file("big/data", 2'000'000);
        const QString link = tree.link("top/link", tree.path("big"));
        SizeWalk walk;
        const FileEntry root = FolderTreeScanner(walk).scan(tree.path("top"), 0, 2);
        QCOMPARE(root.children->size(), 1);
        const FileEntry &linked = root.children->first();
        QCOMPARE(linked.path, link);
        QVERIFY(!linked.isDirectory);
        QVERIFY(linked.size < 16384);
    }

    void probesAtOnceGiveTheSameTree()
    {
        FixtureTree tree;
        for (int top = 0; top < 3; ++top) {
            for (int sub = 0; sub < 35; ++sub)
                tree.folder(QStringLiteral("t%1/s%2").arg(top).arg(sub));
            tree.file(QStringLiteral("t%1/loose").arg(top), 4096);
        }
        for (int i = 0; i < 40; ++i)
            tree.file(QStringLiteral("f%1").arg(i),
                      (i % 4) * 4096); // ties with the probed folders

        SizeWalk first;
        SizeWalk second;
        const FileEntry expected = FolderTreeScanner(first, hashedSize, 1).scan(tree.root(), 0, 2);
        compareTrees(FolderTreeScanner(second, hashedSize, 6).scan(tree.root(), 0, 2), expected);
        QCOMPARE(expected.children->size(), 30);
        for (qsizetype i = 1; i < expected.children->size(); ++i)
            QVERIFY(expected.children->at(i - 1).size >= expected.children->at(i).size);
    }

    void stopDuringProbesMarksWhatItLeftUnmeasured()
    {
        FixtureTree tree;
        for (int i = 0; i < 6; ++i)
            tree.folder(QStringLiteral("top/s%1").arg(i));
        tree.file("loose.bin", 5000);
        SizeWalk walk;
        int calls = 0;
        FolderTreeScanner scanner(
            walk,
            [&](const QString &) {
                ++calls;
                walk.stop();
                return qint64(40960);
            },
            1);
        const FileEntry root = scanner.scan(tree.root(), 0, 2);
        QCOMPARE(calls, 1);
        QVERIFY(root.isPartial);
        const FileEntry &top = root.children->at(root.children->at(0).name == "top" ? 0 : 1);
        QCOMPARE(top.name, "top");
        QVERIFY(top.isPartial);
        QCOMPARE(top.children->size(), 6);
        // Not one folder at the limit reads as measured: not even the one whose probe the stop came into.
        for (const FileEntry &folder : *top.children) {
            QVERIFY(folder.isPartial);
            QCOMPARE(folder.size, 0);
        }
        // What needed no walk stands.
        const FileEntry &loose = root.children->at(root.children->at(0).name == "top" ? 1 : 0);
        QVERIFY(!loose.isPartial);
        QCOMPARE(loose.size, DuReference::ownBlocks(tree.path("loose.bin")));
    }

    void stoppedBeforeItStartsGivesAPartialNode()
    {
        FixtureTree tree;
        tree.file("a/data", 5000);
        std::atomic<bool> cancelled{true};
        SizeWalk walk(&cancelled);
        const FileEntry root = FolderTreeScanner(walk).scan(tree.root(), 0, 2);
        QVERIFY(root.isPartial);
        QVERIFY(!root.children);
        QCOMPARE(root.size, 0);
    }

    // A folder past PATH_MAX, holding a folder and a file, is listed and measured wherever the scan meets it, as du
    // measures the same folder at a short path.
    void aFolderPastPathMaxIsListedAndMeasured_data()
    {
        QTest::addColumn<int>(
            "belowLimit"); // levels the limit lies below the deep folder; -1: the folder scanned itself
        QTest::newRow("listed") << 2;
        QTest::newRow("at the depth limit") << 0;
        QTest::newRow("scanned itself") << -1;
    }
    void aFolderPastPathMaxIsListedAndMeasured()
    {
        QFETCH(int, belowLimit);
        FixtureTree tree;
        const QString deep = tree.deepFolder(QStringLiteral("top"), QStringLiteral("twin"));
        QVERIFY(!deep.isEmpty());
        SizeWalk walk;
        const FileEntry root = belowLimit < 0
            ? FolderTreeScanner(walk).scan(deep, 0, 1)
            : FolderTreeScanner(walk).scan(tree.root(), 0, int(deep.mid(tree.root().size()).count(u'/')) + belowLimit);
        const FileEntry *node = findNode(root, deep);
        QVERIFY(node);
        QVERIFY(!node->isUnreadable);
        QVERIFY(!node->isPartial);
        QCOMPARE(DuReference::kibibytes(node->size), DuReference::size(tree.path("twin")));
        QCOMPARE(node->children.has_value(), belowLimit != 0);
        if (node->children)
            QCOMPARE(node->children->size(), 2);
        if (belowLimit >= 0)
            QCOMPARE(DuReference::kibibytes(root.size), DuReference::size(tree.root()));
    }

    // A folder the scan cannot list is said to be unreadable, at a listed level and at the depth limit, never taken for
    // an empty one; the folders around it are measured as ever.
    void aFolderThatCannotBeReadIsSaidSo_data()
    {
        QTest::addColumn<int>("maxDepth");
        QTest::newRow("listed") << 3;
        QTest::newRow("at the depth limit") << 1;
    }
    void aFolderThatCannotBeReadIsSaidSo()
    {
        QFETCH(int, maxDepth);
        FixtureTree tree;
        tree.file("open/data", 5000);
        const QString locked = tree.folder("locked");
        tree.file("locked/inside", 5000);
        QVERIFY(Unprivileged::handOver(FileName::encode(tree.root())));
        QCOMPARE(::chmod(FileName::encode(locked).constData(), 0), 0);
        // The child that drops root's rights starts its own workers.
        JobPools::blocking().waitForDone();
        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            SizeWalk walk(nullptr, 1);
            const FileEntry root = FolderTreeScanner(walk).scan(tree.root(), 0, maxDepth);
            const FileEntry *unreadable = findNode(root, locked);
            const FileEntry *open = findNode(root, tree.path("open"));
            if (!unreadable || !open)
                return "not listed";
            if (!unreadable->isUnreadable || unreadable->children || unreadable->isPartial)
                return "the locked folder is not said to be unreadable";
            if (unreadable->size != DuReference::ownBlocks(locked))
                return "the locked folder does not hold its own blocks";
            if (open->isUnreadable || open->size == 0)
                return "the open folder is not measured";
            return {};
        });
        ::chmod(FileName::encode(locked).constData(), 0755);
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
    }

    void listingEndsWhenAskedToStop()
    {
        FixtureTree tree;
        for (int i = 0; i < 2000; ++i)
            tree.file(QStringLiteral("many/f%1").arg(i));
        int asked = 0;
        const auto stopAfterTen = [&asked] { return ++asked > 10; };
        QVERIFY(!DirectoryReader::read(tree.path("many"), true, stopAfterTen));
        QCOMPARE(asked, 11);
        QCOMPARE(DirectoryReader::read(tree.path("many"), true, [] { return false; })->size(), 2000);
    }

    // A folder with no entries measures 0 wherever the scan meets it; the folders holding it still measure what du
    // gives, and a folder with a file in it what du gives for it.
    void emptyFolderMeasuresZero_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<bool>("empty");
        QTest::newRow("empty, listed") << "Music" << 2 << true;
        QTest::newRow("empty, at the depth limit") << "Media/Music" << 2 << true;
        QTest::newRow("empty, the scanned folder itself") << "" << 0 << true;
        QTest::newRow("with a file, listed") << "Documents" << 2 << false;
        QTest::newRow("with a file, at the depth limit") << "Media/Documents" << 2 << false;
    }
    void emptyFolderMeasuresZero()
    {
        QFETCH(QString, folder);
        QFETCH(int, maxDepth);
        QFETCH(bool, empty);
        FixtureTree tree;
        const QString scanned = empty && folder.isEmpty() ? tree.folder("Music") : tree.root();
        tree.folder("Music");
        tree.folder("Media/Music");
        tree.file("Documents/notes.txt", 5000);
        tree.file("Media/Documents/notes.txt", 5000);
        SizeWalk walk;
        const FileEntry root = FolderTreeScanner(walk).scan(scanned, 0, maxDepth);
        QVERIFY(!root.isPartial);
        const FileEntry *node = &root;
        for (const QString &name : folder.split(u'/', Qt::SkipEmptyParts)) {
            const auto found = std::find_if(node->children->cbegin(), node->children->cend(),
                                            [&name](const FileEntry &each) { return each.name == name; });
            QVERIFY(found != node->children->cend());
            node = &*found;
        }
        if (empty)
            QCOMPARE(node->size, 0);
        else
            QCOMPARE(DuReference::kibibytes(node->size), DuReference::size(node->path));
        if (node != &root) {
            QCOMPARE(DuReference::kibibytes(root.size), DuReference::size(root.path));
            QCOMPARE(
                root.ownSize +
                    [&root] {
                        qint64 sum = 0;
                        for (const FileEntry &child : *root.children)
                            sum += child.size;
                        return sum;
                    }(),
                root.size);
        }
    }

    // A folder met again below itself (a bind mount of a folder on its way down) is left out with all it holds, as
    // `du` leaves it out: at a listed level, at the depth limit and below it, where the walk knows the listed folders
    // above it. The kernel's marks are faked, so no mount is needed.
    void aFolderMetAgainBelowItselfCountsOnce_data()
    {
        QTest::addColumn<QStringList>("files");
        // "name:as[:root]": the folder of that name looks like "top", "outside" (the folder above top) or "elsewhere"
        // (top's inode on another device), and like a mount's root when ":root" follows.
        QTest::addColumn<QStringList>("fakes");
        QTest::addColumn<int>("maxDepth");
        QTest::addColumn<QString>("leftOut"); // what `du` leaves out as a loop; empty: nothing

        const QStringList nearTop{"top/f", "top/a/g", "top/a/sub/inner", "top/a/sub/more/x"};
        const QStringList deeper{"top/f", "top/a/g", "top/a/b/h", "top/a/b/sub/inner"};
        const QStringList above{"top/f", "top/q/other", "top/q/again/inner", "top/q/again/more/x"};
        const QStringList sub{"sub:top:root"};
        QTest::newRow("top mounted on a listed folder") << nearTop << sub << 3 << "top/a/sub";
        QTest::newRow("top mounted on a folder at the depth limit") << nearTop << sub << 2 << "top/a/sub";
        QTest::newRow("top mounted below the depth limit") << deeper << sub << 2 << "top/a/b/sub";
        QTest::newRow("top mounted below the limit of the scanned folder") << deeper << sub << 0 << "top/a/b/sub";
        const QStringList outside{"q:outside:root", "again:top"};
        QTest::newRow("the folder above mounted on a listed folder, top met again in it")
            << above << outside << 3 << "top/q/again";
        QTest::newRow("the folder above mounted at the depth limit, top met again below it")
            << above << outside << 1 << "top/q/again";
        QTest::newRow("the folder above mounted on a listed folder, top met again below the limit")
            << above << outside << 2 << "top/q/again";
        QTest::newRow("top's inode on another device is no loop")
            << above << QStringList{"q:elsewhere:root"} << 2 << QString();
    }
    void aFolderMetAgainBelowItselfCountsOnce()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, fakes);
        QFETCH(int, maxDepth);
        QFETCH(QString, leftOut);
        FixtureTree tree;
        for (const QString &file : files)
            QVERIFY(!tree.file(file, 40000).isEmpty());
        const qint64 expected =
            DuReference::size(tree.path("top")) - (leftOut.isEmpty() ? 0 : DuReference::size(tree.path(leftOut)));
        const FileStatus top = FileStatus::of(tree.path("top"));
        const FileStatus outside = FileStatus::of(tree.root());
        FakeLooks looks;
        for (const QString &fake : fakes) {
            const QStringList parts = fake.split(u':');
            const quint64 device = parts.at(1) == "outside" ? outside.device
                : parts.at(1) == "top"                      ? top.device
                                                            : top.device + 7;
            looks.add(parts.at(0).toUtf8(), device, parts.at(1) == "outside" ? outside.inode : top.inode,
                      parts.size() > 2);
        }
        for (int threads : {1, 4}) {
            SizeWalk walk(nullptr, threads);
            const FileEntry root = FolderTreeScanner(walk).scan(tree.path("top"), 0, maxDepth);
            QCOMPARE(DuReference::kibibytes(root.size), expected);
            if (!leftOut.isEmpty())
                QVERIFY(!findNode(root, tree.path(leftOut)));
        }
    }

    // The same with real bind mounts, each figure against `du -sk`.
    void aBindLoopCountsOnceAsDu_data()
    {
        QTest::addColumn<QString>("mounted"); // the folder mounted, below the fixture's root ("" for the root)
        QTest::addColumn<QString>("onto");
        QTest::addColumn<int>("maxDepth");
        QTest::newRow("top on its own listed subfolder") << "top"
                                                         << "top/a/sub" << 3;
        QTest::newRow("top on its own subfolder at the depth limit") << "top"
                                                                     << "top/a/sub" << 2;
        QTest::newRow("top on its own subfolder below the depth limit") << "top"
                                                                        << "top/a/b/sub" << 2;
        QTest::newRow("the folder above top on a listed folder") << ""
                                                                 << "top/q" << 2;
        QTest::newRow("the folder above top on a folder at the depth limit") << ""
                                                                             << "top/q" << 1;
    }
    void aBindLoopCountsOnceAsDu()
    {
        QFETCH(QString, mounted);
        QFETCH(QString, onto);
        QFETCH(int, maxDepth);
        FixtureTree tree;
        tree.file("top/f", 300000);
        tree.file("top/a/g", 60000);
        tree.file("top/a/b/h", 20000);
        tree.file("beside/data", 50000);
        QVERIFY(!tree.folder(onto).isEmpty());
        const BindMount mount(mounted.isEmpty() ? tree.root() : tree.path(mounted), tree.path(onto));
        if (!mount.isMounted())
            QSKIP(qPrintable(QStringLiteral("cannot bind mount here: ") + mount.error()));
        const qint64 du = DuReference::size(tree.path("top"));
        QVERIFY(du > 0);
        SizeWalk walk(nullptr, 4);
        const FileEntry root = FolderTreeScanner(walk).scan(tree.path("top"), 0, maxDepth);
        QCOMPARE(DuReference::kibibytes(root.size), du);
        // A plain size walk of the same folder agrees.
        QCOMPARE(SizeWalk(nullptr, 4).measure(FileName::encode(tree.path("top"))).kibibyteBytes(), du);
    }

    // Every name of a hard-linked file is noted where it lies, at a listed level and below the depth limit alike, and
    // the inode counts at one of them only.
    void hardLinkedNamesAreNotedWhereTheyLie()
    {
        FixtureTree tree;
        const QString top = tree.file("top.bin", 250000);
        QVERIFY(!tree.hardLink("a/b/c/again", top).isEmpty());
        QVERIFY(!tree.hardLink("a/b/once-more", top).isEmpty());
        const QString inner = tree.file("a/b/c/d/inner", 90000);
        QVERIFY(!tree.hardLink("a/b/c/inner-again", inner).isEmpty());
        SizeWalk walk;
        const FileEntry root = FolderTreeScanner(walk).scan(tree.root(), 0, 2);
        QCOMPARE(DuReference::kibibytes(root.size), DuReference::size(tree.root()));

        QList<LinkedNames> names;
        FileEntryTree::gatherLinked(root, names);
        FileEntryTree::mergeLinked(names);
        QCOMPARE(names.size(), 2);
        for (const LinkedNames &each : std::as_const(names)) {
            QVERIFY(each.counted);
            QCOMPARE(each.names, each.inode == FileStatus::of(top).inode ? 3 : 2);
        }
        // The file on top counted where it was listed; the other inode inside the folder at the limit.
        const FileEntry *listed = findNode(root, top);
        QVERIFY(listed);
        QCOMPARE(listed->linked.size(), 1);
        QVERIFY(listed->linked.first().counted);
        const FileEntry *limit = findNode(root, tree.path("a/b"));
        QVERIFY(limit && !limit->children);
        QCOMPARE(limit->linked.size(), 2);
        for (const LinkedNames &each : limit->linked)
            QCOMPARE(each.counted, each.inode == FileStatus::of(inner).inode);
    }
};

QUILLMERE_TEST(FolderTreeScannerTest)
#include "tst_FolderTreeScanner.moc"
