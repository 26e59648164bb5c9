/*
 * Tests the shared file-system service's two read paths, checking results against `du`-style sizes
 * from DuReference. listDirectory turns one folder into FileItem records with name, path, size,
 * lower-cased extension, folder, link and hidden flags, and dates. scanTree builds a FileEntry
 * tree down to a depth limit and measures whatever sits at that limit whole. Each test builds a
 * FixtureTree on disk, calls the shared service and compares the results. The scan-cancelled flag
 * lives on the shared service, so cleanup clears it after every test. Links, byte names that are
 * not valid text, an unreadable folder, a procfs file and a Trash under a temporary home cover the
 * edge cases.
 */
#include "DuReference.h"
#include "FixtureTree.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "foundation/DiskService.h"
#include "foundation/DistantPast.h"
#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"
#include "platform/ProcessRegistry.h"

#include <QSet>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

class FileSystemServiceTest : public QObject
{
    Q_OBJECT

private:
    // Sorted so a comparison does not depend on the order the folder was read in.
    static QStringList names(const QList<FileItem> &items)
    {
        QStringList result;
        for (const FileItem &item : items)
            result.append(item.name);
        result.sort();
        return result;
    }

    // Returns a pointer into items, valid only while that list lives; null when no item has the
    // name, and the first match when several do.
    static const FileItem *find(const QList<FileItem> &items, const QString &name)
    {
        for (const FileItem &item : items) {
            if (item.name == name)
                return &item;
        }
        return nullptr;
    }

    // A node without children, whether it sits at the depth limit or its folder could not be read,
    // yields null rather than failing.
    static const FileEntry *findChild(const FileEntry &node, const QString &name)
    {
        if (!node.children)
            return nullptr;
        for (const FileEntry &child : *node.children) {
            if (child.name == name)
                return &child;
        }
        return nullptr;
    }

private Q_SLOTS:
    // The "stop flag set" row sets this flag on the shared service, and without the reset every
    // later scan would come back empty and partial.
    void cleanup() { FileSystemService::shared().setScanCancelled(false); }

    void listingSkipsHiddenNamesUnlessAsked_data()
    {
        QTest::addColumn<bool>("showHidden");
        QTest::addColumn<QStringList>("expected");
        // Listing is one level deep: "sub" appears but not "sub/inner". Names with a leading dot
        // count as hidden, and ".cache" shows that this holds for folders too.
        QTest::newRow("hidden left out") << false << QStringList{"Folder.app", "notes.TXT", "sub"};
        QTest::newRow("hidden shown") << true
                                      << QStringList{".cache", ".profile", "Folder.app", "notes.TXT", "sub"};
    }
    void listingSkipsHiddenNamesUnlessAsked()
    {
        QFETCH(bool, showHidden);
        QFETCH(QStringList, expected);
        FixtureTree tree;
        tree.file("notes.TXT", 3);
        tree.file(".profile", 1);
        tree.folder(".cache");
        tree.folder("Folder.app");
        tree.file("sub/inner", 1);
        const QList<FileItem> items = FileSystemService::shared().listDirectory(tree.root(), showHidden);
        QCOMPARE(names(items), expected);
    }

    void listingDescribesEachItem()
    {
        FixtureTree tree;
        const QString file = tree.file("notes.TXT", 3);
        tree.file(".profile", 1);
        tree.folder("Folder.app");
        tree.file("big/data", 100000);
        tree.link("link", tree.path("big"));
        const QList<FileItem> items = FileSystemService::shared().listDirectory(tree.root(), true);

        const FileItem *notes = find(items, "notes.TXT");
        QVERIFY(notes);
        QCOMPARE(notes->path, file);
        QCOMPARE(notes->size, 3);
        // The extension is lower-cased from "TXT" and taken from the name alone.
        QCOMPARE(notes->ext, "txt");
        QVERIFY(!notes->isDirectory);
        QVERIFY(!notes->isHidden);
        QVERIFY(notes->modified > distantPast());
        QVERIFY(notes->created.isValid());

        const FileItem *bundle = find(items, "Folder.app");
        QVERIFY(bundle);
        QVERIFY(bundle->isDirectory);
        // A folder reports size 0 here even though it has an extension from its name.
        QCOMPARE(bundle->size, 0);
        QCOMPARE(bundle->ext, "app");

        const FileItem *profile = find(items, ".profile");
        QVERIFY(profile);
        QVERIFY(profile->isHidden);
        QCOMPARE(profile->ext, QStringLiteral("profile"));

        // A link to a folder lists as a folder, marked as a link.
        const FileItem *link = find(items, "link");
        QVERIFY(link);
        QVERIFY(link->isDirectory);
        QVERIFY(link->isSymlink);
        QCOMPARE(link->size, 0);
    }

    void listingKeepsUndecodableNames()
    {
        FixtureTree tree;
        // The name holds bytes that are not valid UTF-8; the checks below require the exact bytes
        // back through FileName::encode.
        const QString name = FixtureTree::rawName("caf\xe9 \xff.txt");
        tree.file(name, 5);
        const QList<FileItem> items = FileSystemService::shared().listDirectory(tree.root(), false);
        QCOMPARE(items.size(), 1);
        QCOMPARE(FileName::encode(items.first().name), QByteArray("caf\xe9 \xff.txt"));
        QCOMPARE(items.first().size, 5);
        QCOMPARE(items.first().ext, "txt");
        // The listed path must lead back to the same file on disk, so the name survives the round
        // trip to a file record.
        QVERIFY(FileSystemService::shared().makeFileItem(items.first().path));
    }

    void listingOfNoFolderIsEmpty_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a file") << "file";
        // A link to a file is not followed as a folder, so it lists nothing, like a missing path
        // or a plain file.
        QTest::newRow("a link to a file") << "link";
    }
    void listingOfNoFolderIsEmpty()
    {
        QFETCH(QString, relative);
        FixtureTree tree;
        tree.file("file", 4);
        tree.link("link", tree.path("file"));
        QVERIFY(FileSystemService::shared().listDirectory(tree.path(relative), true).isEmpty());
    }

    void listingOfUnreadableFolderIsEmpty()
    {
        // Permission bits do not stop root from reading, so the empty listing below could not be
        // shown.
        if (::geteuid() == 0)
            QSKIP("root reads every folder");
        FixtureTree tree;
        const QString locked = tree.folder("locked");
        tree.file("locked/inside", 1);
        // Mode 0 removes every permission bit, so the folder cannot be opened or searched.
        QVERIFY(::chmod(FileName::encode(locked).constData(), 0) == 0);
        QVERIFY(FileSystemService::shared().listDirectory(locked, true).isEmpty());
        const FileEntry node = FileSystemService::shared().scanTree(locked, 0, 2);
        // The scan still reports the folder's own blocks instead of failing, and it leaves
        // children null because nothing inside could be read.
        QCOMPARE(node.size, DuReference::ownBlocks(locked)); // as `du` counts a folder it cannot read
        QVERIFY(!node.children);
    }

    void recordsAreEqualByPathOnly()
    {
        FixtureTree tree;
        tree.file("a", 1);
        tree.file("b", 2);
        const QList<FileItem> first = FileSystemService::shared().listDirectory(tree.root(), false);
        const QList<FileItem> second = FileSystemService::shared().listDirectory(tree.root(), false);
        QCOMPARE(first.size(), 2);
        QCOMPARE(first, second);
        // Each listing gives its records fresh ids, yet they still compare equal, and the set
        // below keeps 2 of 4 because equality and hashing go by path.
        QVERIFY(first.first().id != second.first().id);
        const QSet<FileItem> set{first.at(0), first.at(1), second.at(0), second.at(1)};
        QCOMPARE(set.size(), 2);
    }

    void missingCreationDateIsTheDistantPast()
    {
        // procfs keeps no birth time.
        const std::optional<FileItem> item = FileSystemService::shared().makeFileItem("/proc/self/status");
        QVERIFY(item);
        // A missing creation date falls back to the same distantPast() value used elsewhere, not
        // an invalid date; a missing path gives no record at all.
        QCOMPARE(item->created, distantPast());
        QVERIFY(!FileSystemService::shared().makeFileItem("/nonexistent/item"));
    }

    // A link to a folder lists and opens as a folder; `du` measures the link itself and the Trash moves
    // the link, never what it leads to.
    void linksListByWhatTheyLeadToAndMoveAsLinks()
    {
        FixtureTree tree;
        tree.file("real/inner.bin", 300'000);
        tree.link("folderlink", tree.path("real"));
        tree.link("filelink", tree.path("real/inner.bin"));
        tree.link("dangling", tree.path("gone"));
        const QList<FileItem> items = FileSystemService::shared().listDirectory(tree.root(), false);
        struct Expected {
            const char *name;
            bool isDirectory;
            bool isSymlink;
        };
        for (const Expected &expected : {Expected{"real", true, false}, Expected{"folderlink", true, true},
                                         Expected{"filelink", false, true}, Expected{"dangling", false, true}}) {
            const FileItem *item = find(items, QString::fromLatin1(expected.name));
            QVERIFY2(item, expected.name);
            QCOMPARE(item->isDirectory, expected.isDirectory);
            QCOMPARE(item->isSymlink, expected.isSymlink);
        }
        // Like a real folder, a folder link lists with size 0.
        QCOMPARE(find(items, "folderlink")->size, 0);

        QVERIFY(DiskService::shared().duSize(tree.path("real"), DiskService::ProbeContext::Generic) >= 300'000);
        // The link measures well under the 300,000 bytes behind it, so du counted the link's own
        // blocks and did not follow it.
        QVERIFY(DiskService::shared().duSize(tree.path("folderlink"), DiskService::ProbeContext::Generic) < 16'384);

        TempFolder home;
        FreedesktopTrash trash(home.path());
        Trash::setInstance(&trash);
        const std::optional<FileError> failure = FileSystemService::shared().moveToTrash(tree.path("folderlink"));
        // The instance is reset before any check, so a failing check cannot leave the Trash
        // pointing at a local that is about to be destroyed.
        Trash::setInstance(nullptr);
        QVERIFY(!failure);
        QVERIFY(!FixtureTree::exists(tree.path("folderlink")));
        QCOMPARE(FixtureTree::contents(tree.path("real/inner.bin")).size(), 300'000);
        struct stat status {};
        // lstat, not stat, so the check looks at the trashed entry itself and proves it is still a
        // link.
        QCOMPARE(::lstat(FileName::encode(trash.homeTrashFilesPath() + "/folderlink").constData(), &status), 0);
        QVERIFY(S_ISLNK(status.st_mode));
    }

    void pathNames_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ext");
        // The extension is the text after the last dot, lower-cased: ".env.Local" gives "local",
        // and ".gitignore", having no other dot, gives "gitignore". A trailing dot gives an empty
        // extension, and a trailing slash is dropped before the name is taken.
        QTest::newRow("plain") << "/a/Photo.JPG" << "Photo.JPG" << "jpg";
        QTest::newRow("two dots") << "/a/archive.tar.gz" << "archive.tar.gz" << "gz";
        QTest::newRow("dot name") << "/a/.gitignore" << ".gitignore" << "gitignore";
        QTest::newRow("dot name with two dots") << "/a/.env.Local" << ".env.Local" << "local";
        QTest::newRow("dot alone") << "/a/." << "." << "";
        QTest::newRow("trailing dot") << "/a/name." << "name." << "";
        QTest::newRow("trailing slash") << "/a/Folder.app/" << "Folder.app" << "app";
        QTest::newRow("root") << "/" << "/" << "";
    }
    void pathNames()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QFETCH(QString, ext);
        QCOMPARE(FileSystemService::lastPathComponent(path), name);
        QCOMPARE(FileSystemService::pathExtension(FileSystemService::lastPathComponent(path)), ext);
    }

    void scanKeepsThirtyLargestAndCountsAll()
    {
        FixtureTree tree;
        // The root's own blocks start the sum because the node's size includes the folder itself
        // as well as its files.
        qint64 sum = DuReference::ownBlocks(tree.root());
        qint64 largest = 0;
        // Listing order differs from size order, so the sort is what puts the largest first.
        for (int i = 1; i <= 45; ++i) {
            // Because 17 and 45 share no factor, i from 1 to 45 hits each remainder 0–44 once, so
            // sizes run from 5,000 to 225,000 with no two alike. For example, i=1 gives 18×5000 =
            // 90,000, i=2 gives 175,000 and i=3 gives 35,000.
            const qint64 size
                = DuReference::ownBlocks(tree.file(QStringLiteral("f%1").arg(i), ((i * 17) % 45 + 1) * 5000));
            sum += size;
            largest = std::max(largest, size);
        }
        const FileEntry node = FileSystemService::shared().scanTree(tree.root(), 0, 2);
        QVERIFY(node.isDirectory);
        QCOMPARE(node.size, sum);
        QVERIFY(node.children);
        // Only the 30 largest of the 45 files are kept as children, but node.size above already
        // counted all 45.
        QCOMPARE(node.children->size(), 30);
        QCOMPARE(node.children->first().size, largest);
        for (qsizetype i = 1; i < node.children->size(); ++i)
            QVERIFY(node.children->at(i - 1).size > node.children->at(i).size);
        for (const FileEntry &child : *node.children) {
            QVERIFY(!child.isDirectory);
            QVERIFY(!child.children);
        }
    }

    void scanMeasuresFoldersAtTheDepthLimit()
    {
        FixtureTree tree;
        tree.file("top.bin", 100);
        tree.file("sub/deep/file", 99999);
        tree.file(".hidden/file", 99999);
        tree.file("big/data", 100000);
        const QString link = tree.link("link", tree.path("big"));

        // A token of its own: one another test cancelled would stop this scan at once.
        const FileEntry node = FileSystemService::shared().scanTree(tree.root(), 0, 1, ProcessRegistry::newJobToken());
        // Each child folder is measured whole; files and the link count their own blocks.
        const FileEntry *sub = findChild(node, "sub");
        QVERIFY(sub);
        QVERIFY(sub->isDirectory);
        // At depth limit 1, "sub" is measured whole in one measurement and gets no children, even
        // though "sub/deep/file" lies below it.
        QCOMPARE(sub->size, DuReference::size(tree.path("sub")));
        QVERIFY(!sub->children);
        QCOMPARE(node.size, DuReference::size(tree.root()));
        const FileEntry *linkNode = findChild(node, "link");
        QVERIFY(linkNode);
        QVERIFY(!linkNode->isDirectory);
        QCOMPARE(linkNode->path, link);
        // The link is a leaf, not a folder, and it counts only its own small size, not the 100,000
        // bytes in "big".
        QVERIFY(linkNode->size < 16384);
        // Hidden items are part of the disk: listed and counted like any other.
        const FileEntry *hidden = findChild(node, ".hidden");
        QVERIFY(hidden);
        QCOMPARE(hidden->size, DuReference::size(tree.path(".hidden")));
    }

    void scanOfAStoppedJobMeasuresNothingAtTheLimit()
    {
        FixtureTree tree;
        tree.file("sub/deep/file", 99999);
        const quint64 job = ProcessRegistry::newJobToken();
        // The probes for this token are cancelled before the scan starts, so every measurement at
        // the limit is refused.
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic, job);
        const FileEntry node = FileSystemService::shared().scanTree(tree.root(), 0, 1, job);
        // The result is a zero size with no children, and isPartial (below) tells this apart from
        // a folder that really is empty.
        QCOMPARE(node.size, 0);
        QVERIFY(!node.children);
        QVERIFY(node.isPartial); // no measurement, and marked as none
    }

    void scanAtDepthLimitZeroIsOneMeasurement()
    {
        FixtureTree tree;
        tree.file("a/b", 10);
        // Depth 0 means the root itself is the limit: one measurement of the whole tree and no
        // children.
        const FileEntry node = FileSystemService::shared().scanTree(tree.root(), 0, 0);
        QVERIFY(node.isDirectory);
        QCOMPARE(node.size, DuReference::size(tree.root()));
        QVERIFY(!node.children);
    }

    void scanOfNoFolderIsAnEmptyNode_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("a file") << "file" << false;
        QTest::newRow("missing") << "missing" << false;
        // An empty relative path scans the tree's own folder; with the stop flag set even that
        // real folder comes back as an empty node.
        QTest::newRow("stop flag set") << "" << true;
    }
    void scanOfNoFolderIsAnEmptyNode()
    {
        QFETCH(QString, relative);
        QFETCH(bool, cancelled);
        FixtureTree tree;
        tree.file("file", 500);
        tree.file("sub/file", 500);
        FileSystemService::shared().setScanCancelled(cancelled);
        const FileEntry node = FileSystemService::shared().scanTree(tree.path(relative), 0, 2);
        QVERIFY(node.isDirectory);
        QCOMPARE(node.size, 0);
        QVERIFY(!node.children);
        // Only the cancelled case is marked partial; a file or a missing path is simply empty.
        QCOMPARE(node.isPartial, cancelled);
    }

    void scanKeepsUndecodableNames()
    {
        FixtureTree tree;
        const QString name = FixtureTree::rawName("\xe9t\xe9");
        tree.file(name + "/inner", 300);
        const FileEntry node = FileSystemService::shared().scanTree(tree.root(), 0, 2);
        QCOMPARE(node.size, DuReference::size(tree.root()));
        QVERIFY(node.children);
        QCOMPARE(node.children->size(), 1);
        // The child folder keeps its exact raw bytes, and its size, below, comes from the
        // undecodable path.
        QCOMPARE(FileName::encode(node.children->first().name), QByteArray("\xe9t\xe9"));
        QCOMPARE(node.children->first().size, DuReference::size(tree.path(name)));
    }
};

QUILLMERE_TEST(FileSystemServiceTest)
#include "tst_FileSystemService.moc"
