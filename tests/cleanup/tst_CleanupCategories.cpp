/*
 * Exercises the cleanup categories on throwaway folder trees: the default rows built from a
 * fixture home, the empty-folder search, per-folder figures, the file lister and the special scans
 * for old downloads and empty folders. Each test builds its files through FixtureTree or
 * CleanupHome and compares the code's results with reference figures from DuReference or from the
 * external find program. Data-driven tests work in pairs: a _data slot adds named rows, and QFETCH
 * reads them back in the slot of the same name. Tests that need to bind-mount folders or lower the
 * descriptor limit skip themselves when the system refuses.
 */
#include "CleanupHome.h"
#include "DescriptorLimit.h"
#include "DuReference.h"
#include "FakeMountTable.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupCategoryScan.h"
#include "cleanup/CleanupCategoryTable.h"
#include "cleanup/CleanupFileLister.h"
#include "cleanup/EmptyFolderSearch.h"
#include "platform/FileName.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QProcess>
#include <QTest>

namespace {

// Returns a pointer into the caller's list, so it stays valid only while that list lives
// unchanged. It returns the first category whose id matches, or nullptr when none does.
const CleanupCategory *find(const QList<CleanupCategory> &categories, const QString &id)
{
    for (const CleanupCategory &category : categories) {
        if (category.id == id)
            return &category;
    }
    return nullptr;
}

// Keeps the entries in their given order, so tests can check the order in which a listing or scan
// returned them.
QStringList namesOf(const QList<CleanupPreviewEntry> &entries)
{
    QStringList names;
    for (const CleanupPreviewEntry &entry : entries)
        names.append(entry.name);
    return names;
}

} // namespace

// Every private slot is one QTest case. A slot named with _data supplies the rows for the slot of
// the same name without the suffix.
class CleanupCategoriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected order follows size from largest down. The old download's own blocks come from a
    // 700000-byte file, browser-cache is 300 KB plus 100 KB, which is 409600, npm-cache is 50 KB,
    // which is 51200, and empty-folders is 0. Trash is left out because it holds no file.
    void fixtureHomeGivesThePrescribedRows()
    {
        CleanupHome home;
        // Three of these four files lie under browser folders and one under yarn. The counts
        // asserted below, 3 and 1, come from this split.
        home.tree.file(".cache/google-chrome/Default/Cache/a", 10);
        home.tree.file(".cache/google-chrome/Default/Cache/Data/b", 10);
        home.tree.file(".cache/mozilla/firefox/x/cache2/c", 10);
        home.tree.file(".cache/yarn/v6/pkg/index.js", 10);
        // new.zip is recent and old.iso is backdated 40 days, so only old.iso counts toward
        // old-downloads, even though new.zip is larger.
        home.tree.file("Downloads/new.zip", 900000);
        const QString old = home.tree.file("Downloads/old.iso", 700000);
        CleanupHome::setModified(old, QDateTime::currentDateTimeUtc().addDays(-40));
        home.tree.folder("Documents/empty one");
        home.tree.folder("Desktop/empty two");
        // These sizes are what the row figures are compared against: browser-cache equals chrome's
        // 300 KB plus firefox's 100 KB.
        home.sizes.setSize(home.path(".cache/google-chrome"), 300 * 1024);
        home.sizes.setSize(home.path(".cache/mozilla/firefox"), 100 * 1024);
        home.sizes.setSize(home.path(".cache/yarn"), 50 * 1024);
        // The Trash exists but holds nothing: no row.
        home.sizes.setSize(home.trashFiles(), 4096);

        const QList<CleanupCategory> rows =
            CleanupCategory::buildDefaults(home.folders(), home.trashFiles(), QDateTime::currentDateTimeUtc());
        QCOMPARE(CleanupHome::idsOf(rows),
                 QStringList({"old-downloads", "browser-cache", "npm-cache", "empty-folders"}));
        const CleanupCategory *browser = find(rows, "browser-cache");
        QCOMPARE(browser->size, 400 * 1024);
        QCOMPARE(browser->fileCount, 3); // at any depth: Data/b lies four levels below chrome's folder
        QCOMPARE(browser->description, "Chrome, Chromium, Firefox cache files");
        QCOMPARE(browser->paths.size(), 3);
        QVERIFY(browser->safe);
        const CleanupCategory *npm = find(rows, "npm-cache");
        // Only the yarn folder exists among the npm-cache folders here, so it is the only path the
        // row keeps.
        QCOMPARE(npm->paths, QStringList{home.path(".cache/yarn")});
        QCOMPARE(npm->fileCount, 1);
        const CleanupCategory *empty = find(rows, "empty-folders");
        // The paths come back sorted, so Desktop comes before Documents.
        QCOMPARE(empty->paths, QStringList({home.path("Desktop/empty two"), home.path("Documents/empty one")}));
        QCOMPARE(empty->size, 0); // removing them frees nothing
        QCOMPARE(empty->fileCount, 2);
        QVERIFY(!empty->safe);
        const CleanupCategory *downloads = find(rows, "old-downloads");
        QVERIFY(!downloads->safe);
        QCOMPARE(downloads->size, DuReference::ownBlocks(old)); // the old file only, not the whole folder
        QCOMPARE(downloads->fileCount, 1);
        QVERIFY(!home.sizes.probedPaths().contains(home.path(".cache/chromium"))); // missing: not probed
        // A freshly built row starts unchecked.
        for (const CleanupCategory &row : rows)
            QVERIFY(!row.checked);
    }

    // All three folders are given 8192 bytes. With equal sizes the rows must stay in table order:
    // browser, npm, trash. Unlike the first test, Trash appears here because it holds a file.
    void equalSizesKeepTableOrder()
    {
        CleanupHome home;
        home.tree.file(".cache/chromium/a", 1);
        home.tree.file(".npm/_cacache/b", 1);
        home.tree.file(".local/share/Trash/files/c", 1);
        for (const QString &path : {home.path(".cache/chromium"), home.path(".npm/_cacache"), home.trashFiles()})
            home.sizes.setSize(path, 8192);
        const QList<CleanupCategory> rows =
            CleanupCategory::buildDefaults(home.folders(), home.trashFiles(), QDateTime::currentDateTimeUtc());
        QCOMPARE(CleanupHome::idsOf(rows), QStringList({"browser-cache", "npm-cache", "trash"}));
    }

    // Each row names folders and files relative to Documents, and the empty folders expected to be
    // found. A folder holding only ignored names counts as empty, but any other hidden file makes
    // it non-empty. A folder holding only an empty subfolder is not itself reported. Folders named
    // node_modules, and folders whose names start with a dot, are not searched.
    void emptyFolderSearch_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("ignored names only")
            << QStringList{"a"} << QStringList{"a/.DS_Store", "a/Icon\r"} << QStringList{"a"};
        QTest::newRow("one other hidden file") << QStringList{} << QStringList{"a/.hidden"} << QStringList{};
        QTest::newRow("only an empty subfolder") << QStringList{"a/b"} << QStringList{} << QStringList{"a/b"};
        QTest::newRow("node_modules never searched")
            << QStringList{"a/node_modules/x"} << QStringList{} << QStringList{};
        QTest::newRow("dot folder never searched") << QStringList{"a/.cache/x"} << QStringList{} << QStringList{};
        QTest::newRow("depth seven found")
            << QStringList{"1/2/3/4/5/6/7"} << QStringList{} << QStringList{"1/2/3/4/5/6/7"};
        // Builds d0/d1/.../d69, a chain seventy levels deep.
        QString deep;
        for (int level = 0; level < 70; ++level)
            deep += QStringLiteral("d%1/").arg(level);
        // Drops the trailing slash left by the last iteration.
        deep.chop(1);
        QTest::newRow("depth seventy found") << QStringList{deep} << QStringList{} << QStringList{deep};
    }

    void emptyFolderSearch()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        // Documents is always created, so every row has a root. The missing root passed alongside
        // it checks that a folder that does not exist adds nothing and does not fail the search.
        FixtureTree tree;
        tree.folder("Documents");
        for (const QString &folder : folders)
            tree.folder("Documents/" + folder);
        for (const QString &file : files)
            tree.file("Documents/" + file, 1);
        // Turns the expected relative paths into absolute ones, the form findEmptyFolders returns.
        QStringList wanted;
        for (const QString &path : expected)
            wanted.append(tree.path("Documents/" + path));
        QCOMPARE(EmptyFolderSearch::findEmptyFolders({tree.path("Documents"), tree.path("missing")}), wanted);
    }

    // Empty folders past PATH_MAX are found as `find -empty` finds them, whether the search holds the folders above
    // them open or opens them by their paths (below the depth it holds), and the re-check before a move agrees.
    void emptyFoldersPastPathMaxAreFound_data()
    {
        QTest::addColumn<int>("nameBytes");
        QTest::newRow("few levels of long names") << 200;
        QTest::newRow("more levels than are held open") << 80;
    }
    // With -mindepth 1, find leaves out Documents itself. The three empty folders it should find
    // are near, inner and other/deeper. The chain's bottom folder holds data, so it is not empty.
    void emptyFoldersPastPathMaxAreFound()
    {
        QFETCH(int, nameBytes);
        FixtureTree tree;
        // The test cannot run unless longChain built a chain, so an empty result fails it here.
        const QString chain = tree.longChain(QStringLiteral("Documents/deep"), 5000, nameBytes);
        QVERIFY(!chain.isEmpty());
        tree.folder("Documents/near");
        tree.file(chain + QStringLiteral("/data"), 200 * 1024);
        tree.folder(chain + QStringLiteral("/inner"));
        tree.folder(chain + QStringLiteral("/other/deeper"));

        QProcess find;
        find.start(QStringLiteral("find"),
                   {tree.path("Documents"), QStringLiteral("-mindepth"), QStringLiteral("1"), QStringLiteral("-type"),
                    QStringLiteral("d"), QStringLiteral("-empty")});
        // find gets at most 30 seconds. Its output is one path per line, which FileName::decode
        // turns back into QString.
        QVERIFY(find.waitForFinished(30000));
        QStringList found;
        for (const QByteArray &line : find.readAllStandardOutput().split('\n')) {
            if (!line.isEmpty())
                found.append(FileName::decode(line));
        }
        QCOMPARE(found.size(), 3);

        // Both lists are sorted before comparing, because find and the search need not report in
        // the same order.
        QStringList searched = EmptyFolderSearch::findEmptyFolders({tree.path("Documents")});
        searched.sort();
        found.sort();
        QCOMPARE(searched, found);
        // Each folder found must also pass the single-folder check, and the chain's bottom folder,
        // which holds the data file, must fail it.
        for (const QString &folder : std::as_const(found))
            QVERIFY(EmptyFolderSearch::isEmptyFolder(folder));
        QVERIFY(!EmptyFolderSearch::isEmptyFolder(tree.path(chain)));
    }

    void onlyARegularFileWithAnIgnoredNameIsNothing_data()
    {
        // Only a regular file whose name is on the ignored list leaves its folder empty. A folder,
        // a link, a dangling link or a FIFO with the same name is content.
        QTest::addColumn<QString>("kind"); // what carries the name inside the folder
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("empty");
        QTest::newRow("file .DS_Store") << "file"
                                        << ".DS_Store" << true;
        QTest::newRow("file Icon CR CR") << "file"
                                         << "Icon\r\r" << true;
        QTest::newRow("folder .DS_Store holding a thesis") << "folder with a file"
                                                           << ".DS_Store" << false;
        QTest::newRow("folder Icon CR holding a scan") << "folder with a file"
                                                       << "Icon\r" << false;
        QTest::newRow("empty folder .localized") << "folder"
                                                 << ".localized" << false;
        QTest::newRow("link .DS_Store") << "link"
                                        << ".DS_Store" << false;
        QTest::newRow("dangling link Icon CR") << "dangling link"
                                               << "Icon\r" << false;
        QTest::newRow("FIFO .DS_Store") << "fifo"
                                        << ".DS_Store" << false;
    }

    // Any kind not matched by the earlier branches creates a FIFO.
    void onlyARegularFileWithAnIgnoredNameIsNothing()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(bool, empty);
        FixtureTree tree;
        const QString holder = tree.folder("Documents/Thesis");
        const QString item = "Documents/Thesis/" + name;
        if (kind == "file")
            tree.file(item, 10);
        else if (kind == "folder with a file")
            tree.file(item + "/chapter1.tex", 10);
        else if (kind == "folder")
            tree.folder(item);
        else if (kind == "link")
            tree.link(item, tree.file("Documents/elsewhere.txt", 10));
        else if (kind == "dangling link")
            tree.link(item, tree.path("nothing"));
        else
            tree.fifo(item);
        // The search and the re-check right before a move agree.
        QCOMPARE(EmptyFolderSearch::findEmptyFolders({tree.path("Documents")}),
                 empty ? QStringList{holder} : QStringList());
        // isEmptyFolder must give the same answer for the holder as the full search.
        QCOMPARE(EmptyFolderSearch::isEmptyFolder(holder), empty);
    }

    // holder holds a link back to home, and Documents holds a dangling link. Both links count as
    // content, so the search finds nothing. elsewhere/empty is reachable only through the link, so
    // it is never reported, yet checked directly it is empty. Checked through the link path, the
    // answer is false.
    void emptyFolderSearchNeverFollowsLinks()
    {
        FixtureTree tree;
        tree.folder("home/Documents/holder");
        tree.folder("home/elsewhere/empty");
        tree.link("home/Documents/holder/to-home", tree.path("home"));
        tree.link("home/Documents/dangling", tree.path("nothing"));
        // The link is content: its folder is not empty, and nothing behind it is searched.
        QCOMPARE(EmptyFolderSearch::findEmptyFolders({tree.path("home/Documents")}), QStringList());
        QVERIFY(!EmptyFolderSearch::isEmptyFolder(tree.path("home/Documents/holder/to-home")));
        QVERIFY(EmptyFolderSearch::isEmptyFolder(tree.path("home/elsewhere/empty")));
    }

    // Documents/disk and Documents/holder/disk are listed as mounts, so neither is searched.
    // holder still holds its disk folder, so it is not empty either, and only plain remains.
    void emptyFolderSearchStopsWhereAnotherDiskIsMounted()
    {
        FixtureTree tree;
        tree.folder("Documents/disk");
        tree.folder("Documents/holder/disk");
        tree.folder("Documents/plain");
        // The root itself may be a mount (Documents kept on its own disk): it is searched all the same.
        QByteArrayList mounts;
        // Mount points are given as canonical byte paths, the form FakeMountTable is built from
        // here.
        for (const char *folder : {"Documents", "Documents/disk", "Documents/holder/disk"})
            mounts.append(LocalFiles::canonicalPath(FileName::encode(tree.path(folder))));
        const FakeMountTable table(mounts);
        const EmptyFolderSearch::Found found = EmptyFolderSearch::search({tree.path("Documents")});
        QCOMPARE(found.paths, QStringList{tree.path("Documents/plain")});
        // Found also keeps an identity for each path, and it must match the folder as it is on
        // disk right after the search.
        QVERIFY(
            found.identities.value(tree.path("Documents/plain")).matches(FileStatus::of(tree.path("Documents/plain"))));
    }

    // Rows cover a quote, a newline with a leading dash, a name that is not valid UTF-8, and more
    // than ten thousand files in one folder.
    void folderFiguresAreExactAtAnyDepth_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("files");
        QTest::newRow("quote in the path") << "it's here" << 3;
        QTest::newRow("line break and leading dash") << "-x\nline" << 2;
        QTest::newRow("not UTF-8") << FixtureTree::rawName("caf\xe9") << 1;
        QTest::newRow("more than ten thousand") << "many" << 10005;
    }
    // The first ten files hold 5000 bytes each and the rest are empty. A 20000-byte file sits five
    // levels down, and a link points at f0. The file count is files + 1, the f-files plus the deep
    // one; the link is not counted.
    void folderFiguresAreExactAtAnyDepth()
    {
        QFETCH(QString, folder);
        QFETCH(int, files);
        FixtureTree tree;
        for (int i = 0; i < files; ++i)
            tree.file(folder + QStringLiteral("/f%1").arg(i), i < 10 ? 5000 : 0);
        tree.file(folder + "/1/2/3/4/5/deep", 20000);
        tree.link(folder + "/link", tree.path(folder + "/f0"));
        const CleanupCategoryScan::Figures figures = CleanupCategoryScan::folderFigures(tree.path(folder), 0);
        QCOMPARE(figures.files, qint64(files + 1)); // regular files; the link counts in the size, which a clean takes
        // What a clean takes: its entries, not the folder itself.
        QStringList entries{tree.path(folder + "/1"), tree.path(folder + "/link")};
        for (int i = 0; i < files; ++i)
            entries.append(tree.path(folder + QStringLiteral("/f%1").arg(i)));
        QCOMPARE(figures.size, DuReference::total(entries));

        tree.folder("empty");
        // An empty folder measures 0, because a clean removes its entries and not the folder.
        QCOMPARE(CleanupCategoryScan::folderFigures(tree.path("empty"), 0).size, 0); // not du's 4 KB
    }

    // A category's folder that is another of its folders (a link to it, a bind mount of it or of a folder inside it)
    // adds nothing: its figures and its preview take those files once; a folder of its own still counts.
    void aFolderReachedTwiceCountsOnce_data()
    {
        QTest::addColumn<QString>("second"); // how the category's second folder reaches the first's files
        QTest::newRow("a link to the first") << "link";
        QTest::newRow("a bind mount of the first") << "bind";
        QTest::newRow("a bind mount of a folder inside the first") << "bind inside";
        QTest::newRow("a folder of its own") << "own";
    }
    // Chrome holds 40000 bytes under Default and 8000 in top, so two items. In the link and bind
    // cases the chromium folder adds no items, and the expected count stays 2. In the own case
    // chromium gets its own 12000-byte file, making three items.
    void aFolderReachedTwiceCountsOnce()
    {
        QFETCH(QString, second);
        FixtureTree tree;
        tree.file("cache/chrome/Default/data", 40'000);
        tree.file("cache/chrome/top", 8'000);
        QStringList items{tree.path("cache/chrome/Default"), tree.path("cache/chrome/top")};
        // Bind mounts are made only in the two bind cases. TestMounts is rooted at the tree, and a
        // failed bind skips the test, reporting the error text.
        std::optional<TestMounts> mounts;
        if (second == u"link") {
            tree.link("cache/chromium", tree.path("cache/chrome"));
        } else if (second == u"own") {
            items.append(tree.file("cache/chromium/own", 12'000));
        } else {
            mounts.emplace(FileName::encode(tree.root()));
            const QString from = tree.path(second == u"bind" ? "cache/chrome" : "cache/chrome/Default");
            if (const int error = mounts->bind(FileName::encode(from), FileName::encode(tree.folder("cache/chromium"))))
                QSKIP(qPrintable(QStringLiteral("cannot mount here: %1").arg(qt_error_string(error))));
        }
        CleanupCategory category;
        category.id = QStringLiteral("browser-cache");
        category.paths = {tree.path("cache/chrome"), tree.path("cache/chromium")};
        QList<CleanupCategory> rows{category};
        // recordFolders takes the list by non-const reference and runs before figures and the
        // lister read the row.
        CleanupCategoryScan::recordFolders(rows);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const CleanupCategoryScan::Figures figures = CleanupCategoryScan::figures(rows.constFirst(), now, 0, {});
        QCOMPARE(figures.size, DuReference::total(items));
        QCOMPARE(figures.files, items.size());
        // The lister must return the same files the figures counted, with none repeated.
        QCOMPARE(CleanupFileLister::list(rows.constFirst(), now).size(), items.size());
    }

    void rowsAreWholeWithFewDescriptors_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::newRow("two chains of 64 levels in each folder") << "chains";
        QTest::newRow("a wide level 48 deep in each folder") << "wide";
    }

    // Every category folder is walked side by side, with far fewer descriptors than the walks would keep open each on
    // its own: every row still gives `du -sk` of its folders and counts every file, and the empty-folder search that
    // runs beside them finds the empty folder at the bottom of each chain.
    void rowsAreWholeWithFewDescriptors()
    {
        // HOME and the XDG folders point into the tree, so KnownFolders::fromEnvironment resolves
        // every category folder there.
        QFETCH(QString, shape);
        FixtureTree tree;
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(tree.root()));
        environment.set("XDG_CACHE_HOME", FileName::encode(tree.path(".cache")));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(".config")));
        environment.set("XDG_DATA_HOME", FileName::encode(tree.path(".local/share")));
        // Six folders feed three rows: the first three go to browser-cache, the next two to
        // npm-cache and the last to trash, as rowFolders maps them below.
        const QStringList folders{".cache/google-chrome", ".cache/chromium", ".cache/mozilla/firefox",
                                  ".npm/_cacache",        ".cache/yarn",     ".local/share/Trash/files"};
        qint64 filesEach = 0;
        for (const QString &folder : folders) {
            // Each chain is 64 levels deep, with a file at levels 16, 32, 48 and 64, sized 3000
            // times the level. That gives four files per chain and eight per folder.
            if (shape == "chains") {
                for (int chainAt = 0; chainAt < 2; ++chainAt) {
                    QString relative = folder + QStringLiteral("/c%1").arg(chainAt);
                    for (int level = 1; level <= 64; ++level) {
                        relative += QStringLiteral("/d");
                        if (level % 16 == 0)
                            QVERIFY(!tree.file(relative + "/f", 3000 * level).isEmpty());
                    }
                }
                filesEach = 2 * 4;
            } else {
                // The wide shape puts 60 subfolders, each holding x/f, at 48 levels deep, so 60
                // files per folder.
                const QString level = folder + QStringLiteral("/d").repeated(48);
                for (int i = 0; i < 60; ++i)
                    QVERIFY(!tree.file(level + QStringLiteral("/s%1/x/f").arg(i), 2000 + i).isEmpty());
                filesEach = 60;
            }
        }
        QStringList empty;
        // Two 64-level chains under Documents end in the only empty folders. tree.folder returns
        // the absolute path, and e0 before e1 keeps the list sorted.
        for (int chainAt = 0; chainAt < 2; ++chainAt) {
            const QString deepest = QStringLiteral("Documents/e%1").arg(chainAt) + QStringLiteral("/d").repeated(64);
            empty.append(tree.folder(deepest));
        }
        // What a clean takes: each folder's entries, not the folder itself.
        QHash<QString, qint64> du;
        // The reference size for each folder is the du total of its top-level entries, hidden ones
        // included.
        for (const QString &folder : folders) {
            QStringList entries;
            for (const QString &name :
                 QDir(tree.path(folder))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
                entries.append(tree.path(folder + '/' + name));
            du.insert(folder, DuReference::total(entries));
        }
        const KnownFolders known = KnownFolders::fromEnvironment();
        const QString trashFiles = tree.path(".local/share/Trash/files");

        QList<CleanupCategory> rows;
        {
            // The limit of 64 descriptors holds only inside this block, around buildDefaults. If
            // it cannot be set, the test is skipped.
            const DescriptorLimit limit(64);
            if (!limit.isSet())
                QSKIP("cannot lower the descriptor limit here");
            rows = CleanupCategory::buildDefaults(known, trashFiles, QDateTime::currentDateTimeUtc());
        }
        const QHash<QString, QStringList> rowFolders{
            {"browser-cache", folders.mid(0, 3)}, {"npm-cache", folders.mid(3, 2)}, {"trash", folders.mid(5, 1)}};
        // Each row's size is the sum of its folders' reference totals, and its file count is
        // filesEach times its folder count. With chains, browser-cache expects 8 times 3, which is
        // 24.
        for (auto row = rowFolders.cbegin(); row != rowFolders.cend(); ++row) {
            const CleanupCategory *category = find(rows, row.key());
            QVERIFY2(category, qPrintable(row.key()));
            qint64 expected = 0;
            for (const QString &folder : row.value())
                expected += du.value(folder);
            QCOMPARE(category->size, expected);
            QCOMPARE(category->fileCount, filesEach * row.value().size());
        }
        const CleanupCategory *emptyFolders = find(rows, "empty-folders");
        QVERIFY(emptyFolders);
        QStringList found = emptyFolders->paths;
        found.sort();
        QCOMPARE(found, empty);
    }

    // Folders alone, however deep, measure 0. A link and a FIFO, or one regular file, give a size
    // greater than zero.
    void aFolderHoldingOnlyReadableFoldersMeasuresNothing_data()
    {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("linkAndFifo");
        QTest::addColumn<bool>("measured");
        QTest::newRow("no entries") << QStringList{} << QStringList{} << false << false;
        QTest::newRow("the folders a clean of its files left")
            << QStringList{"Default/Cache/Data", "Default/Code Cache/js", "Profile 1/Cache"} << QStringList{} << false
            << false;
        QTest::newRow("a link and a FIFO, no file") << QStringList{"Default"} << QStringList{} << true << true;
        QTest::newRow("one file deep down")
            << QStringList{"Default/Cache/Data"} << QStringList{"Default/Cache/Data/x"} << true << true;
    }

    void aFolderHoldingOnlyReadableFoldersMeasuresNothing()
    {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(bool, linkAndFifo);
        QFETCH(bool, measured);
        CleanupHome home;
        // The fake sizes for this home are taken from DuReference::size of each path.
        home.sizes.setHandler([](const QString &path) { return DuReference::size(path); });
        const QString chrome = home.tree.folder(".cache/google-chrome");
        for (const QString &folder : folders)
            home.tree.folder(".cache/google-chrome/" + folder);
        for (const QString &file : files)
            home.tree.file(".cache/google-chrome/" + file, 5000);
        if (linkAndFifo) {
            // The link's target does not exist. Only the link and the pipe are added, never a
            // regular file.
            home.tree.link(".cache/google-chrome/Default/SingletonLock", "host-1234");
            home.tree.fifo(".cache/google-chrome/Default/pipe");
        }
        const CleanupCategoryScan::Figures figures = CleanupCategoryScan::folderFigures(chrome, 0);
        QCOMPARE(figures.size, measured ? DuReference::size(chrome) : 0);
        // Only regular files are counted, so the link and FIFO add to the size but not to the
        // count.
        QCOMPARE(figures.files, files.size()); // regular files alone
        // Measuring 0, the category drops out of the list.
        const QList<CleanupCategory> rows =
            CleanupCategory::buildDefaults(home.folders(), home.trashFiles(), QDateTime::currentDateTimeUtc());
        // A browser folder that measures 0 produces no row at all.
        QCOMPARE(find(rows, "browser-cache") != nullptr, measured);
    }

    void oldDownloadsListsAndMeasuresOnlyFilesOlderThanThirtyDays()
    {
        CleanupHome home;
        // now is cut to whole seconds, so the cutoff compares exactly to the second.
        const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
        const QDateTime cutoff = now.addSecs(-CleanupFileLister::OldAgeSeconds);
        // A file modified exactly at the cutoff is not old: only files strictly older are listed,
        // which is why exactly.bin is absent below.
        CleanupHome::setModified(home.tree.file("Downloads/exactly.bin", 5), cutoff);
        CleanupHome::setModified(home.tree.file("Downloads/older.bin", 70000), cutoff.addSecs(-1));
        CleanupHome::setModified(home.tree.file("Downloads/deep/er/still/old.iso", 90000), cutoff.addSecs(-3600));
        // A stalled download: 20 MB long, holding a single block.
        CleanupHome::setModified(home.tree.sparseFile("Downloads/stalled.part", 20 << 20), cutoff.addSecs(-60));
        home.tree.file("Downloads/new.bin", 900000);
        const QList<CleanupCategory> rows = CleanupCategory::buildDefaults(home.folders(), home.trashFiles(), now);
        const CleanupCategory downloads = *find(rows, "old-downloads");
        const QList<CleanupPreviewEntry> entries = CleanupCategory::scanSpecial(downloads, now);
        // Largest by what each holds on disk.
        QCOMPARE(namesOf(entries), QStringList({"old.iso", "older.bin", "stalled.part"}));
        QCOMPARE(entries.first().apparentSize, 90000);
        QCOMPARE(entries.first().path, home.path("Downloads/deep/er/still/old.iso"));
        // The row counts and measures exactly what its preview lists, not the whole folder, and each listed file
        // carries the blocks it holds, as the row counts them.
        QCOMPARE(downloads.fileCount, entries.size());
        qint64 listed = 0;
        for (const CleanupPreviewEntry &entry : entries) {
            QCOMPARE(entry.bytes, DuReference::ownBlocks(entry.path));
            listed += entry.bytes;
        }
        QCOMPARE(downloads.size, listed);
        QVERIFY(entries.last().bytes < 1 << 20);

        // Only recent downloads: nothing a clean would remove, so no row.
        CleanupHome::setModified(home.path("Downloads/older.bin"), now);
        CleanupHome::setModified(home.path("Downloads/deep/er/still/old.iso"), now);
        CleanupHome::setModified(home.path("Downloads/stalled.part"), now);
        QVERIFY(!find(CleanupCategory::buildDefaults(home.folders(), home.trashFiles(), now), "old-downloads"));
    }

    // Only regular files under yarn are listed, largest first: 50, 20, 1. The FIFO and both links
    // are skipped, and the link into Documents does not pull in not-listed. A missing path in the
    // row adds nothing. The limit argument of 2 caps the result at two entries.
    void listingTakesRegularFilesOnlyAndCutsBeforeSorting()
    {
        CleanupHome home;
        home.tree.file(".cache/yarn/small", 1);
        home.tree.file(".cache/yarn/large", 50);
        home.tree.file(".cache/yarn/sub/middle", 20);
        home.tree.fifo(".cache/yarn/pipe");
        home.tree.link(".cache/yarn/dangling", home.path("nothing"));
        home.tree.link(".cache/yarn/outside", home.path("Documents"));
        home.tree.file("Documents/not-listed", 1000);
        CleanupCategory yarn;
        yarn.id = "npm-cache";
        yarn.paths = {home.path(".cache/yarn"), home.path("missing")};
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QCOMPARE(namesOf(CleanupFileLister::list(yarn, now)), QStringList({"large", "middle", "small"}));
        QCOMPARE(CleanupFileLister::list(yarn, now, 2).size(), 2);
    }

    void emptyFoldersListAsTheyAre()
    {
        // The paths are given out of order on purpose. scanSpecial must keep that order, name each
        // entry by its last path part, and report 0 bytes.
        const CleanupCategory row = CleanupCategoryTable::emptyFoldersRow({"/x/b", "/x/a"});
        const QList<CleanupPreviewEntry> entries = CleanupCategory::scanSpecial(row, QDateTime::currentDateTimeUtc());
        QCOMPARE(namesOf(entries), QStringList({"b", "a"}));
        QCOMPARE(entries.at(1).bytes, 0);
    }

    // scannedFolders maps each measured folder to an identity. For yarn, it must be a directory
    // whose device and inode match a fresh status of that folder.
    void scanRecordsEachFolderItMeasures()
    {
        CleanupHome home;
        home.tree.file(".cache/yarn/x", 10);
        home.sizes.setSize(home.path(".cache/yarn"), 4096);
        const QList<CleanupCategory> rows =
            CleanupCategory::buildDefaults(home.folders(), home.trashFiles(), QDateTime::currentDateTimeUtc());
        const CleanupCategory *npm = find(rows, "npm-cache");
        QVERIFY(npm);
        const FileStatus now = FileStatus::of(home.path(".cache/yarn"));
        const ItemIdentity scanned = npm->scannedFolders.value(home.path(".cache/yarn"));
        QVERIFY(scanned.isDirectory);
        QCOMPARE(scanned.device, now.device);
        QCOMPARE(scanned.inode, now.inode);
    }
};

QUILLMERE_TEST(CleanupCategoriesTest)
#include "tst_CleanupCategories.moc"
