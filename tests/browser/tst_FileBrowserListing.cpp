#include "AccessibleEvents.h"
#include "FileBrowserFixture.h"
#include "TestRegistry.h"

#include "browser/BrowserStatusBar.h"
#include "browser/FileListModel.h"
#include "browser/FileListView.h"
#include "foundation/DisplayLocale.h"

#include <QAbstractItemModelTester>
#include <QCollator>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using FileBrowserFixture::Fixture;
using FileBrowserFixture::settled;

namespace {

// count empty files "n-<i>.txt" in folder, made without a look at each, so a large listing is cheap to make.
void makeFiles(const QString &folder, int count)
{
    const QByteArray root = FileName::encode(folder);
    for (int i = 0; i < count; ++i) {
        const int fd = ::open((root + "/n-" + QByteArray::number((i * 7919) % count) + ".txt").constData(),
                              O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        QVERIFY(fd >= 0);
        ::close(fd);
    }
}

QStringList shownNames(const FileBrowserModel &model)
{
    QStringList names;
    for (qsizetype row = 0; row < model.rowCount(); ++row)
        names.append(model.itemAt(row).name);
    return names;
}

} // namespace

// A folder is listed on a worker and its rows come a part at a time; a large listing is ordered on a worker too.
class FileBrowserListingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aLargeFolderComesInPartsAndThenInOrder()
    {
        TestSettings settings;
        FixtureTree tree;
        const int count = int(FileBrowserModel::OrderAtOnceLimit) + 3000;
        makeFiles(tree.root(), count);
        tree.folder("zz-folder");
        FileBrowserModel model;
        FileListModel rows(&model);
        QAbstractItemModelTester tester(&rows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy appended(&model, &FileBrowserModel::rowsAppended);
        QSignalSpy finished(&model, &FileBrowserModel::listingFinished);

        model.navigate(tree.root(), true);
        QVERIFY(model.isListing());
        QCOMPARE(model.currentPath(), tree.root());
        QVERIFY(finished.wait(30000));
        QVERIFY(!appended.isEmpty());
        QVERIFY(settled(&model));
        QCOMPARE(model.rowCount(), count + 1);
        QCOMPARE(rows.rowCount(), count + 1);

        // Folders first, then by name as the collator orders them.
        QStringList expected = shownNames(model).mid(1);
        const QCollator collator = DisplayLocale::nameCollator();
        std::stable_sort(expected.begin(), expected.end(),
                         [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
        expected.prepend(QStringLiteral("zz-folder"));
        QCOMPARE(shownNames(model), expected);

        // A new order and a filter of a large listing are made on a worker: the rows keep theirs meanwhile.
        QSignalSpy reordered(&model, &FileBrowserModel::orderChanged);
        model.setSortAscending(false);
        QVERIFY(model.isOrdering());
        QCOMPARE(model.itemAt(1).name, expected.at(1));
        QVERIFY(reordered.wait(30000));
        QCOMPARE(model.itemAt(1).name, expected.constLast());
        QCOMPARE(model.rowOfPath(tree.path(expected.constLast())), 1);
        model.setFilterText(QStringLiteral("N-1234."));
        QVERIFY(settled(&model));
        QCOMPARE(shownNames(model), QStringList{QStringLiteral("n-1234.txt")});
        QCOMPARE(rows.rowCount(), 1);
    }

    // What the model is asked while it lists: another folder's rows are gone at once and its parts never come; the
    // same folder listed again keeps its rows until the new ones are there.
    void rowsBelongToTheFolderShown()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.folder("big");
        makeFiles(tree.path("big"), 20000);
        tree.file("small/one.txt", 1);
        tree.file("small/two.txt", 1);
        FileBrowserModel model;

        model.navigate(tree.path("big"), true);
        model.navigate(tree.path("small"), true);
        QCOMPARE(model.itemCount(), 0);
        QVERIFY(settled(&model));
        QCOMPARE(shownNames(model), (QStringList{"one.txt", "two.txt"}));
        QCOMPARE(model.indexOfPath(tree.path("big/n-1.txt")), -1);

        model.refresh();
        QVERIFY(model.isListing());
        QCOMPARE(shownNames(model), (QStringList{"one.txt", "two.txt"}));
        QVERIFY(settled(&model));
        QCOMPARE(model.rowOfPath(tree.path("small/two.txt")), 1);
        QCOMPARE(model.itemAt(1).path, tree.path("small/two.txt"));
    }

    // Return on a folder: once its rows have come the listing has the keys, and the folder is heard with its count.
    void aFolderOpenedWithReturnIsHeard()
    {
        Fixture fixture;
        fixture.tree.file("Docs/inside.txt", 1);
        fixture.tree.file("Docs/other.txt", 1);
        QVERIFY(fixture.open());
        FileListView *list = fixture.page->listView();
        list->setFocus();
        QTRY_VERIFY(list->hasFocus());
        fixture.model()->handleClick(fixture.item("Docs"), Qt::NoModifier);

        const AccessibleEvents heard;
        QTest::keyClick(list, Qt::Key_Return);
        QVERIFY(settled(fixture.model()));
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QTRY_COMPARE(heard.announcedIn(fixture.page.get()), QStringList{QStringLiteral("Docs, 2 items")});
        QVERIFY(list->hasFocus());
        QCOMPARE(fixture.page->statusBar()->listingLine(), QStringLiteral("Docs, 2 items"));
    }

    // An empty folder says so; one that cannot be read (gone, or a file in its place) says that instead, and is heard
    // so when opened with Return.
    void aFolderWithoutRowsSaysWhy_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("heard");
        QTest::newRow("empty") << "Empty"
                               << "Folder is empty"
                               << "Empty, 0 items";
        QTest::newRow("gone") << "Gone"
                              << "Can't read this directory"
                              << "Gone, can't be read";
        QTest::newRow("a file in its place") << "a.txt"
                                             << "Can't read this directory"
                                             << "a.txt, can't be read";
    }
    void aFolderWithoutRowsSaysWhy()
    {
        QFETCH(QString, folder);
        QFETCH(QString, message);
        QFETCH(QString, heard);
        Fixture fixture;
        fixture.tree.folder("Empty");
        QVERIFY(fixture.open());
        fixture.model()->navigate(fixture.path(folder), true);
        QVERIFY(settled(fixture.model()));
        FileListView *list = fixture.page->listView();
        QCOMPARE(list->emptyMessage(), message);
        QCOMPARE(fixture.model()->isUnreadable(), message != u"Folder is empty");
        QCOMPARE(fixture.page->statusBar()->listingLine(), heard);
    }

    void aTrashMoveIsHeard()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        const AccessibleEvents heard;
        fixture.model()->trashItem(fixture.item("a.txt"));
        QTRY_COMPARE(heard.announcedIn(fixture.page.get()),
                     QStringList{QStringLiteral("Moved \u201ca.txt\u201d to the Trash")});
        QVERIFY(settled(fixture.model()));
        fixture.model()->setSelected(FileBrowserFixture::paths(fixture, {"b.txt", "c.txt"}));
        fixture.model()->trashSelected();
        QTRY_COMPARE(heard.announcedIn(fixture.page.get()).constLast(), QStringLiteral("Moved 2 items to the Trash"));
        QVERIFY(settled(fixture.model()));
        QCOMPARE(fixture.shownNames(), (QStringList{"Docs", "d.txt", "e.txt"}));
    }
};

QUILLMERE_TEST(FileBrowserListingTest)
#include "tst_FileBrowserListing.moc"
