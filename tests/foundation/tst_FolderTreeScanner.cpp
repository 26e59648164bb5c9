#include "FixtureTree.h"
#include "TestRegistry.h"

#include "foundation/DiskService.h"
#include "foundation/FolderTreeScanner.h"
#include "platform/FileName.h"

#include <QMutex>
#include <QTest>
#include <QThread>

#include <unistd.h>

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

// Sizes by a hash of the path, with many ties; each probe takes a moment so several overlap.
qint64 hashedSize(const QString &path)
{
    QThread::usleep(200 + qHash(path) % 800);
    return qint64(qHash(path) % 5) * 4096;
}

bool hardLink(const QString &from, const QString &to)
{
    return ::link(FileName::encode(from).constData(), FileName::encode(to).constData()) == 0;
}

} // namespace

class FolderTreeScannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void probesAtOnceGiveTheSameTree()
    {
        FixtureTree tree;
        for (int top = 0; top < 3; ++top) {
            for (int sub = 0; sub < 35; ++sub)
                tree.folder(QStringLiteral("t%1/s%2").arg(top).arg(sub));
            tree.file(QStringLiteral("t%1/loose").arg(top), 4096);
        }
        for (int i = 0; i < 40; ++i)
            tree.file(QStringLiteral("f%1").arg(i), (i % 4) * 4096); // ties with the probed folders
        const std::atomic<bool> stop{false};

        FolderTreeScanner oneByOne(stop, hashedSize, {}, 1);
        FolderTreeScanner several(stop, hashedSize, {}, 6);
        const FileEntry expected = oneByOne.scan(tree.root(), 0, 2);
        compareTrees(several.scan(tree.root(), 0, 2), expected);
        QCOMPARE(expected.children->size(), 30);
        for (qsizetype i = 1; i < expected.children->size(); ++i)
            QVERIFY(expected.children->at(i - 1).size >= expected.children->at(i).size);
    }

    void batchMeasuresExactlyAsOneDuPerFolder()
    {
        FixtureTree tree;
        const QString shared = tree.file("a/linked-out/data", 300000);
        tree.folder("a/linked-in");
        QVERIFY(hardLink(shared, tree.path("a/linked-in/data")));
        const QString twice = tree.file("a/linked-within/one", 200000);
        QVERIFY(hardLink(twice, tree.path("a/linked-within/two")));
        tree.file("a/plain/data", 100000);
        tree.file("b/plain/data", 50000);
        QVERIFY(hardLink(shared, tree.path("b/plain/also-linked"))); // in another parent
        tree.folder("b/empty");
        tree.file(FixtureTree::rawName("b/caf\xe9/data"), 70000);

        DiskService &disk = DiskService::shared();
        const QHash<QString, qint64> batch =
            disk.duSubfolderSizes({tree.path("a"), tree.path("b")}, DiskService::ProbeContext::Generic);
        // A link counted in another folder leaves that folder to a probe of its own.
        QVERIFY(!batch.contains(tree.path("a/linked-in")) || !batch.contains(tree.path("a/linked-out")));
        QVERIFY(batch.contains(tree.path("a/plain")));
        QVERIFY(!batch.contains(tree.path("a/linked-within"))); // -l counts both links, du -sk one
        QVERIFY(batch.contains(tree.path(FixtureTree::rawName("b/caf\xe9"))));
        for (auto it = batch.cbegin(); it != batch.cend(); ++it)
            QCOMPARE(it.value(), disk.duSize(it.key(), DiskService::ProbeContext::Generic));

        const std::atomic<bool> stop{false};
        auto probe = [&disk](const QString &path) { return disk.duSize(path, DiskService::ProbeContext::Generic); };
        auto batchProbe = [&disk](const QStringList &parents) {
            return disk.duSubfolderSizes(parents, DiskService::ProbeContext::Generic);
        };
        const FileEntry oneByOne = FolderTreeScanner(stop, probe, {}, 1).scan(tree.root(), 0, 2);
        compareTrees(FolderTreeScanner(stop, probe, batchProbe, 1).scan(tree.root(), 0, 2), oneByOne);
    }

    void itemBatchMeasuresExactlyAsOneDuPerItem()
    {
        FixtureTree tree;
        const QString first = tree.file("x/first/data", 300000);
        tree.folder("x/second");
        QVERIFY(hardLink(first, tree.path("x/second/data")));
        const QString file = tree.file("y/-file 'q'", 9000);
        tree.file("y/plain/data", 40000);
        tree.folder("y/empty");
        const QStringList items{tree.path("x/first"), tree.path("x/second"), file, tree.path("y/plain"),
                                tree.path("y/empty"), tree.path("y/missing")};
        DiskService &disk = DiskService::shared();
        const QHash<QString, qint64> batch = disk.duItemSizes(items, DiskService::ProbeContext::Generic);
        QVERIFY(batch.contains(file));
        QVERIFY(batch.contains(tree.path("y/plain")));
        QVERIFY(!batch.contains(tree.path("y/missing")));
        // Of two items sharing a link, at most the one measured first is vouched for.
        QVERIFY(!batch.contains(tree.path("x/first")) || !batch.contains(tree.path("x/second")));
        for (auto it = batch.cbegin(); it != batch.cend(); ++it)
            QCOMPARE(it.value(), disk.duSize(it.key(), DiskService::ProbeContext::Generic));
    }

    void foldersTheBatchLeavesOutAreProbed()
    {
        FixtureTree tree;
        for (const char *folder : {"p/one", "p/two", "p/three", "q/four"})
            tree.folder(QString::fromLatin1(folder));
        QMutex mutex;
        QStringList probed;
        QList<QStringList> batches;
        const std::atomic<bool> stop{false};
        FolderTreeScanner scanner(
            stop,
            [&](const QString &path) {
                QMutexLocker locker(&mutex);
                probed.append(path);
                return qint64(1000);
            },
            [&](const QStringList &parents) {
                batches.append(parents);
                return QHash<QString, qint64>{{tree.path("p/one"), 5000}, {tree.path("q/four"), 7000}};
            },
            2);
        const FileEntry root = scanner.scan(tree.root(), 0, 2);
        QCOMPARE(batches.size(), 1);
        QCOMPARE(QSet<QString>(batches.first().cbegin(), batches.first().cend()),
                 QSet<QString>({tree.path("p"), tree.path("q")}));
        probed.sort();
        QCOMPARE(probed, QStringList({tree.path("p/three"), tree.path("p/two")}));
        QCOMPARE(root.size, 5000 + 1000 + 1000 + 7000);
    }

    void stopDuringProbesCountsTheRestAsZero()
    {
        FixtureTree tree;
        for (int i = 0; i < 6; ++i)
            tree.folder(QStringLiteral("top/s%1").arg(i));
        std::atomic<bool> stop{false};
        int calls = 0;
        FolderTreeScanner scanner(
            stop,
            [&](const QString &) {
                ++calls;
                stop = true;
                return qint64(4096);
            },
            {}, 1);
        const FileEntry root = scanner.scan(tree.root(), 0, 2);
        QCOMPARE(calls, 1);
        QCOMPARE(root.size, 4096);
        QCOMPARE(root.children->first().children->size(), 6);
    }
};

QUILLMERE_TEST(FolderTreeScannerTest)
#include "tst_FolderTreeScanner.moc"
