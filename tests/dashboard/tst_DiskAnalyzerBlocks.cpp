/*
 * Checks how the disk analyzer turns a folder's children into treemap blocks, and how its row
 * model words sizes, shares and names. The data-driven slots pair input sizes with the exact
 * blocks or figures expected, so each data row is also a worked example of the block rules. Those
 * rules are: at most twelve named blocks, small children folded into one "others" block, zero
 * sizes dropped, and blocks under a minimum share enlarged while their labels keep true sizes.
 * Helpers build FileEntry lists named c0, c1, … and reduce StorageCategory results to comparable
 * Block values.
 */
#include "TestRegistry.h"

#include "dashboard/AnalyzerEntriesModel.h"
#include "dashboard/AnalyzerEntryDelegate.h"
#include "dashboard/AnalyzerMapCard.h"
#include "dashboard/DiskAnalyzerView.h"
#include "dashboard/TreemapView.h"
#include "foundation/FormatBytes.h"
#include "foundation/Theme.h"

#include <QLocale>
#include <QTest>

namespace {

// Builds one entry per size, named c<index> under /r/, all folders or all files by the flag, so
// names in expected rows follow input order.
QList<FileEntry> childrenOf(const QList<qint64> &sizes, bool folders = true)
{
    QList<FileEntry> list;
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        const QString name = QStringLiteral("c%1").arg(i);
        list.append({QUuid::createUuid(), name, QStringLiteral("/r/") + name, sizes.at(i), folders, std::nullopt});
    }
    return list;
}

// Keeps just the fields the block tests compare; the defaulted equality lets QCOMPARE check whole
// lists.
struct Block {
    QString name;
    qint64 size;
    QString color;
    QString icon;
    bool operator==(const Block &other) const = default;
};

QList<Block> blocks(const QList<StorageCategory> &categories)
{
    QList<Block> list;
    for (const StorageCategory &category : categories)
        list.append({category.name, category.size, category.color, category.icon});
    return list;
}

// Gives theme colour i as six hex digits without the leading '#', the form in which block colours
// are compared.
QString palette(qsizetype i)
{
    return Theme::chartColor(i).name().mid(1);
}

} // namespace

// Needed so QList<Block> can serve as a QTest data column and be fetched.
Q_DECLARE_METATYPE(Block)

class DiskAnalyzerBlocksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void childrenBecomeMapBlocks_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<QList<Block>>("expected");
        const QString folder = QStringLiteral("folder.fill");

        // With thirteen equal children, the first twelve get their own palette colour and the
        // thirteenth folds into an others block whose name carries its count.
        QList<Block> thirteen;
        for (int i = 0; i < 12; ++i)
            thirteen.append({QStringLiteral("c%1").arg(i), 100, palette(i), folder});
        thirteen.append({"1 others", 100, "484f58", "ellipsis"});
        QTest::newRow("13 equal: 12 blocks and 1 others") << QList<qint64>(13, 100) << thirteen;
        // Each of 100 equal children is 1 % of the total, below the 2 % that earns a block, so all
        // fold into one others block holding the full 1000.
        QTest::newRow("100 equal: one others block") << QList<qint64>(100, 10)
                                                     << QList<Block>{{"100 others", 1000, "484f58", "ellipsis"}};
        // The total is 10000, so the 5 % minimum is 500. The 200 is raised to 500, making the sum
        // 10300, and each size is scaled by 10000/10300 and truncated: 9800 → 9514, 500 → 485.
        QTest::newRow("98 % and 2 %: the small one raised to 5 %, both scaled")
            << QList<qint64>{9800, 200}
            << QList<Block>{{"c0", 9514, palette(0), folder}, {"c1", 485, palette(1), folder}};
        // 200 of 10000 is exactly 2 % and still gets its own block; the sum after raising is again
        // 10300, so each 4900 → 4757.
        QTest::newRow("exactly 2 % gets a block")
            << QList<qint64>{4900, 4900, 200}
            << QList<Block>{{"c0", 4757, palette(0), folder}, {"c1", 4757, palette(1), folder},
                            {"c2", 485, palette(2), folder}};
        // Zero-size children are dropped outright rather than counted into an others block.
        QTest::newRow("only empty leftovers: no others block")
            << QList<qint64>{500, 500, 0, 0}
            << QList<Block>{{"c0", 500, palette(0), folder}, {"c1", 500, palette(1), folder}};
        QTest::newRow("nothing but zeros") << QList<qint64>{0, 0} << QList<Block>{};
        QTest::newRow("no children") << QList<qint64>{} << QList<Block>{};
    }

    void childrenBecomeMapBlocks()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QList<Block>, expected);
        QCOMPARE(blocks(AnalyzerMapCard::treemapCategories(childrenOf(sizes))), expected);
    }

    void filesGetTheFileSymbolAndFreshIds()
    {
        const QList<StorageCategory> made = AnalyzerMapCard::treemapCategories(childrenOf({5, 5}, false));
        QCOMPARE(made.size(), 2);
        QCOMPARE(made.at(0).icon, QStringLiteral("doc.fill"));
        // Two entries of equal size still get distinct ids, and file blocks carry no children.
        QVERIFY(made.at(0).id != made.at(1).id);
        QVERIFY(made.at(0).children.isEmpty());
    }

    void smallBlocksAreRaised_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("none small: unchanged") << QList<qint64>{50, 50} << 0.05 << QList<qint64>{50, 50};
        // The minimum is 50, so 10 → 50 and the sum becomes 1040; then 990·1000/1040 → 951 and
        // 50·1000/1040 → 48.
        QTest::newRow("one raised, all scaled") << QList<qint64>{990, 10} << 0.05 << QList<qint64>{951, 48};
        // The minimum of 5 raises both 4 and 1, making the sum 105, so 95 → 90 and each 5 → 4
        // after truncation.
        QTest::newRow("raised to a truncated minimum") << QList<qint64>{95, 4, 1} << 0.05 << QList<qint64>{90, 4, 4};
        // A zero total gives no minimum to raise to, so the sizes pass through.
        QTest::newRow("zero total: unchanged") << QList<qint64>{0, 0} << 0.05 << QList<qint64>{0, 0};
        QTest::newRow("empty") << QList<qint64>{} << 0.05 << QList<qint64>{};
    }

    void smallBlocksAreRaised()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(double, fraction);
        QFETCH(QList<qint64>, expected);
        QList<StorageCategory> input;
        for (qint64 size : sizes)
            input.append({QUuid::createUuid(), QStringLiteral("b"), size, QStringLiteral("58a6ff"), {}, {}});
        QList<qint64> result;
        QList<qint64> shown;
        for (const StorageCategory &block : AnalyzerMapCard::inflateSmallCategories(input, fraction)) {
            result.append(block.size);
            // Blocks without a shownSize fall back to size, so raised and untouched blocks are
            // both checked against the input sizes.
            shown.append(block.shownSize.value_or(block.size));
        }
        QCOMPARE(result, expected);
        // Only the area is raised: every label still shows the true size.
        QCOMPARE(shown, sizes);
    }

    void raisedBlocksLabelTheirTrueSize()
    {
        // A small folder beside a big one: drawn larger, labelled with what it holds.
        TreemapView view;
        view.resize(800, 300);
        // 723,000 is about 2.35 % of 30,723,000. That is above the 2 % cut, so it keeps its own
        // block, but below 5 %, so its area is raised.
        view.setCategories(AnalyzerMapCard::treemapCategories(childrenOf({30'000'000, 723'000})));
        QCOMPARE(view.items().size(), 2);
        const TreemapItem &small = view.items().at(1);
        QCOMPARE(small.name, QStringLiteral("c1"));
        QVERIFY(small.size > 723'000);
        QCOMPARE(small.labelBytes(), 723'000);
        QCOMPARE(view.items().at(0).labelBytes(), 30'000'000);
    }

    void symbolsFollowNamesAndExtensions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("bundle folder") << "Mail.app" << true << "app.fill";
        // Bundle suffixes match case-sensitively, so X.APP is a plain folder, whereas the file
        // extensions below match in any case.
        QTest::newRow("capital APP folder") << "X.APP" << true << "folder.fill";
        QTest::newRow("photo library") << "Trip.photoslibrary" << true << "photo.fill";
        QTest::newRow("project") << "Tool.xcodeproj" << true << "hammer.fill";
        QTest::newRow("workspace") << "Tool.xcworkspace" << true << "hammer.fill";
        // A folder is judged by bundle suffix only, so an image-like name still shows a folder.
        QTest::newRow("plain folder") << "Stuff.jpg" << true << "folder.fill";
        QTest::newRow("capital JPG") << "a.JPG" << false << "photo.fill";
        QTest::newRow("webp") << "a.webp" << false << "photo.fill";
        QTest::newRow("film") << "clip.mkv" << false << "film.fill";
        QTest::newRow("music") << "song.m4a" << false << "music.note";
        QTest::newRow("pdf") << "paper.pdf" << false << "doc.richtext.fill";
        // Only the last suffix counts.
        QTest::newRow("tar.gz is gz") << "a.tar.gz" << false << "doc.zipper";
        QTest::newRow("code") << "main.cpp" << false << "chevron.left.forwardslash.chevron.right";
        QTest::newRow("disk image") << "disk.iso" << false << "externaldrive.fill";
        QTest::newRow("no extension") << "Makefile" << false << "doc.fill";
        // A name that is only a dot and an extension still counts as having that extension.
        QTest::newRow("dot name") << ".zip" << false << "doc.zipper";
        QTest::newRow("other") << "notes.txt" << false << "doc.fill";
    }

    void symbolsFollowNamesAndExtensions()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, symbol);
        const FileEntry entry{QUuid::createUuid(), name, QStringLiteral("/home/u/") + name, 1, folder, std::nullopt};
        QCOMPARE(AnalyzerEntryDelegate::iconName(entry), symbol);
    }

    void sharesReadTheSameInEveryLocale_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("parent");
        QTest::addColumn<QString>("text");
        QTest::newRow("half") << qint64(50) << qint64(100) << "50.0%";
        QTest::newRow("a third") << qint64(1) << qint64(3) << "33.3%";
        // A parent of zero bytes reads as 0.0%.
        QTest::newRow("parent of 0 bytes") << qint64(10) << qint64(0) << "0.0%";
        QTest::newRow("all of it") << qint64(7) << qint64(7) << "100.0%";
    }

    void sharesReadTheSameInEveryLocale()
    {
        QFETCH(qint64, size);
        QFETCH(qint64, parent);
        QFETCH(QString, text);
        // The default locale is restored before comparing. A failing QCOMPARE returns at once and
        // would otherwise leave German, with its decimal comma, as the default for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QString shown = AnalyzerEntriesModel::shareText(AnalyzerEntriesModel::percentOfParent(size, parent));
        QLocale::setDefault(saved);
        QCOMPARE(shown, text);
    }

    // A stopped scan's rows: the measured ones by size, then the unmeasured, whose sizes are only lower bounds and
    // whose size and share read "—".
    void partialRowsComeLastAndShowNoFigures()
    {
        QList<FileEntry> rows = childrenOf({500, 9000, 700, 700});
        rows[1].isPartial = true;
        // c1 is the largest at 9000 but partial, so it sorts after every measured row; the two
        // 700s come out as c2 then c3.
        DiskAnalyzerView::sortBySizeDescending(rows);
        QStringList order;
        for (const FileEntry &row : rows)
            order.append(row.name);
        QCOMPARE(order, QStringList({"c2", "c3", "c0", "c1"}));

        AnalyzerEntriesModel model;
        // 10900 is the sum of the four sizes and serves as the parent size for shares.
        model.setEntries(rows, 10900);
        QCOMPARE(AnalyzerEntriesModel::sizeText(rows.at(3)), QStringLiteral("\u2014"));
        // The partial row has no share, while measured rows do.
        QVERIFY(!model.index(3, 0).data(AnalyzerEntriesModel::PercentRole).isValid());
        QVERIFY(model.index(0, 0).data(AnalyzerEntriesModel::PercentRole).isValid());
        // A folder whose own size is not known gives no row a share.
        model.setEntries(rows, std::nullopt);
        QVERIFY(!model.index(0, 0).data(AnalyzerEntriesModel::PercentRole).isValid());
        QCOMPARE(model.index(0, 0).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("c2, ") + formatBytes(700) + QStringLiteral(", \u2014"));
    }

    // A screen reader hears a name with a line break on one line, as the row draws it.
    void oddNameIsSpokenOnOneLine()
    {
        QList<FileEntry> rows = childrenOf({500});
        rows[0].name = QStringLiteral("two\nlines");
        AnalyzerEntriesModel model;
        model.setEntries(rows, 1000);
        QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("two\nlines"));
        // The display text keeps the line break, but the accessible text swaps it for U+23CE so
        // the spoken label stays on one line.
        QVERIFY(model.index(0, 0).data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("two\u23CElines, ")));
    }

    void coloursAsHex()
    {
        for (qsizetype i = 0; i < Theme::chartPalette().size(); ++i)
            QCOMPARE(AnalyzerMapCard::colorHexString(Theme::chartColor(i)), palette(i));
        // An invalid colour falls back to 58a6ff, the same hex the raising test gives its input
        // blocks.
        QCOMPARE(AnalyzerMapCard::colorHexString(QColor()), QStringLiteral("58a6ff"));
        QCOMPARE(AnalyzerMapCard::colorHexString(QColor::fromHsv(0, 255, 255)), QStringLiteral("ff0000"));
    }
};

QUILLMERE_TEST(DiskAnalyzerBlocksTest)
#include "tst_DiskAnalyzerBlocks.moc"
