/*
 * Checks the app manager's list logic without widgets: AppListFilter's search, sort and category
 * lookups, AppCsvExport's field quoting, CSV building and file writing, AppSizeBar's fill width,
 * and AppManagerListModel against QAbstractItemModelTester. The helpers in the anonymous namespace
 * build installed and ghost records, and the filter and export functions take those lists
 * directly. Each data-driven check pairs a _data slot, which fills columns and rows, with a slot
 * that reads them back through QFETCH. The write checks run on a FixtureTree and look at
 * permissions and folder contents as well as file bytes.
 */
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "apps/AppCsvExport.h"
#include "apps/AppListFilter.h"
#include "apps/AppManagerController.h"
#include "apps/AppManagerListModel.h"
#include "apps/AppSizeBar.h"
#include "foundation/Theme.h"

#include <QAbstractItemModelTester>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QUuid>

#include <optional>
#include <sys/stat.h>

namespace {

// Each call draws a fresh random UUID, so two records with the same name stay distinct. Only name,
// size and the optional last-used time are set; every other field keeps its default.
RealInstalledApp app(const QString &name, qint64 size, std::optional<QDateTime> lastUsed = std::nullopt)
{
    RealInstalledApp record;
    record.id = QUuid::createUuid();
    record.name = name;
    record.size = size;
    record.lastUsed = lastUsed;
    return record;
}

// Adds one "Cache" file per entry in sizes, each at /h/Library/Caches/ followed by the bundle ID.
// The default gives a single 10-byte file, and an empty list gives a ghost with no files at all.
GhostApp ghost(const QString &name, const QString &bundleId, const QList<qint64> &sizes = {10})
{
    GhostApp record;
    record.id = QUuid::createUuid();
    record.inferredName = name;
    record.bundleID = bundleId;
    for (qint64 size : sizes)
        record.files.append(AssociatedFile::make(QStringLiteral("/h/Library/Caches/") + bundleId, QStringLiteral("Cache"),
                                                 size, {}));
    return record;
}

// Keeps list order, so comparing the result checks the ordering as well as which apps passed the
// filter.
QStringList names(const QList<RealInstalledApp> &apps)
{
    QStringList found;
    for (const RealInstalledApp &each : apps)
        found.append(each.name);
    return found;
}

using Sort = AppManagerController::SortOption;

} // namespace

// Filtering, ordering and the CSV files, without widgets.
class AppManagerListsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows are checked in Size order (3, 2, 1 bytes). A lone space matches only "Big App" because
    // the text is not trimmed. "NOTE" finds "note", so case is ignored. ".*" finds only "a.*b", so
    // the text is matched literally. "com." finds nothing even though "note" carries "com.note",
    // so installed apps are searched by name alone.
    void searchIsLiteralAndUntrimmed_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("empty") << QString() << QStringList{"Big App", "note", "a.*b"};
        QTest::newRow("space") << QStringLiteral(" ") << QStringList{"Big App"};
        QTest::newRow("case") << QStringLiteral("NOTE") << QStringList{"note"};
        QTest::newRow("regex is literal") << QStringLiteral(".*") << QStringList{"a.*b"};
        QTest::newRow("bundle ID is not searched") << QStringLiteral("com.") << QStringList{};
    }
    void searchIsLiteralAndUntrimmed()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QList<RealInstalledApp> apps{app(QStringLiteral("Big App"), 3), app(QStringLiteral("note"), 2),
                                     app(QStringLiteral("a.*b"), 1)};
        // Only the second record gets a bundle ID; the "bundle ID is not searched" row relies on
        // it.
        apps[1].bundleID = QStringLiteral("com.note");
        QCOMPARE(names(AppListFilter::filteredApps(apps, text, Sort::Size)), expected);
    }

    // Unlike installed apps, ghosts also match on their bundle ID, ignoring case: "VENDOR" finds
    // the record whose ID is com.vendor.old. Empty text keeps both records.
    void ghostsMatchNameOrBundleId()
    {
        const QList<GhostApp> ghosts{ghost(QStringLiteral("Old"), QStringLiteral("com.vendor.old")),
                                     ghost(QStringLiteral("Other"), QStringLiteral("org.other"))};
        const QList<GhostApp> found = AppListFilter::filteredGhosts(ghosts, QStringLiteral("VENDOR"));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().inferredName, QStringLiteral("Old"));
        QCOMPARE(AppListFilter::filteredGhosts(ghosts, QString()).size(), 2);
    }

    void ordersAreStable_data()
    {
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("name: upper-case initials first, composed form")
            << int(Sort::Name) << QStringList{"Zed", "b-two", "b-two", QStringLiteral("e\u0301a"), QStringLiteral("\u00e9b")};
        QTest::newRow("size: descending, ties keep order")
            << int(Sort::Size) << QStringList{QStringLiteral("\u00e9b"), "b-two", "Zed", "b-two", QStringLiteral("e\u0301a")};
        QTest::newRow("last used: undated last in their order")
            << int(Sort::LastUsed) << QStringList{"Zed", "b-two", QStringLiteral("\u00e9b"), "b-two", QStringLiteral("e\u0301a")};
    }
    void ordersAreStable()
    {
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        // Only the gap between the two dated records matters: Zed is three days after b-two.
        const QDateTime day(QDate(2026, 1, 1), QTime(12, 0));
        QList<RealInstalledApp> apps{app(QStringLiteral("\u00e9b"), 50), app(QStringLiteral("b-two"), 20, day),
                                     app(QStringLiteral("Zed"), 20, day.addDays(3)), app(QStringLiteral("b-two"), 10),
                                     app(QStringLiteral("e\u0301a"), 5)};
        // A Sort travels through the data table as an int and is cast back here.
        QCOMPARE(names(AppListFilter::filteredApps(apps, QString(), Sort(order))), expected);
        // Equal names keep the service's order: the 20-byte one first.
        if (Sort(order) == Sort::Name)
            QCOMPARE(AppListFilter::filteredApps(apps, QString(), Sort::Name).at(1).size, 20);
    }

    // Lookups are case-sensitive: "Cache" has its own symbol, while "cache" falls back to the
    // generic folder symbol.
    void categoriesHaveSymbolsAndColours()
    {
        QCOMPARE(AppListFilter::categoryIcon(QStringLiteral("Cache")), QStringLiteral("archivebox.fill"));
        QCOMPARE(AppListFilter::categoryIcon(QStringLiteral("cache")), QStringLiteral("folder.fill"));
        QCOMPARE(AppListFilter::categoryColor(QStringLiteral("Other")), Theme::blue());
        QCOMPARE(AppListFilter::categoryColor(QStringLiteral("Container")), Theme::green());
    }

    // A field is quoted only when it holds a comma, a double quote, a line feed or a carriage
    // return. Inner quotes are doubled, so say "hi" becomes "say ""hi""" inside outer quotes. An
    // empty value stays empty.
    void csvQuotesOnlyWhatNeedsIt_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << QStringLiteral("Notes") << QStringLiteral("Notes");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("comma") << QStringLiteral("A, B") << QStringLiteral("\"A, B\"");
        QTest::newRow("quote") << QStringLiteral("say \"hi\"") << QStringLiteral("\"say \"\"hi\"\"\"");
        QTest::newRow("line feed") << QStringLiteral("a\nb") << QStringLiteral("\"a\nb\"");
        QTest::newRow("carriage return") << QStringLiteral("a\rb") << QStringLiteral("\"a\rb\"");
    }
    void csvQuotesOnlyWhatNeedsIt()
    {
        QFETCH(QString, value);
        QFETCH(QString, field);
        QCOMPARE(AppCsvExport::field(value), field);
    }

    // Sizes appear as raw bytes: the total is 1048576 + 1 + 2 + 3 + 4 = 1048586. A last use 45
    // days before now reads "1 months ago"; a missing one reads "Unknown", and unset text fields
    // are left empty. An empty list still yields the header line.
    void installedCsvHasRawSizesAndRelativeDates()
    {
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
        RealInstalledApp first = app(QStringLiteral("Comma, App"), 1048576, now.addDays(-45));
        first.version = QStringLiteral("1.0");
        first.bundleID = QStringLiteral("com.comma");
        first.cacheSize = 1;
        first.supportSize = 2;
        first.preferencesSize = 3;
        first.containerSize = 4;
        first.path = QStringLiteral("/Applications/Comma, App.app");
        const QByteArray csv = AppCsvExport::installedCsv({first, app(QStringLiteral("Plain"), 0)}, now);
        QCOMPARE(csv,
                 QByteArray("Name,Version,Bundle ID,App Size,Cache Size,Support Size,Preferences Size,Container Size,"
                            "Total Size,Last Used,Path\n"
                            "\"Comma, App\",1.0,com.comma,1048576,1,2,3,4,1048586,1 months ago,"
                            "\"/Applications/Comma, App.app\"\n"
                            "Plain,,,0,0,0,0,0,0,Unknown,\n"));
        QCOMPARE(AppCsvExport::installedCsv({}, now), QByteArray("Name,Version,Bundle ID,App Size,Cache Size,Support Size,"
                                                                 "Preferences Size,Container Size,Total Size,Last Used,Path\n"));
    }

    // There is one row per file, and a ghost with no files adds none. Splitting header, three rows
    // and the trailing line feed gives 5 parts, and part 3 is the third file, with size 3.
    void ghostCsvHasOneRowPerFile()
    {
        const QByteArray csv = AppCsvExport::ghostCsv({ghost(QStringLiteral("Old"), QStringLiteral("com.old"), {1, 2, 3}),
                                                       ghost(QStringLiteral("Bare"), QStringLiteral("com.bare"), {})});
        const QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines.size(), 5); // header, three rows, the empty rest after the last line feed
        QCOMPARE(lines.at(0), QByteArray("App Name,Bundle ID,Category,Size,File Path"));
        QCOMPARE(lines.at(3), QByteArray("Old,com.old,Cache,3,/h/Library/Caches/com.old"));
        QVERIFY(lines.at(4).isEmpty());
    }

    // write returns no value on success and a reason on failure. Over an existing file it replaces
    // the old contents.
    void writeReplacesOrFailsWithAReason()
    {
        FixtureTree tree;
        const QString target = tree.file(QStringLiteral("out/list.csv"), QByteArray("old"));
        QVERIFY(!AppCsvExport::write(target, "new"));
        QFile written(target);
        QVERIFY(written.open(QIODevice::ReadOnly));
        QCOMPARE(written.readAll(), QByteArray("new"));

        // A new export is the user's document: made as the umask makes files, not private to the program.
        const QString fresh = tree.path(QStringLiteral("out/fresh.csv"));
        // Fixing the umask at 022 makes the expected mode 0644 whatever umask the runner has. The
        // old umask is put back straight after the call.
        const mode_t saved = ::umask(022);
        const std::optional<QString> failed = AppCsvExport::write(fresh, "a,b\n");
        ::umask(saved);
        QVERIFY(!failed);
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(fresh).constData(), &info) == 0);
        // Masking with 07777 drops the file-type bits and keeps the permission and special bits.
        QCOMPARE(info.st_mode & 07777, mode_t(0644));

        // A folder in the way of the file: the folder stays as it was.
        const QString folder = tree.folder(QStringLiteral("taken.csv"));
        tree.file(QStringLiteral("taken.csv/inside"), QByteArray("kept"));
        // The target is a non-empty folder. The write must fail with a reason and leave both the
        // folder and its file in place.
        std::optional<QString> reason = AppCsvExport::write(folder, "newer");
        QVERIFY(reason && !reason->isEmpty());
        QVERIFY(QFileInfo(folder).isDir());
        QVERIFY(QFile::exists(folder + QStringLiteral("/inside")));
        // No folder to write in.
        reason = AppCsvExport::write(target + QStringLiteral("/below.csv"), "x");
        QVERIFY(reason && !reason->isEmpty());
    }

    // A write the disk does not take whole (a size limit stands in for a full disk) keeps an earlier export
    // byte for byte, leaves nothing beside it and says why, naming the file.
    void aFailedWriteKeepsTheEarlierExport()
    {
        FixtureTree tree;
        const QByteArray earlier(300, 'e');
        const QString target = tree.file(QStringLiteral("list.csv"), earlier);
        std::optional<QString> reason;
        {
            // The limit lives only inside this block, so it is lifted before the checks and the
            // tree cleanup run. isSet confirms the limit took effect before the 4096-byte write is
            // tried.
            const FileSizeLimit limit(64);
            QVERIFY(limit.isSet());
            reason = AppCsvExport::write(target, QByteArray(4096, 'n'));
        }
        QVERIFY(reason);
        QVERIFY2(reason->startsWith(QStringLiteral("Couldn't write ") + target + QStringLiteral(": ")),
                 qPrintable(*reason));
        QCOMPARE(FixtureTree::contents(target), earlier);
        // Only list.csv remains in the root, hidden and system entries included, so no partial or
        // temporary file is left beside it.
        QCOMPARE(QDir(tree.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("list.csv")});
    }

    // The width is proportional to value over max, with a floor of 2 points. For 500 of 1000 on a
    // 200-point track, 200 × 0.5 = 100. 1 of 1000 would give 0.2 and is raised to 2, and a zero
    // value also gets 2.
    void sizeBarsKeepTwoPoints()
    {
        QCOMPARE(AppSizeBar::fillWidth(200, 0, 1), 2.0);
        QCOMPARE(AppSizeBar::fillWidth(200, 1, 1000), 2.0);
        QCOMPARE(AppSizeBar::fillWidth(200, 500, 1000), 100.0);
        QCOMPARE(AppSizeBar::fillWidth(200, 1000, 1000), 200.0);
    }

    // The testers check model invariants on every change and fail through QtTest. ShownRole is
    // true only on the row whose id was passed to setShownId, and a row's accessible text is the
    // app's name. A ghost built by ghost() reports Qt::Checked.
    void modelPassesTheTester()
    {
        AppManagerListModel apps(AppManagerListModel::Kind::Installed);
        QAbstractItemModelTester appTester(&apps, QAbstractItemModelTester::FailureReportingMode::QtTest);
        apps.setApps({app(QStringLiteral("One"), 1), app(QStringLiteral("Two"), 2)});
        apps.setShownId(apps.idAt(1));
        QVERIFY(apps.index(1).data(AppManagerListModel::ShownRole).toBool());
        QCOMPARE(apps.index(0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("One"));
        AppManagerListModel ghosts(AppManagerListModel::Kind::Ghosts);
        QAbstractItemModelTester ghostTester(&ghosts, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ghosts.setGhosts({ghost(QStringLiteral("Old"), QStringLiteral("com.old"))});
        QCOMPARE(ghosts.index(0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    }
};

QUILLMERE_TEST(AppManagerListsTest)

#include "tst_AppManagerLists.moc"
