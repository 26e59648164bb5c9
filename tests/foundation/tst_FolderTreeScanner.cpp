#include "DuReference.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "foundation/FolderTreeScanner.h"
#include "platform/DirectoryReader.h"

#include <QTest>
#include <QThread>

#include <algorithm>
#include <atomic>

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
            QCOMPARE(root.ownSize + [&root] {
                qint64 sum = 0;
                for (const FileEntry &child : *root.children)
                    sum += child.size;
                return sum;
            }(),
                     root.size);
        }
    }
};

QUILLMERE_TEST(FolderTreeScannerTest)
#include "tst_FolderTreeScanner.moc"
