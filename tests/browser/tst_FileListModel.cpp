/*
 * Checks that FileListModel mirrors a FileBrowserModel: rows, order, filter, selection and folder
 * sizes all come from the browser it wraps. A Fixture builds a small tree, a fake size probe and
 * both models, with QAbstractItemModelTester checking every signal the list model sends. Tests
 * drive only the browser and then read the list model's rows and roles. This shows which browser
 * changes the list turns into a layoutChanged, a modelReset or a dataChanged for a single row.
 */
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "PageListing.h"
#include "PoolJobs.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileListModel.h"
#include "foundation/Theme.h"
#include "platform/JobPools.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using SortKey = FileBrowserModel::SortKey;

class FileListModelTest : public QObject
{
    Q_OBJECT

private:
    // Members are built in declaration order, so the settings and size probe exist before the
    // browser, and the list model and its tester are built on the browser above them.
    struct Fixture
    {
        TestSettings settings;
        FakeSizeProbe du;
        FixtureTree tree;
        FileBrowserModel browser;
        FileListModel model{&browser};
        QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::QtTest};

        Fixture()
        {
            // Folders measure as their name's length in kilobytes.
            du.setHandler([](const QString &path) { return qint64(path.section(u'/', -1).size()) * 1024; });
            // Files of 300, 100 and 10 bytes give a clear size order; the folders "zz" and
            // "longer" will measure 2 × 1024 = 2048 and 6 × 1024 = 6144 bytes.
            tree.file("b.txt", 300);
            tree.file("a.txt", 100);
            tree.file(".profile", 10);
            tree.folder("zz");
            tree.folder("longer");
        }
        // The destructor body runs before any member is destroyed, so waiting here lets every pool
        // job end while the browser and the probe still exist.
        ~Fixture() { PoolJobs::waitForAll(); }

        // Reads the display text of each row, top to bottom.
        QStringList shownNames() const
        {
            QStringList names;
            for (int row = 0; row < model.rowCount(); ++row)
                names.append(model.index(row).data().toString());
            return names;
        }
    };

private Q_SLOTS:
    void followsTheBrowserThroughEveryChange()
    {
        Fixture f;
        // By name, the two folders come first, then the files, with .profile before a.txt.
        f.browser.setShowHidden(true);
        f.browser.navigate(f.tree.root(), true);
        QVERIFY(PageListing::settled(f.browser));
        QCOMPARE(f.shownNames(), QStringList({"longer", "zz", ".profile", "a.txt", "b.txt"}));

        // By size, larger files come first, 300, 100 and then 10 bytes, and the two unmeasured
        // folders stay ahead of the files.
        f.browser.sortByColumn(SortKey::Size);
        QCOMPARE(f.shownNames(), QStringList({"zz", "longer", "b.txt", "a.txt", ".profile"}));
        // Rows 0 and 1 are the two folders; once measured, size orders them too, so longer at 6144
        // bytes moves ahead of zz at 2048.
        for (int row = 0; row < 2; ++row)
            f.browser.ensureFolderSize(f.browser.itemAt(row));
        // Waits up to five seconds until no folder is still being measured.
        QTRY_VERIFY_WITH_TIMEOUT(f.browser.calculatingSizes().isEmpty(), 5000);
        QCOMPARE(f.shownNames(), QStringList({"longer", "zz", "b.txt", "a.txt", ".profile"}));

        // The filter ignores case: an upper-case "O" keeps the two names holding a lower-case o
        // and drops the other three.
        f.browser.setFilterText("O");
        QCOMPARE(f.shownNames(), QStringList({"longer", ".profile"}));
        // Selecting, clearing the filter and refreshing must leave all five rows; navigating to a
        // folder that does not exist leaves none.
        f.browser.setSelected({f.tree.path("a.txt")});
        f.browser.setFilterText("");
        f.browser.refresh();
        QVERIFY(PageListing::settled(f.browser));
        QCOMPARE(f.model.rowCount(), 5);
        f.browser.navigate(f.tree.path("missing"), true);
        QVERIFY(PageListing::settled(f.browser));
        QCOMPARE(f.model.rowCount(), 0);
    }

    void persistentIndexesStayOnTheirItems()
    {
        Fixture f;
        f.browser.navigate(f.tree.root(), true);
        QVERIFY(PageListing::settled(f.browser));
        // Hidden items are not shown here, so a.txt is row 2, after the two folders.
        const QPersistentModelIndex a(f.model.indexOfPath(f.tree.path("a.txt")));
        QCOMPARE(a.row(), 2);
        QSignalSpy layout(&f.model, &QAbstractItemModel::layoutChanged);
        QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);

        // Reversing the order must be one layoutChanged with no reset, and the persistent index
        // follows a.txt to row 3, now after b.txt as well as the folders.
        f.browser.setSortAscending(false);
        QCOMPARE(layout.count(), 1);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(a.row(), 3);
        QCOMPARE(a.data(FileListModel::PathRole).toString(), f.tree.path("a.txt"));

        // A filter change resets the model instead.
        f.browser.setFilterText("a.");
        QCOMPARE(reset.count(), 1);
    }

    void sizeCellChangesAsTheFolderIsMeasured()
    {
        Fixture f;
        f.browser.navigate(f.tree.root(), true);
        QVERIFY(PageListing::settled(f.browser));
        const QModelIndex size = f.model.indexOfPath(f.tree.path("longer"));
        // Before measuring, the size cell shows a placeholder mark in the faint text colour.
        QCOMPARE(size.data(FileListModel::SizeTextRole).toString(), "\u2014");
        QCOMPARE(size.data(FileListModel::SizeColorRole).value<QColor>(), Theme::textFaint());
        QCOMPARE(size.data(Qt::AccessibleDescriptionRole).toString(), "Folder, modified Today");

        QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
        // Starting a measurement sends exactly one dataChanged, for this row only, and its roles
        // include the accessible description because that now says measuring.
        f.browser.ensureFolderSize(size.data(FileListModel::ItemRole).value<FileItem>());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex(), size);
        QCOMPARE(size.data(FileListModel::SizeTextRole).toString(), "\u2026");
        QVERIFY(size.data(FileListModel::IsCalculatingRole).toBool());
        QCOMPARE(size.data(Qt::AccessibleDescriptionRole).toString(), "Folder, measuring size, modified Today");
        QVERIFY(changed.first().at(2).value<QList<int>>().contains(Qt::AccessibleDescriptionRole));

        // The probe gives "longer" 6 × 1024 = 6144 bytes, shown as 6.0 KB; this second dataChanged
        // also moves the colour to muted.
        QTRY_COMPARE_WITH_TIMEOUT(size.data(FileListModel::SizeTextRole).toString(), "6.0 KB", 5000);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(size.data(FileListModel::SizeColorRole).value<QColor>(), Theme::textMuted());
        QCOMPARE(size.data(Qt::AccessibleDescriptionRole).toString(), "Folder, 6.0 KB, modified Today");
    }

    void rolesDescribeTheItem()
    {
        Fixture f;
        f.browser.setShowHidden(true);
        f.browser.navigate(f.tree.root(), true);
        QVERIFY(PageListing::settled(f.browser));
        // The clock runs two days ahead, so files just written read as modified two days ago.
        f.model.setClock([] { return QDateTime::currentDateTime().addDays(2); });

        const QModelIndex text = f.model.indexOfPath(f.tree.path("b.txt"));
        QCOMPARE(text.data(FileListModel::SymbolRole).toString(), "doc.text.fill");
        QCOMPARE(text.data(FileListModel::SymbolColorRole).value<QColor>(), Theme::orange());
        QCOMPARE(text.data(Qt::ForegroundRole).value<QColor>(), Theme::textPrimary());
        QVERIFY(!text.data(FileListModel::IsHiddenRole).toBool());
        QCOMPARE(text.data().toString(), "b.txt");
        QCOMPARE(text.data(FileListModel::SizeTextRole).toString(), "300 B");
        QCOMPARE(text.data(FileListModel::ModifiedTextRole).toString(), "2 days ago");
        // What a screen reader says after the name.
        QCOMPARE(text.data(Qt::AccessibleDescriptionRole).toString(), "Text File, 300 B, modified 2 days ago");

        // A dot name is hidden: muted colour, italic font and ", hidden" at the end of its
        // description, and its kind is the part after the dot upper-cased.
        const QModelIndex dot = f.model.indexOfPath(f.tree.path(".profile"));
        QVERIFY(dot.data(FileListModel::IsHiddenRole).toBool());
        QCOMPARE(dot.data(Qt::ForegroundRole).value<QColor>(), Theme::textMuted());
        QVERIFY(dot.data(Qt::FontRole).value<QFont>().italic());
        QCOMPARE(dot.data(Qt::AccessibleDescriptionRole).toString(), "PROFILE File, 10 B, modified 2 days ago, hidden");

        QVERIFY(!text.data(FileListModel::IsSelectedRole).toBool());
        f.browser.setSelected({f.tree.path("b.txt")});
        QVERIFY(text.data(FileListModel::IsSelectedRole).toBool());
        // A path that has no row gives an invalid index.
        QVERIFY(!f.model.indexOfPath(f.tree.path("nothing")).isValid());
    }

    // A screen reader hears a name with a line break on one line, as the row draws it; the row keeps the name.
    void oddNameIsSpokenOnOneLine()
    {
        Fixture f;
        f.tree.file("two\nlines.txt", 5);
        f.browser.navigate(f.tree.root(), true);
        QVERIFY(PageListing::settled(f.browser));
        const QModelIndex odd = f.model.indexOfPath(f.tree.path("two\nlines.txt"));
        QVERIFY(odd.isValid());
        QCOMPARE(odd.data().toString(), QStringLiteral("two\nlines.txt"));
        // The line break becomes a single mark character, while a plain name is spoken unchanged.
        QCOMPARE(odd.data(Qt::AccessibleTextRole).toString(), QStringLiteral("two\u23CElines.txt"));
        QCOMPARE(f.model.indexOfPath(f.tree.path("b.txt")).data(Qt::AccessibleTextRole).toString(), "b.txt");
    }
};

QUILLMERE_TEST(FileListModelTest)
#include "tst_FileListModel.moc"
