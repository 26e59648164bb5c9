/*
 * Checks FileEntryTree::removeItem, which takes an item out of a scanned FileEntry tree and lowers
 * the size of each folder above it, giving back the bytes taken, or nothing when the path isn't in
 * the tree. The first tests use hand-built trees with set sizes. The later ones scan real fixture
 * files with FolderTreeScanner, move an item out by rename, and require the tree to measure as `du
 * -sk` still does, hard links included. There removalOf captures the item from the scan before the
 * move, and the same Removal is applied to the main tree and, below the depth limit, to a deeper
 * one-level scan.
 */
#include "DuReference.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "foundation/FileEntryTree.h"
#include "foundation/FolderTreeScanner.h"
#include "platform/FileName.h"

#include <QTest>

#include <cstdio>

namespace {

// A folder entry with a fresh id and its last path section as name; children set to nullopt stands
// for a folder never opened, and an empty list for one that was opened and found empty.
FileEntry folder(const QString &path, qint64 size, std::optional<QList<FileEntry>> children)
{
    return {QUuid::createUuid(), path.section(u'/', -1), path, size, true, std::move(children)};
}

// A file entry: never a folder, never with children.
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

// Depth-first search for an exact path; folders never opened have no children to search, so items
// below them are never found.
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

// Each "path" a file of 40,000 bytes (90,000 when its name starts with "m"), "path=target" another name of the file
// at target.
bool makeFiles(FixtureTree &tree, const QStringList &files)
{
    for (const QString &file : files) {
        const QString name = file.section(u'=', 0, 0);
        const QString target = file.section(u'=', 1);
        const qint64 size = name.section(u'/', -1).startsWith(u'm') ? 90000 : 40000;
        // A hard link needs its target made by an earlier entry of the list; the first failed make
        // stops the loop with false.
        const QString made = target.isEmpty() ? tree.file(name, size) : tree.hardLink(name, tree.path(target));
        if (made.isEmpty())
            return false;
    }
    return true;
}

// The Trash's move, by rename into a folder beside the scanned one.
bool moveAway(FixtureTree &tree, const QString &relative)
{
    tree.folder("trash");
    const QString to = tree.path("trash/" + relative.section(u'/', -1));
    // The trash folder lies inside the same fixture tree but outside "r", so the rename takes only
    // this name out of the scanned folder and leaves the file and its other names intact; a failed
    // rename gives false.
    return std::rename(FileName::encode(tree.path(relative)).constData(), FileName::encode(to).constData()) == 0;
}

FileEntry scanned(const QString &path, int maxDepth, const FolderTreeScanner::Within &within = {})
{
    SizeWalk walk(nullptr, 4);
    // Scans from depth 0 down to maxDepth, and folders at maxDepth stay unopened: with 2, r/a/l is
    // listed without children. within passes what a deeper scan must know of the tree above it.
    return FolderTreeScanner(walk).scan(path, 0, maxDepth, within);
}

} // namespace

class FileEntryTreeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // callerSize counts only for an item below a folder never opened, where the tree has no entry
    // to measure; a listed item is taken at its own size.
    void removesTheItemAndShrinksItsFolders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("callerSize");
        QTest::addColumn<std::optional<qint64>>("removed");
        QTest::addColumn<qint64>("rootAfter");
        QTest::addColumn<qint64>("folderAAfter");

        using Removed = std::optional<qint64>;
        // x is listed at 100, so the 999 given is ignored: root falls from 1000 to 900, and a
        // falls from 600 to 500.
        QTest::newRow("a listed file: its own size") << "/r/a/x" << qint64(999) << Removed(100) << qint64(900)
                                                     << qint64(500);
        QTest::newRow("a child of the root") << "/r/ab" << qint64(0) << Removed(300) << qint64(700) << qint64(600);
        // deep was never opened, so the 200 given is used: deep, a and root each lose 200, giving
        // root 800 and a 400.
        QTest::newRow("below a folder never opened: the caller's size")
            << "/r/a/deep/photo" << qint64(200) << Removed(200) << qint64(800) << qint64(400);
        // 5000 exceeds every size on the way, and each size is held at 0 instead of going
        // negative.
        QTest::newRow("never below zero") << "/r/a/deep/huge" << qint64(5000) << Removed(5000) << qint64(0)
                                          << qint64(0);
        // ab is opened and empty, so an item missing from it is taken as already gone and nothing
        // changes.
        QTest::newRow("a listed folder without it: already gone")
            << "/r/ab/gone" << qint64(50) << Removed() << qint64(1000) << qint64(600);
        // /r/abc is not below /r/ab: paths are matched by whole sections, not as text prefixes.
        QTest::newRow("a name that only starts like a folder") << "/r/abc" << qint64(50) << Removed() << qint64(1000)
                                                               << qint64(600);
        QTest::newRow("outside the tree") << "/elsewhere/x" << qint64(50) << Removed() << qint64(1000) << qint64(600);
        // The root cannot remove itself.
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
        // After a removal the path must be gone; below a folder never opened, find could not see
        // it anyway.
        if (removed)
            QVERIFY(!find(root, path));
    }

    // Trashing the last item of a listed folder leaves it measuring 0; the folder above keeps its blocks, as du does.
    void aFolderTheRemovalEmptiesMeasuresNothing()
    {
        // a measures 104: x's 100 and its own 4 bytes.
        FileEntry only = folder("/r/a", 104, QList<FileEntry>{file("/r/a/x", 100)});
        only.itemCount = 1;
        only.ownSize = 4;
        FileEntry root = folder("/r", 204, QList<FileEntry>{only, file("/r/f", 96)});
        root.itemCount = 2;
        root.ownSize = 4;
        // Only x's 100 is reported as taken.
        QCOMPARE(FileEntryTree::removeItem(root, "/r/a/x", 0), std::optional<qint64>(100));
        QCOMPARE(find(root, "/r/a")->size, 0);
        QCOMPARE(find(root, "/r/a")->ownSize, 0);
        // Root's 204 falls only by that 100, to 104: a now measures 0, and its own 4 bytes join
        // root's own size, 4 + 4 = 8.
        QCOMPARE(root.size, 104);
        QCOMPARE(root.ownSize, 8);
    }

    void aRootWithATrailingSlashHoldsItsChildren()
    {
        // With root "/", a child's path is "/f", not "//f", and removal must still find it below
        // the root.
        FileEntry root = folder("/", 10, QList<FileEntry>{file("/f", 4)});
        QCOMPARE(FileEntryTree::removeItem(root, "/f", 0), std::optional<qint64>(4));
        // 10 - 4 = 6, and the emptied list stays an empty list, not nullopt.
        QCOMPARE(root.size, 6);
        QVERIFY(root.children->isEmpty());
    }

    // After a Trash move the tree still measures as `du -sk` does: a hard-linked file whose other name stays in a
    // folder frees nothing there, and counts on at that name; a folder frees what only it held.
    void aMoveTakesWhatDuNoLongerCounts_data()
    {
        QTest::addColumn<QStringList>("files"); // below the scanned folder "r", whose depth limit is 2
        QTest::addColumn<QString>("moved");
        QTest::addColumn<QStringList>("alike"); // folders that measure as `du -sk` of them after the move

        QTest::newRow("a file whose other name lies beside it")
            << QStringList{"r/a/f", "r/a/g=r/a/f", "r/a/pad"} << "r/a/f" << QStringList{"r", "r/a"};
        QTest::newRow("a file whose other name lies in another listed folder")
            << QStringList{"r/a/f", "r/b/g=r/a/f"} << "r/a/f" << QStringList{"r", "r/a", "r/b"};
        QTest::newRow("the other name of such a file")
            << QStringList{"r/a/f", "r/b/g=r/a/f"} << "r/b/g" << QStringList{"r", "r/a", "r/b"};
        QTest::newRow("a file whose other name lies below the depth limit")
            << QStringList{"r/a/f", "r/b/c/d/g=r/a/f"} << "r/a/f" << QStringList{"r", "r/a", "r/b", "r/b/c"};
        QTest::newRow("a file whose other name lies outside the scanned folder")
            << QStringList{"r/a/f", "elsewhere/g=r/a/f"} << "r/a/f" << QStringList{"r", "r/a"};
        QTest::newRow("a file of three names, two of them staying")
            << QStringList{"r/a/f", "r/b/g=r/a/f", "r/c/h=r/a/f"} << "r/a/f" << QStringList{"r", "r/a"};
        // The 34 m-files, 90,000 bytes each against g's 40,000, make r/many the long folder that
        // leaves g out of its listed items.
        QTest::newRow("a file whose other name is among the items a long folder leaves out")
            << (QStringList{"r/big", "r/many/g=r/big"} << [] {
                   QStringList many;
                   for (int i = 0; i < 34; ++i)
                       many.append(QStringLiteral("r/many/m%1").arg(i));
                   return many;
               }())
            << "r/big" << QStringList{"r", "r/many"};
        QTest::newRow("a folder at the depth limit holding one of two names")
            << QStringList{"r/a/x/f", "r/b/g=r/a/x/f"} << "r/a/x" << QStringList{"r", "r/a", "r/b"};
        QTest::newRow("a listed folder holding one name, the other below the depth limit")
            << QStringList{"r/a/f", "r/a/pad", "r/b/c/g=r/a/f"} << "r/a" << QStringList{"r", "r/b", "r/b/c"};
        QTest::newRow("a folder holding every name")
            << QStringList{"r/a/f", "r/a/x/g=r/a/f", "r/b/h"} << "r/a" << QStringList{"r", "r/b"};
    }
    void aMoveTakesWhatDuNoLongerCounts()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, moved);
        QFETCH(QStringList, alike);
        FixtureTree tree;
        QVERIFY(makeFiles(tree, files));
        FileEntry root = scanned(tree.path("r"), 2);
        // Before any move the scan must already agree with du for r; otherwise a later mismatch
        // would say nothing about the removal.
        QCOMPARE(DuReference::kibibytes(root.size), DuReference::size(tree.path("r")));
        const FileEntry *item = find(root, tree.path(moved));
        QVERIFY(item);
        // removalOf reads the scanned entry while the item still lies at its path; the removal is
        // applied only after the move.
        const FileEntryTree::Removal removal = FileEntryTree::removalOf(*item);
        const qint64 before = root.size;

        QVERIFY(moveAway(tree, moved));
        const std::optional<qint64> taken = FileEntryTree::removeItem(root, removal);
        QCOMPARE(taken, std::optional<qint64>(before - root.size));
        QVERIFY(!find(root, tree.path(moved)));
        // Every listed folder named in the row is compared, not only the root, since a name that
        // stays counts the file on in its own folder.
        for (const QString &folder : alike) {
            const FileEntry *node = find(root, tree.path(folder));
            QVERIFY2(node, qPrintable(folder));
            QCOMPARE(DuReference::kibibytes(node->size), DuReference::shownSize(tree.path(folder)));
        }
    }

    // An item inside a folder the tree did not open goes from a one-level scan of that folder, which measures it as
    // the tree did: both trees lose the item alike, and the tree still measures as `du -sk`.
    void aMoveBelowTheDepthLimitKeepsBothTreesAlike_data()
    {
        QTest::addColumn<QStringList>("files"); // the folder at the depth limit is r/a/l
        QTest::addColumn<QString>("moved");
        QTest::addColumn<bool>("folderAsDu"); // r/a/l itself measures as `du -sk` (no name of it counted elsewhere)

        QTest::newRow("a file whose other name lies beside it")
            << QStringList{"r/a/l/f", "r/a/l/g=r/a/l/f", "r/a/l/pad"} << "r/a/l/f" << true;
        QTest::newRow("a file whose other name lies elsewhere in the tree")
            << QStringList{"r/a/l/f", "r/b/g=r/a/l/f"} << "r/a/l/f" << false;
        QTest::newRow("a folder holding one of two names")
            << QStringList{"r/a/l/x/f", "r/a/l/pad", "r/b/g=r/a/l/x/f"} << "r/a/l/x" << false;
        QTest::newRow("a folder holding both names")
            << QStringList{"r/a/l/x/f", "r/a/l/x/y/g=r/a/l/x/f", "r/a/l/pad"} << "r/a/l/x" << true;
        QTest::newRow("a name the tree counted above the folder")
            << QStringList{"r/a/f", "r/a/l/g=r/a/f", "r/a/l/pad"} << "r/a/l/g" << false;
    }
    void aMoveBelowTheDepthLimitKeepsBothTreesAlike()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, moved);
        QFETCH(bool, folderAsDu);
        FixtureTree tree;
        QVERIFY(makeFiles(tree, files));
        FileEntry root = scanned(tree.path("r"), 2);
        const FileEntry *a = find(root, tree.path("r/a"));
        const FileEntry *folder = find(root, tree.path("r/a/l"));
        // r/a/l sits at depth 2 and has no children: the tree never opened it.
        QVERIFY(a && folder && !folder->children);
        // within hands the deeper scan the ancestors root and a and the folder itself, so that it
        // measures the folder as the tree did: its total must equal the tree's size for r/a/l.
        FileEntry deeper = scanned(folder->path, 1, FolderTreeScanner::within({root, *a}, *folder));
        QCOMPARE(deeper.size, folder->size);
        const FileEntry *item = find(deeper, tree.path(moved));
        const FileEntry *holder = find(deeper, tree.path(moved.section(u'/', 0, -2)));
        QVERIFY(item && holder);
        // holder is the item's folder in the deeper tree, where the item is listed; the main tree
        // does not list it.
        const FileEntryTree::Removal removal = FileEntryTree::removalOf(*item, holder);

        QVERIFY(moveAway(tree, moved));
        // One Removal serves both trees, and each must report a removal, the main tree through its
        // unopened r/a/l.
        QVERIFY(FileEntryTree::removeItem(root, removal));
        QVERIFY(FileEntryTree::removeItem(deeper, removal));
        QCOMPARE(DuReference::kibibytes(root.size), DuReference::size(tree.path("r")));
        // Both trees lose the same bytes at r/a/l.
        QCOMPARE(find(root, tree.path("r/a/l"))->size, deeper.size);
        if (folderAsDu)
            QCOMPARE(DuReference::kibibytes(deeper.size), DuReference::shownSize(tree.path("r/a/l")));
    }
};

QUILLMERE_TEST(FileEntryTreeTest)
#include "tst_FileEntryTree.moc"
