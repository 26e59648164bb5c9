/*
 * Checks that four places showing a folder's size agree on one fixture home: the File Browser
 * column, the storage breakdown row, the analyzer's child entry and the drill-down list. Each data
 * row builds a fresh EmptyFolderHome and asks one figure, through measured(), for the size of
 * Music or Documents. It then compares the answer with DuReference's reading of the same path. A
 * figure that leaves the folder out, or gives no value within Timeout, yields nullopt, so the test
 * can tell "not listed" apart from "listed as 0".
 */
#include "DuReference.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/FormatBytes.h"

#include <QTest>

#include <optional>

namespace {

// Milliseconds each qWaitFor below allows for an asynchronous size walk or scan before the figure
// counts as not listed.
constexpr int Timeout = 10000;

// A home with an empty Music folder and a Documents folder holding one file, measured by the real size walk.
struct EmptyFolderHome
{
    TestSettings settings;
    FixtureTree tree;
    // The access callback answers Listable for any path it is given, so access checks hold back no
    // folder of the fixture while sizes are walked.
    FDAService fda{QStringLiteral("/home/nobody"), [](const QString &) { return FolderAccess::State::Listable; }};
    DiskService disk;

    // The fixture files exist before the disk service gets its home, an empty software folder list
    // and the access service, so each later measurement sees both folders.
    EmptyFolderHome()
    {
        tree.folder("Music");
        tree.file("Documents/notes.txt", 5000);
        disk.setHomePath(tree.root());
        disk.setSoftwareFolders({});
        disk.setAccessService(&fda);
    }
};

// What each figure reads for a folder of the home; nothing when the figure leaves it out.
std::optional<qint64> fileBrowserSize(EmptyFolderHome &home, const QString &path)
{
    // A fresh model is navigated to the fixture root. If its listing never settles, the folder
    // counts as not shown. Otherwise the folder's size is requested explicitly and polled until
    // the asynchronous walk stores it.
    FileBrowserModel model;
    model.navigate(home.tree.root(), true);
    if (!PageListing::settled(model))
        return std::nullopt;
    const FileItem item = model.items().value(model.indexOfPath(path));
    model.ensureFolderSize(item);
    if (!QTest::qWaitFor([&] { return model.folderSize(path).has_value(); }, Timeout))
        return std::nullopt;
    // The column reads what it holds.
    if (model.sizeText(item) != formatBytes(*model.folderSize(path)))
        return -1;
    // Reached only when the column text matched the stored size. On a mismatch the function
    // returns -1 above, which no real size equals, so the test fails on the value rather than on
    // whether the folder is listed.
    return model.folderSize(path);
}

std::optional<qint64> storageRowSize(EmptyFolderHome &home, const QString &path)
{
    // The breakdown is matched by the last path segment, so "<root>/Music" looks for a row named
    // "Music".
    const QString name = path.section(u'/', -1);
    for (const StorageCategory &row : home.disk.computeStorageBreakdown()) {
        if (row.name == name)
            return row.size;
    }
    return std::nullopt;
}

std::optional<qint64> analyzerChildSize(EmptyFolderHome &home, const QString &path)
{
    // analyzerRoot stays empty until the scan started here finishes. Only the root's direct
    // children are then compared, by full path.
    home.disk.scanAnalyzer(home.tree.root(), true);
    if (!QTest::qWaitFor([&] { return home.disk.analyzerRoot().has_value(); }, Timeout))
        return std::nullopt;
    const std::optional<FileEntry> root = home.disk.analyzerRoot();
    for (const FileEntry &child : *root->children) {
        if (child.path == path)
            return child.size;
    }
    return std::nullopt;
}

std::optional<qint64> drillDownSize(EmptyFolderHome &home, const QString &path)
{
    // The drill-down list is read synchronously. A folder missing from it reads as nullopt, which
    // the data rows expect for the empty Music folder.
    for (const LargeDirectory &row : home.disk.childSizes(home.tree.root())) {
        if (row.path == path)
            return row.size;
    }
    return std::nullopt;
}

enum class Figure { FileBrowser, StorageRow, AnalyzerChild, DrillDown };

std::optional<qint64> measured(Figure figure, EmptyFolderHome &home, const QString &path)
{
    switch (figure) {
    case Figure::FileBrowser:
        return fileBrowserSize(home, path);
    case Figure::StorageRow:
        return storageRowSize(home, path);
    case Figure::AnalyzerChild:
        return analyzerChildSize(home, path);
    case Figure::DrillDown:
        return drillDownSize(home, path);
    }
    // Reached only for a Figure value outside the four enumerators.
    return std::nullopt;
}

} // namespace

// Registers Figure with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(Figure)

class EmptyFolderSizesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // An empty folder measures 0 on every page (du gives it 4 KB); a folder with a file measures what `du -sk` gives.
    // The drill-down list leaves out what measures 0.
    void everyFigureOfAFolder_data()
    {
        // Each of the four figures gets two rows, eight in all. dropsZero makes only the
        // drill-down row for Music expect "not listed"; all other rows expect a value.
        QTest::addColumn<Figure>("figure");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("listed");
        const QList<std::pair<const char *, Figure>> figures{{"File Browser size", Figure::FileBrowser},
                                                             {"storage row", Figure::StorageRow},
                                                             {"analyzer child", Figure::AnalyzerChild},
                                                             {"drill-down list", Figure::DrillDown}};
        for (const auto &[name, figure] : figures) {
            const bool dropsZero = figure == Figure::DrillDown;
            QTest::addRow("%s, empty Music", name) << figure << "Music" << !dropsZero;
            QTest::addRow("%s, Documents with a file", name) << figure << "Documents" << true;
        }
    }
    void everyFigureOfAFolder()
    {
        QFETCH(Figure, figure);
        QFETCH(QString, folder);
        QFETCH(bool, listed);
        EmptyFolderHome home;
        const QString path = home.tree.path(folder);
        // The reference is checked to be positive first, so a reference that fails cannot let the
        // Documents comparison pass on zeros.
        const qint64 du = DuReference::size(path);
        QVERIFY(du > 0);
        const bool empty = folder == "Music";
        const std::optional<qint64> size = measured(figure, home, path);
        QCOMPARE(size.has_value(), listed);
        if (!listed)
            return;
        // The empty folder must read exactly 0 whatever du says. The folder with a file is
        // converted to the unit du reports before the two are compared.
        if (empty)
            QCOMPARE(*size, 0);
        else
            QCOMPARE(DuReference::kibibytes(*size), du);
    }
};

QUILLMERE_TEST(EmptyFolderSizesTest)
#include "tst_EmptyFolderSizes.moc"
