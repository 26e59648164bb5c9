/*
 * Tests TreemapLayout's recursive split of a rectangle into tiles, and the TreemapView widget that
 * lays out, hit-tests and taps them. Helpers turn plain size lists into TreemapEntry or
 * StorageCategory lists. straightSplit is a slow reference recursion: given entries already sorted
 * largest first, it tries every cut, keeps the one whose worse piece has the best ratio, and
 * recurses, merging what remains at depth 32 into one tile. matchesTheStraightSearch compares
 * computeLayout with it tile for tile on pseudo-random inputs. The other tests pin small layouts,
 * ordering, deep merges, label limits and the view's index-to-block mapping.
 */
#include "TestRegistry.h"

#include "dashboard/TreemapLayout.h"
#include "dashboard/TreemapView.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each entry is named by its index, and its third field is the index zero-padded to six digits,
// e.g. 7 gives "000007", so each entry carries a distinct string there.
QList<TreemapEntry> entries(const QList<double> &sizes)
{
    QList<TreemapEntry> list;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        list.append({QString::number(i), sizes.at(i), QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'))});
    return list;
}

// Each block gets a fresh QUuid, the same colour string and default values for the last two
// fields. The tap tests tell blocks apart by these ids.
QList<StorageCategory> categories(const QStringList &names, const QList<qint64> &sizes)
{
    QList<StorageCategory> list;
    for (qsizetype i = 0; i < names.size(); ++i)
        list.append({QUuid::createUuid(), names.at(i), sizes.at(i), QStringLiteral("58a6ff"), {}, {}});
    return list;
}

QList<QRectF> rects(const QList<TreemapItem> &items)
{
    QList<QRectF> list;
    for (const TreemapItem &item : items)
        list.append(item.rect);
    return list;
}

// The layout exactly as specified, trying every cut position with running sums: what the fast search
// must give, tile for tile.
void straightSplit(QList<TreemapEntry> entries, const QRectF &rect, int depth, double total,
                   QList<TreemapItem> &result)
{
    // Written as !(x > 0), so a NaN width, height or total is rejected along with zero and
    // negative values.
    if (entries.isEmpty() || !(rect.width() > 0) || !(rect.height() > 0) || !(total > 0))
        return;
    // From depth 32 on, everything left becomes one tile holding the total. It is named "Other"
    // unless a single entry is left, and takes the first entry's colour, which is the largest
    // because the caller sorted the input descending.
    if (depth > 31) {
        result.append({entries.size() == 1 ? entries.first().name : QStringLiteral("Other"), total,
                       entries.first().color, rect});
        return;
    }
    if (entries.size() == 1) {
        result.append({entries.first().name, entries.first().size, entries.first().color, rect});
        return;
    }
    // A pair needs no search: one cut by the first entry's share. A zero-size second entry still
    // gets a tile, zero wide or zero high.
    if (entries.size() == 2) {
        const auto [a, b] = TreemapLayout::cut(rect, entries.at(0).size / total);
        result.append({entries.at(0).name, entries.at(0).size, entries.at(0).color, a});
        result.append({entries.at(1).name, entries.at(1).size, entries.at(1).color, b});
        return;
    }
    // Each cut position k is scored by the worse ratio of its two pieces. The comparison is
    // strict, so ties keep the earliest k. With {1,1,1} in 300 by 100, k=1 and k=2 give mirror
    // pieces with equal worst ratios, so k=1 stays.
    double best = std::numeric_limits<double>::infinity();
    qsizetype bestCut = 1;
    for (qsizetype k = 1; k < entries.size(); ++k) {
        double left = 0;
        for (qsizetype i = 0; i < k; ++i)
            left += entries.at(i).size;
        const auto [a, b] = TreemapLayout::cut(rect, left / total);
        const double worst = std::max(TreemapLayout::ratio(a.width(), a.height()),
                                      TreemapLayout::ratio(b.width(), b.height()));
        if (worst < best) {
            best = worst;
            bestCut = k;
        }
    }
    // The sums for the chosen cut are rebuilt, and the rectangle is cut again, because the loop
    // above keeps only the index.
    double left = 0;
    double right = 0;
    for (qsizetype i = 0; i < entries.size(); ++i)
        (i < bestCut ? left : right) += entries.at(i).size;
    const auto [a, b] = TreemapLayout::cut(rect, left / total);
    // Both halves recurse one level deeper with their own sums, so depth counts cuts along the
    // path from the root.
    straightSplit(entries.mid(0, bestCut), a, depth + 1, left, result);
    straightSplit(entries.mid(bestCut), b, depth + 1, right, result);
}

} // namespace

class TreemapLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Worked case "3:1 wide": a share of 0.75 taken along the longer side gives 300 by 200 and 100
    // by 200. In "2:1:1 in a square", the 2 takes the left half. The 1:1 pair then splits the tall
    // 100 by 200 piece into two stacked squares.
    void cutsChooseTheSquarestPieces_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<QList<double>>("sizes");
        QTest::addColumn<QList<QRectF>>("expected");

        QTest::newRow("one block fills the view")
            << QSizeF(400, 200) << QList<double>{5} << QList<QRectF>{{0, 0, 400, 200}};
        QTest::newRow("3:1 wide, side by side")
            << QSizeF(400, 200) << QList<double>{3, 1} << QList<QRectF>{{0, 0, 300, 200}, {300, 0, 100, 200}};
        QTest::newRow("3:1 tall, stacked")
            << QSizeF(200, 400) << QList<double>{3, 1} << QList<QRectF>{{0, 0, 200, 300}, {0, 300, 200, 100}};
        QTest::newRow("3:1 square, side by side")
            << QSizeF(200, 200) << QList<double>{3, 1} << QList<QRectF>{{0, 0, 150, 200}, {150, 0, 50, 200}};
        QTest::newRow("given smallest first, laid out largest first")
            << QSizeF(400, 200) << QList<double>{1, 3} << QList<QRectF>{{0, 0, 300, 200}, {300, 0, 100, 200}};
        QTest::newRow("three equal: ties keep the first cut")
            << QSizeF(300, 100) << QList<double>{1, 1, 1}
            << QList<QRectF>{{0, 0, 100, 100}, {100, 0, 100, 100}, {200, 0, 100, 100}};
        // The 3 is cut off first. The pair 1 and 0 then shares the right 100 by 200 piece, stacked
        // because it is tall, and the zero block gets a zero-height tile at its bottom edge.
        QTest::newRow("an empty block of a pair still gets its tile")
            << QSizeF(400, 200) << QList<double>{3, 1, 0}
            << QList<QRectF>{{0, 0, 300, 200}, {300, 0, 100, 200}, {300, 200, 100, 0}};
        QTest::newRow("2:1:1 in a square")
            << QSizeF(200, 200) << QList<double>{2, 1, 1}
            << QList<QRectF>{{0, 0, 100, 200}, {100, 0, 100, 100}, {100, 100, 100, 100}};
        // A zero total, no entries, or an area with no width or height yields no tiles at all.
        QTest::newRow("nothing to share out") << QSizeF(400, 200) << QList<double>{0, 0} << QList<QRectF>{};
        QTest::newRow("no blocks") << QSizeF(400, 200) << QList<double>{} << QList<QRectF>{};
        QTest::newRow("no width") << QSizeF(0, 200) << QList<double>{1, 2} << QList<QRectF>{};
        QTest::newRow("no height") << QSizeF(200, 0) << QList<double>{1, 2} << QList<QRectF>{};
    }

    void cutsChooseTheSquarestPieces()
    {
        QFETCH(QSizeF, area);
        QFETCH(QList<double>, sizes);
        QFETCH(QList<QRectF>, expected);
        QCOMPARE(rects(TreemapLayout::computeLayout(QRectF(QPointF(0, 0), area), entries(sizes))), expected);
    }

    void matchesTheStraightSearch_data()
    {
        QTest::addColumn<QSizeF>("area");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("spread"); // sizes 0 ... spread, many equal when small
        QTest::newRow("wide, mixed") << QSizeF(1280, 800) << 400 << 1'000'000;
        QTest::newRow("tall, many ties and zeros") << QSizeF(120, 900) << 300 << 4;
        QTest::newRow("square") << QSizeF(500, 500) << 250 << 1000;
        QTest::newRow("thin strip") << QSizeF(2000, 3) << 200 << 100;
        QTest::newRow("tiny area") << QSizeF(1.5, 0.5) << 50 << 10;
    }

    void matchesTheStraightSearch()
    {
        QFETCH(QSizeF, area);
        QFETCH(int, count);
        QFETCH(int, spread);
        // A fixed linear congruential sequence gives the same sizes on every run. The low bits are
        // shifted off, and the modulo keeps sizes in 0 to spread, so a small spread yields many
        // ties and zeros.
        quint32 seed = 12345;
        QList<TreemapEntry> list;
        for (int i = 0; i < count; ++i) {
            seed = seed * 1103515245u + 12345u;
            list.append({QString::number(i), double((seed >> 8) % quint32(spread + 1)), QString::number(i % 8)});
        }
        // stable_sort keeps equal sizes in input order for the reference. computeLayout must
        // therefore break ties the same way. The sizes are whole numbers, so summing the unsorted
        // list gives the same total.
        QList<TreemapEntry> sorted = list;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TreemapEntry &a, const TreemapEntry &b) { return a.size > b.size; });
        double total = 0;
        for (const TreemapEntry &entry : list)
            total += entry.size;
        QList<TreemapItem> expected;
        straightSplit(sorted, QRectF(QPointF(0, 0), area), 0, total, expected);

        const QList<TreemapItem> items = TreemapLayout::computeLayout(QRectF(QPointF(0, 0), area), list);
        QCOMPARE(items.size(), expected.size());
        for (qsizetype i = 0; i < items.size(); ++i) {
            QCOMPARE(items.at(i).name, expected.at(i).name);
            QCOMPARE(items.at(i).size, expected.at(i).size);
            const QRectF got = items.at(i).rect;
            const QRectF want = expected.at(i).rect;
            // QCOMPARE compares doubles fuzzily. The explicit == demands exactly equal rectangles,
            // so the fast search must do the same arithmetic as the reference.
            QVERIFY2(got.x() == want.x() && got.y() == want.y() && got.width() == want.width()
                         && got.height() == want.height(),
                     qPrintable(QStringLiteral("tile %1").arg(i)));
        }
    }

    void tilesComeOutLargestFirstAndStable()
    {
        const QList<TreemapItem> items = TreemapLayout::computeLayout(
            QRectF(0, 0, 1000, 300), entries({5, 20, 5, 100, 5}));
        QStringList names;
        for (const TreemapItem &item : items)
            names.append(item.name);
        // Sizes {5, 20, 5, 100, 5} come out as indices 3 and 1 first, then the three 5s in their
        // input order 0, 2, 4.
        QCOMPARE(names, QStringList({"3", "1", "0", "2", "4"}));
        double area = 0;
        for (const TreemapItem &item : items)
            area += item.rect.width() * item.rect.height();
        QCOMPARE(area, 1000.0 * 300.0);
    }

    // Merging starts at depth 32, which takes 34 blocks: a chain of halving sizes peels one block per cut.
    void deepChainsMergeIntoOther_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<QString>("lastName");
        QTest::addColumn<double>("lastSize");
        QTest::newRow("33 blocks, no merge") << 33 << 33 << QStringLiteral("0") << 1.0;
        QTest::newRow("34 blocks, the last two merge") << 34 << 33 << QStringLiteral("Other") << 3.0;
        QTest::newRow("36 blocks") << 36 << 33 << QStringLiteral("Other") << 15.0;
    }

    void deepChainsMergeIntoOther()
    {
        QFETCH(int, count);
        QFETCH(int, tiles);
        QFETCH(QString, lastName);
        QFETCH(double, lastSize);
        QList<TreemapEntry> list;
        // Sizes run 2^(count-1) down to 1. Each block exceeds all smaller ones together, so each
        // cut peels off one block. With 34 blocks, cuts peel "33" down to "2", and at depth 32 the
        // blocks "1" and "0" merge into "Other" of size 3 with colour "1".
        for (int power = count - 1; power >= 0; --power)
            list.append({QString::number(power), std::ldexp(1.0, power), QString::number(power)});
        const QList<TreemapItem> items = TreemapLayout::computeLayout(QRectF(0, 0, 1000, 1000), list);
        QCOMPARE(items.size(), tiles);
        QCOMPARE(items.constLast().name, lastName);
        QCOMPARE(items.constLast().size, lastSize);
        // The merged tile takes its largest entry's colour.
        QCOMPARE(items.constLast().color, lastName == u"Other" ? QString::number(int(std::log2(lastSize + 1)) - 1)
                                                               : lastName);
        // The tile before the last is the block one power above the merged ones. For 36 blocks the
        // merge holds 8+4+2+1 = 15, int(log2 15)+1 gives "4", and the colour check above gives
        // log2 16 - 1 = "3".
        QCOMPARE(items.at(items.size() - 2).name, QString::number(int(std::log2(lastSize)) + 1));
    }

    void largeLayoutsCoverTheArea()
    {
        QList<TreemapEntry> list;
        for (int i = 0; i < 5000; ++i)
            list.append({QString::number(i), double((i * 7919) % 1000 + 1), QStringLiteral("58a6ff")});
        const QList<TreemapItem> items = TreemapLayout::computeLayout(QRectF(0, 0, 1280, 800), list);
        double area = 0;
        for (const TreemapItem &item : items)
            area += item.rect.width() * item.rect.height();
        // The 5000 sizes are all at least 1. The tiles must cover the area to within rounding, and
        // merging can only lower the tile count.
        QVERIFY(std::abs(area - 1280.0 * 800.0) < 1e-3);
        QVERIFY(items.size() <= list.size());
    }

    void labelsNeedRoom_data()
    {
        QTest::addColumn<QSizeF>("tile");
        QTest::addColumn<bool>("name");
        QTest::addColumn<bool>("size");
        // Rows sit on either side of the limits: 60 by 40 and 60 by 43 differ only in height and
        // gain the size line, while 50 and 56 wide decide the name. The tile is placed at (10,
        // 10), so the limits must not depend on its origin.
        QTest::newRow("50 x 60: size only") << QSizeF(50, 60) << false << true;
        QTest::newRow("60 x 40: name only") << QSizeF(60, 40) << true << false;
        QTest::newRow("60 x 43: both") << QSizeF(60, 43) << true << true;
        QTest::newRow("45 x 45: neither") << QSizeF(45, 45) << false << false;
        QTest::newRow("56 x 29: name") << QSizeF(56, 29) << true << false;
        QTest::newRow("55 x 100: size") << QSizeF(55, 100) << false << true;
    }

    void labelsNeedRoom()
    {
        QFETCH(QSizeF, tile);
        QFETCH(bool, name);
        QFETCH(bool, size);
        const TreemapLayout::Labels labels = TreemapLayout::tileLabels(QRectF(QPointF(10, 10), tile));
        QCOMPARE(labels.name, name);
        QCOMPARE(labels.size, size);
    }

    void tapsMapTilesToBlocksByPosition()
    {
        TreemapView view;
        view.resize(300, 100);
        // The zero-size block is given first but laid out last, so tile indices differ from block
        // order. Tile 1 is "b", which is blocks.at(2).
        const QList<StorageCategory> blocks = categories({"small", "a", "b", "c"}, {0, 5, 5, 5});
        view.setCategories(blocks);
        QList<StorageCategory> tapped;
        // No handler is set yet, so this tap reaches nothing and cannot be counted later.
        view.handleTap(1); // no handler yet: nothing
        view.setOnTap([&](const StorageCategory &block) { tapped.append(block); });

        // The empty block gets the empty second tile of the last pair.
        QCOMPARE(view.items().size(), 4);
        QCOMPARE(view.items().at(1).name, QStringLiteral("b"));
        QCOMPARE(view.items().at(3).rect.width(), 0.0);
        view.handleTap(1);
        // Indices past the last tile and negative indices are ignored, so only the tap on tile 1
        // reaches the handler.
        view.handleTap(4); // beyond the blocks
        view.handleTap(-1);
        QCOMPARE(tapped.size(), 1);
        QCOMPARE(tapped.first().id, blocks.at(2).id);

        // A real click on the third tile.
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // A real click at the centre of tile 2 reaches the same handler with block "c".
        QTest::mouseClick(&view, Qt::LeftButton, {}, view.items().at(2).rect.center().toPoint());
        QCOMPARE(tapped.size(), 2);
        QCOMPARE(tapped.last().id, blocks.at(3).id);
    }

    void hoverFollowsThePointer()
    {
        TreemapView view;
        view.resize(400, 200);
        view.setCategories(categories({"a", "b"}, {3, 1}));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(!view.hoveredIndex());
        // A 3:1 split of 400 by 200 gives tiles spanning x 0 to 300 and 300 to 400, so x = 350
        // lies in tile 1. The shared edge at x = 300 maps to no tile.
        QTest::mouseMove(&view, QPoint(350, 100));
        QTRY_COMPARE(view.hoveredIndex(), std::optional<int>(1));
        QCOMPARE(view.tileAt(QPointF(300, 100)), -1); // the gap between tiles
        view.setHovered(false, -1);
        QVERIFY(!view.hoveredIndex());
        // New blocks start without a highlight.
        view.setHovered(true, 0);
        view.setCategories(categories({"c"}, {1}));
        QVERIFY(!view.hoveredIndex());
    }

    void tilesTooThinToDrawKeepTheirIndex()
    {
        TreemapView view;
        view.resize(1000, 100);
        // With sizes 1000:1:1 in 1000 by 100, the middle tile comes out under two pixels on a
        // side. tileAt skips it, but handleTap(2) still maps to "last", so skipping a tile shifts
        // no index.
        view.setCategories(categories({"big", "thin", "last"}, {1000, 1, 1}));
        QCOMPARE(view.items().size(), 3);
        const QRectF thin = view.items().at(1).rect;
        QVERIFY(thin.width() < 2 || thin.height() < 2);
        QCOMPARE(view.tileAt(thin.center()), -1);
        QList<QString> tapped;
        view.setOnTap([&](const StorageCategory &block) { tapped.append(block.name); });
        view.handleTap(2);
        QCOMPARE(tapped, QList<QString>{"last"});
    }

    void namesStayOnOneLine()
    {
        // Line feed and line separator each become U+23CE and carriage return becomes U+21B5, so a
        // name never breaks across lines.
        QCOMPARE(TreemapView::singleLine(QStringLiteral("two\nlines\r\u2028three")),
                 QStringLiteral("two\u23CElines\u21B5\u23CEthree"));
    }
};

QUILLMERE_TEST(TreemapLayoutTest)
#include "tst_TreemapLayout.moc"
