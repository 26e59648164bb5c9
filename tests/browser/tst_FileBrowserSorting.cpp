/*
 * Checks how FileBrowserModel orders, filters and totals its items. Items are either built by hand
 * with the local helpers or listed from a FixtureTree folder through navigate, after which the
 * test waits for PageListing::settled. A test sets the order with setSortBy and setSortAscending.
 * It then reads the result through sortedItems on an explicit list, or through filteredItems,
 * itemAt and rowOfPath on the model's own rows. Folder sizes come from a FakeSizeProbe whose
 * answers answerSizes fixes by folder name. The suite pins the default locale to US English, so
 * grouping and collation match the expected texts.
 */
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "foundation/DistantPast.h"
#include "platform/FileName.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

using SortKey = FileBrowserModel::SortKey;

namespace {

// Builds a listing entry with a fresh UUID and a path under /fixture. A folder's size is forced to
// 0 whatever is passed. Every item gets the same default modified time and distantPast as its
// created time, so only the fields a row sets can separate two items.
FileItem item(const QString &name, qint64 size = 0, bool folder = false,
              const QDateTime &modified = QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC))
{
    FileItem made;
    made.id = QUuid::createUuid();
    made.name = name;
    made.path = "/fixture/" + name;
    made.size = folder ? 0 : size;
    made.isDirectory = folder;
    made.modified = modified;
    made.created = distantPast();
    return made;
}

// Reduces items to their names, so an order can be compared as a plain string list.
QStringList names(const QList<FileItem> &items)
{
    QStringList result;
    for (const FileItem &each : items)
        result.append(each.name);
    return result;
}

// Noon UTC on day n of January 2024; for example, day(9) sorts after day(2).
QDateTime day(int n)
{
    return QDateTime(QDate(2024, 1, n), QTime(12, 0), Qt::UTC);
}

// Measures fixture folders by their names.
void answerSizes(FakeSizeProbe &probe, const QHash<QString, int> &kilobytesByName)
{
    // The handler keeps only the last path component, so "/any/where/music" looks up "music". A
    // name that is not in the table measures 0. For example, {"music", 2} answers 2 * 1024 = 2048
    // bytes.
    probe.setHandler([kilobytesByName](const QString &path) {
        return qint64(kilobytesByName.value(path.section(u'/', -1), 0)) * 1024;
    });
}

} // namespace

class FileBrowserSortingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Grouping separators and name collation in the expectations below assume this locale. Tests
    // that switch locales set it back to this same value.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    void sortKeysAndTheirTexts()
    {
        // Fixes both the set of keys and their order; displayOrderMatchesTheSortedListing_data
        // builds one row per key from this list.
        QCOMPARE(FileBrowserModel::sortKeys(), QList<SortKey>({SortKey::Name, SortKey::Size, SortKey::Modified}));
        QCOMPARE(FileBrowserModel::sortKeyName(SortKey::Modified), "Modified");
        QCOMPARE(ListingOrder::sortKeyFromName("Size"), SortKey::Size);
        // Parsing a key name is case-sensitive, and an unknown or empty name yields an empty
        // result instead of a default key.
        QVERIFY(!ListingOrder::sortKeyFromName("size"));
        QVERIFY(!ListingOrder::sortKeyFromName(""));
    }

    void sortsFoldersFirstWithExactTies_data()
    {
        QTest::addColumn<QList<FileItem>>("listing");
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");

        // b.txt and B.txt tie, so ascending keeps their listing order. Descending reverses the
        // whole result, ties included, which is why B.txt then comes before b.txt.
        QTest::newRow("names differing in case are equal keys")
            << QList<FileItem>{item("b.txt"), item("B.txt"), item("a.txt")} << int(SortKey::Name)
            << QStringList{"a.txt", "b.txt", "B.txt"} << QStringList{"B.txt", "b.txt", "a.txt"};
        QTest::newRow("a folder before a file in both directions")
            << QList<FileItem>{item("alpha"), item("zeta", 0, true)} << int(SortKey::Name)
            << QStringList{"zeta", "alpha"} << QStringList{"zeta", "alpha"};
        // There is no numeric comparison, so "file10" precedes "file2" because the character '1'
        // is below '2'.
        QTest::newRow("digits compare as characters")
            << QList<FileItem>{item("file2"), item("file10")} << int(SortKey::Name) << QStringList{"file10", "file2"}
            << QStringList{"file2", "file10"};
        // ete and Ete tie and keep their listing order, while the accented name sorts after both
        // of them.
        QTest::newRow("accents count") << QList<FileItem>{item("\u00e9t\u00e9"), item("ete"), item("Ete")}
                                       << int(SortKey::Name) << QStringList{"ete", "Ete", "\u00e9t\u00e9"}
                                       << QStringList{"\u00e9t\u00e9", "Ete", "ete"};
        QTest::newRow("sizes, equal sizes keep and then reverse listing order")
            << QList<FileItem>{item("big", 300), item("first", 100), item("second", 100), item("empty", 0)}
            << int(SortKey::Size) << QStringList{"empty", "first", "second", "big"}
            << QStringList{"big", "second", "first", "empty"};
        // distantPast is older than any real date, so an unknown date sorts first going up and
        // last going down.
        QTest::newRow("dates, unknown date first")
            << QList<FileItem>{item("new", 0, false, day(9)), item("old", 0, false, day(2)),
                               item("unknown", 0, false, distantPast())}
            << int(SortKey::Modified) << QStringList{"unknown", "old", "new"} << QStringList{"new", "old", "unknown"};
    }
    void sortsFoldersFirstWithExactTies()
    {
        QFETCH(QList<FileItem>, listing);
        QFETCH(int, key);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        // Kept alive for the whole test, so the model does not read or write the user's real
        // settings.
        TestSettings settings;
        FileBrowserModel model;
        model.setSortBy(SortKey(key));
        model.setSortAscending(true);
        // The same input list is sorted twice, so the descending result is not sorting an already
        // sorted list.
        QCOMPARE(names(model.sortedItems(listing)), ascending);
        model.setSortAscending(false);
        QCOMPARE(names(model.sortedItems(listing)), descending);
    }

    // The C locale's collator sorts by code point whatever it is told; names must still sort without case.
    void namesSortWithoutCaseInEveryLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
    }
    void namesSortWithoutCaseInEveryLocale()
    {
        QFETCH(QLocale, locale);
        QLocale::setDefault(locale);
        TestSettings settings;
        FixtureTree tree;
        for (const char *folder : {"Projects", "node_modules", "Zeta"})
            tree.folder(QString::fromLatin1(folder));
        for (const char *file : {"B.txt", "a.txt", "file10", "File2", "_notes"})
            tree.file(QString::fromLatin1(file), 1);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        // Folders come first, then files, each group ordered without regard to case. _notes is
        // expected ahead of a.txt, and file10 ahead of File2.
        const QStringList expected{"node_modules", "Projects", "Zeta", "_notes", "a.txt", "B.txt", "file10", "File2"};
        QCOMPARE(names(model.filteredItems()), expected);
        // Checks the model's own rows and a sort of a separate copy, since the two can take
        // different paths through the sort.
        QCOMPARE(names(model.sortedItems(model.items())), expected);
        // Sets the pinned locale back, so later rows and tests do not run under this row's locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Two folders not measured yet sort as 0 bytes, in listing order; descending reverses them too.
    void unmeasuredFoldersSortAsZero()
    {
        TestSettings settings;
        FakeSizeProbe runner;
        answerSizes(runner, {{"measured", 1}});
        FixtureTree tree;
        const QString measuredPath = tree.folder("measured");
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        model.calculateFolderSize(measuredPath);
        // value_or(-1) keeps the comparison failing until the probe's answer arrives. The 1 KB
        // from answerSizes becomes 1024 bytes.
        QTRY_COMPARE_WITH_TIMEOUT(model.folderSize(measuredPath).value_or(-1), 1024, 5000);

        FileItem measured = item("measured", 0, true);
        // Uses the real path, because the model looks measured sizes up by path. The hand-built u1
        // and u2 have no measurement and count as 0.
        measured.path = measuredPath;
        const QList<FileItem> listing{item("u1", 0, true), measured, item("u2", 0, true)};
        model.setSortBy(SortKey::Size);
        model.setSortAscending(true);
        // u1 and u2 tie at 0 and keep their listing order, ahead of the 1024-byte folder.
        QCOMPARE(names(model.sortedItems(listing)), QStringList({"u1", "u2", "measured"}));
        model.setSortAscending(false);
        QCOMPARE(names(model.sortedItems(listing)), QStringList({"measured", "u2", "u1"}));
    }

    // The listing's own order, kept row by row, agrees with sorting a copy of the listing.
    void displayOrderMatchesTheSortedListing_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("ascending");
        for (SortKey key : FileBrowserModel::sortKeys()) {
            for (bool ascending : {true, false}) {
                const QString name = FileBrowserModel::sortKeyName(key) + (ascending ? " up" : " down");
                // Row names read like "Size up" or "Name down".
                QTest::newRow(qPrintable(name)) << int(key) << ascending;
            }
        }
    }
    void displayOrderMatchesTheSortedListing()
    {
        QFETCH(int, key);
        QFETCH(bool, ascending);
        TestSettings settings;
        FakeSizeProbe runner;
        answerSizes(runner, {{"Photos", 8}, {"music", 2}});
        FixtureTree tree;
        tree.file("b.txt", 30);
        tree.file("B.txt", 30);
        tree.file("a.txt", 5);
        tree.file("Zebra.md", 900);
        // Creates the Photos folder implicitly. Its sorted size still comes from the probe, which
        // answers 8 KB regardless of one.png.
        tree.file("Photos/one.png", 10);
        tree.folder("music");
        tree.folder("empty");
        // A name whose bytes are not valid UTF-8, listed beside a plain name close to it.
        tree.file(FixtureTree::rawName("caf\xe9.txt"), 7);
        tree.file("cafe.txt", 7);

        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        for (const FileItem &each : model.items())
            model.ensureFolderSize(each);
        // Sorting by size must wait for every folder measurement, or rows could be ordered before
        // the probe's answers arrive.
        QTRY_VERIFY_WITH_TIMEOUT(model.calculatingSizes().isEmpty(), 5000);
        model.setSortBy(SortKey(key));
        model.setSortAscending(ascending);

        // A copy, so the sort takes the path for lists other than the listing.
        const QList<FileItem> listing = model.items();
        const QList<FileItem> expected = model.sortedItems(listing);
        QCOMPARE(names(model.filteredItems()), names(expected));
        QCOMPARE(model.rowCount(), expected.size());
        for (qsizetype row = 0; row < expected.size(); ++row) {
            QCOMPARE(model.itemAt(row).path, expected.at(row).path);
            // rowOfPath must be the inverse of itemAt for every row.
            QCOMPARE(model.rowOfPath(expected.at(row).path), row);
        }
        // Whatever the key and direction, the three folders (Photos, music, empty) occupy rows 0
        // to 2 and the first file sits at row 3.
        QCOMPARE(model.itemAt(0).isDirectory, true);
        QCOMPARE(model.itemAt(2).isDirectory, true);
        QCOMPARE(model.itemAt(3).isDirectory, false);
    }

    void nameWithInvalidUtf8ListsAndSorts()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.file(FixtureTree::rawName("caf\xe9.txt"), 3);
        tree.file("cafe.txt", 3);
        tree.file("b.txt", 3);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.items().size(), 3);

        const QStringList sorted = names(model.filteredItems());
        QCOMPARE(sorted.size(), 3);
        QCOMPARE(sorted.first(), "b.txt");
        const qsizetype row = model.rowOfPath(tree.path(FixtureTree::rawName("caf\xe9.txt")));
        // b.txt is expected at row 0, so the undecodable name must come after it.
        QVERIFY(row > 0);
        QVERIFY(FileName::hasUndecodableBytes(model.itemAt(row).name));
        // Encoding the path must give back the original raw bytes, not a replacement character.
        QVERIFY(FileName::encode(model.itemAt(row).path).endsWith("/caf\xe9.txt"));
        model.setFilterText("CAF");
        // The filter matches both café names but not b.txt.
        QCOMPARE(model.rowCount(), 2);
    }

    void filterKeepsNamesContainingTheText_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("empty shows everything") << "" << QStringList{"Txt Files", "a b.md", "notes.txt", "plain"};
        // The filter ignores case and applies to folders as well as files. Shown rows keep
        // folders-first order.
        QTest::newRow("case-insensitive, folders too") << "TXT" << QStringList{"Txt Files", "notes.txt"};
        QTest::newRow("a single space") << " " << QStringList{"Txt Files", "a b.md"};
        // The trailing space is matched literally, and only "Txt Files" contains "txt ".
        QTest::newRow("not trimmed") << "txt " << QStringList{"Txt Files"};
        QTest::newRow("no match") << "zzz" << QStringList{};
    }
    void filterKeepsNamesContainingTheText()
    {
        QFETCH(QString, filter);
        QFETCH(QStringList, shown);
        TestSettings settings;
        FixtureTree tree;
        tree.file("notes.txt", 1);
        tree.folder("Txt Files");
        tree.file("a b.md", 1);
        tree.file("plain", 1);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        QSignalSpy rows(&model, &FileBrowserModel::rowsChanged);
        model.setFilterText(filter);
        // Setting an empty filter on a model whose filter is already empty emits no rowsChanged.
        // Any other filter here emits exactly one.
        QCOMPARE(rows.count(), filter.isEmpty() ? 0 : 1);
        QCOMPARE(names(model.filteredItems()), shown);
        QCOMPARE(model.rowCount(), shown.size());
        // A row hidden by the filter has no row number and reports -1.
        QCOMPARE(model.rowOfPath(tree.path("plain")), shown.contains("plain") ? shown.indexOf("plain") : -1);
    }

    void filterSurvivesNavigation()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.file("one/notes.txt", 1);
        tree.file("one/photo.png", 1);
        tree.file("two/todo.txt", 1);
        tree.file("two/song.mp3", 1);
        FileBrowserModel model;
        model.navigate(tree.path("one"), true);
        QVERIFY(PageListing::settled(model));
        model.setFilterText("TXT");
        QCOMPARE(names(model.filteredItems()), QStringList{"notes.txt"});
        model.navigate(tree.path("two"), true);
        QVERIFY(PageListing::settled(model));
        // The filter text is kept across navigate and applied to the new folder's listing.
        QCOMPARE(names(model.filteredItems()), QStringList{"todo.txt"});
    }

    void headerClicksChooseColumnAndDirection()
    {
        TestSettings settings;
        FileBrowserModel model;
        // A fresh model sorts by name, ascending.
        QCOMPARE(model.sortBy(), SortKey::Name);
        QVERIFY(model.sortAscending());
        model.sortByColumn(SortKey::Size);
        QCOMPARE(model.sortBy(), SortKey::Size);
        // Clicking a different column picks that column's starting direction, which is descending
        // for Size.
        QVERIFY(!model.sortAscending());
        model.sortByColumn(SortKey::Size);
        // Clicking the current column again flips its direction.
        QVERIFY(model.sortAscending());
        model.sortByColumn(SortKey::Name);
        // Name starts ascending even when the previous column was descending.
        QVERIFY(model.sortAscending());
        model.sortByColumn(SortKey::Modified);
        QVERIFY(!model.sortAscending());
    }

    void selectionSummaries()
    {
        TestSettings settings;
        FakeSizeProbe runner;
        answerSizes(runner, {{"folder", 4}});
        FixtureTree tree;
        const QString file = tree.file("file.bin", 100);
        const QString folder = tree.folder("folder");
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));

        // Nothing selected gives no single item and a total of 0.
        QVERIFY(!model.selectedItem());
        QCOMPARE(model.selectedTotalSize(), 0);
        model.setSelected({file});
        QCOMPARE(model.selectedItem().value_or(FileItem{}).path, file);
        model.setSelected({file, folder});
        // selectedItem gives an item only when exactly one is selected.
        QVERIFY(!model.selectedItem());
        // The folder is not measured yet, so it adds nothing and only the file's 100 bytes count.
        QCOMPARE(model.selectedTotalSize(), 100);

        model.calculateFolderSize(folder);
        QTRY_VERIFY_WITH_TIMEOUT(model.folderSize(folder), 5000);
        // The 100-byte file plus the folder's 4 KB: 100 + 4 * 1024 = 4196.
        QCOMPARE(model.selectedTotalSize(), 4196);

        // A selected path that is no longer listed names no item and adds nothing.
        model.setSelected({tree.path("gone")});
        QVERIFY(!model.selectedItem());
        QCOMPARE(model.selectedTotalSize(), 0);
        // Items hidden by the filter still count.
        model.setSelected({file});
        model.setFilterText("zzz");
        // The total and the single selection both come from the full listing, not the filtered
        // rows.
        QCOMPARE(model.selectedTotalSize(), 100);
        QCOMPARE(model.selectedItem().value_or(FileItem{}).path, file);
    }
};

QUILLMERE_TEST(FileBrowserSortingTest)
#include "tst_FileBrowserSorting.moc"
