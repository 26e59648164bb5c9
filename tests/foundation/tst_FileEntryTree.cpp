#include "TestRegistry.h"

#include "foundation/FileEntryTree.h"

#include <QTest>

namespace {

FileEntry folder(const QString &path, qint64 size, std::optional<QList<FileEntry>> children)
{
    return {QUuid::createUuid(), path.section(u'/', -1), path, size, true, std::move(children)};
}

FileEntry file(const QString &path, qint64 size)
{
    return {QUuid::createUuid(), path.section(u'/', -1), path, size, false, std::nullopt};
}

// /r (1000): a (600: x 100, deep (500, not opened)), ab (300), f (100)
FileEntry tree()
{
    const FileEntry a =
        folder("/r/a", 600, QList<FileEntry>{folder("/r/a/deep", 500, std::nullopt), file("/r/a/x", 100)});
    return folder("/r", 1000, QList<FileEntry>{a, folder("/r/ab", 300, QList<FileEntry>{}), file("/r/f", 100)});
}

const FileEntry *find(const FileEntry &node, const QString &path)
{
    if (node.path == path)
        return &node;
    if (node.children) {
        for (const FileEntry &child : *node.children) {
            if (const FileEntry *found = find(child, path))
                return found;
        }
    }
    return nullptr;
}

} // namespace

class FileEntryTreeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void removesTheItemAndShrinksItsFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("callerSize");
        QTest::addColumn<std::optional<qint64>>("removed");
        QTest::addColumn<qint64>("rootAfter");
        QTest::addColumn<qint64>("folderAAfter");

        using Removed = std::optional<qint64>;
        QTest::newRow("a listed file: its own size") << "/r/a/x" << qint64(999) << Removed(100) << qint64(900)
                                                     << qint64(500);
        QTest::newRow("a child of the root") << "/r/ab" << qint64(0) << Removed(300) << qint64(700) << qint64(600);
        QTest::newRow("below a folder never opened: the caller's size")
            << "/r/a/deep/photo" << qint64(200) << Removed(200) << qint64(800) << qint64(400);
        QTest::newRow("never below zero") << "/r/a/deep/huge" << qint64(5000) << Removed(5000) << qint64(0)
                                          << qint64(0);
        QTest::newRow("a listed folder without it: already gone")
            << "/r/ab/gone" << qint64(50) << Removed() << qint64(1000) << qint64(600);
        QTest::newRow("a name that only starts like a folder") << "/r/abc" << qint64(50) << Removed() << qint64(1000)
                                                               << qint64(600);
        QTest::newRow("outside the tree") << "/elsewhere/x" << qint64(50) << Removed() << qint64(1000) << qint64(600);
        QTest::newRow("the root itself") << "/r" << qint64(50) << Removed() << qint64(1000) << qint64(600);
    }

    void removesTheItemAndShrinksItsFolders()
    {
        QFETCH(QString, path);
        QFETCH(qint64, callerSize);
        QFETCH(std::optional<qint64>, removed);
        QFETCH(qint64, rootAfter);
        QFETCH(qint64, folderAAfter);
        FileEntry root = tree();
        QCOMPARE(FileEntryTree::removeItem(root, path, callerSize), removed);
        QCOMPARE(root.size, rootAfter);
        QCOMPARE(find(root, "/r/a")->size, folderAAfter);
        if (removed)
            QVERIFY(!find(root, path));
    }

    // Trashing the last item of a listed folder leaves it measuring 0; the folder above keeps its blocks, as du does.
    void aFolderTheRemovalEmptiesMeasuresNothing()
    {
        FileEntry only = folder("/r/a", 104, QList<FileEntry>{file("/r/a/x", 100)});
        only.itemCount = 1;
        only.ownSize = 4;
        FileEntry root = folder("/r", 204, QList<FileEntry>{only, file("/r/f", 96)});
        root.itemCount = 2;
        root.ownSize = 4;
        QCOMPARE(FileEntryTree::removeItem(root, "/r/a/x", 0), std::optional<qint64>(100));
        QCOMPARE(find(root, "/r/a")->size, 0);
        QCOMPARE(find(root, "/r/a")->ownSize, 0);
        QCOMPARE(root.size, 104);
        QCOMPARE(root.ownSize, 8);
    }

    void aRootWithATrailingSlashHoldsItsChildren()
    {
        FileEntry root = folder("/", 10, QList<FileEntry>{file("/f", 4)});
        QCOMPARE(FileEntryTree::removeItem(root, "/f", 0), std::optional<qint64>(4));
        QCOMPARE(root.size, 6);
        QVERIFY(root.children->isEmpty());
    }
};

QUILLMERE_TEST(FileEntryTreeTest)
#include "tst_FileEntryTree.moc"
