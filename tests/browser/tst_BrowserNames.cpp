/*
 * Checks that a name holding control characters is drawn on one line with a visible mark for each
 * in the preview title, the last crumb, the status bar path, bookmark rows, the grid and list, and
 * the Trash alert, while reveal, navigation and trashing still use the real name. BrowserHome
 * builds a page over a temporary HOME with fake folder sizes, Trash and file viewer. showFile
 * opens a folder and selects a file. drawn() gathers the text runs of three widgets. Each odd
 * drawing is compared with the drawing of a plain name in the same spot, so only differences the
 * odd name causes are reported.
 */
#include "DrawnText.h"
#include "FakeFileViewer.h"
#include "FakeSizeProbe.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "OddNames.h"
#include "PageListing.h"
#include "PoolJobs.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/BookmarkRow.h"
#include "browser/BookmarksSidebar.h"
#include "browser/BreadcrumbBar.h"
#include "browser/BrowserStatusBar.h"
#include "browser/FileBrowserModel.h"
#include "browser/FileBrowserToolbar.h"
#include "browser/FileBrowserView.h"
#include "browser/FileListModel.h"
#include "browser/PreviewPanel.h"
#include "browser/SymbolButton.h"
#include "platform/FileName.h"
#include "platform/FileViewer.h"
#include "platform/JobPools.h"

#include <QLabel>
#include <QMessageBox>
#include <QTest>

#include <cerrno>
#include <memory>

namespace {

// A File Browser page over a temporary HOME; folders measure 4 KB at once, the Trash and the file manager are fakes.
struct BrowserHome
{
    // Fields are built in order and destroyed in reverse, so settings, the tree and HOME are in
    // place before any page exists and outlast it.
    TestSettings settings;
    FixtureTree tree;
    ScopedEnvironment environment;
    FakeSizeProbe du;
    FakeTrash trash;
    FakeFileViewer viewer;
    // Stays null until open(), so model() and drawn() need open() first.
    std::unique_ptr<FileBrowserView> page;

    BrowserHome()
    {
        // Every folder measures 4096 bytes at once, so size work on the page finishes without
        // touching the disk.
        du.setHandler([](const QString &) { return qint64(4096); });
        // The viewer is registered globally, so the destructor unsets it before this object and
        // its viewer are gone.
        FileViewer::setInstance(&viewer);
        // HOME gets the tree root's encoded bytes, so the page opens on the temporary tree.
        environment.set("HOME", FileName::encode(tree.root()));
    }
    ~BrowserHome()
    {
        // The page goes first and pool jobs are awaited before the viewer is unset, so jobs the
        // page started finish while the fakes still exist.
        page.reset();
        PoolJobs::waitForAll();
        FileViewer::setInstance(nullptr);
    }
    // Only waits for the window to become active, not for the listing; callers wait with
    // PageListing::settled where they need it.
    bool open()
    {
        page = std::make_unique<FileBrowserView>();
        page->resize(1100, 700);
        page->show();
        page->activateWindow();
        return QTest::qWaitForWindowActive(page.get());
    }
    FileBrowserModel *model() const { return page->model(); }
    // Opens folder and selects the file name in it, as a click on its row does.
    void showFile(const QString &folder, const QString &name)
    {
        model()->navigate(tree.path(folder), true);
        QVERIFY(PageListing::settled(model()));
        // The selection is set on the model directly; processing events lets the preview, crumbs
        // and status bar catch up before drawn() reads them.
        model()->setSelected({tree.path(folder + u'/' + name)});
        QCoreApplication::processEvents();
    }
    // What the preview's title, the last crumb and the status bar's path draw.
    struct Drawn
    {
        // Each list holds the runs of one widget; all three are empty when drawn() cannot find a
        // widget.
        QList<DrawnText::Run> title;
        QList<DrawnText::Run> crumb;
        QList<DrawnText::Run> path;
    };
    Drawn drawn() const
    {
        auto *title = page->previewPanel()->findChild<QLabel *>(QStringLiteral("previewName"));
        const QList<SymbolButton *> crumbs = page->toolbar()->breadcrumb()->segments();
        auto *path = page->statusBar()->findChild<QWidget *>(QStringLiteral("statusPath"));
        // A missing widget gives an empty Drawn, so the caller's isEmpty checks fail instead of a
        // null being dereferenced.
        if (!title || crumbs.isEmpty() || !path)
            return {};
        // After showFile the last crumb is the opened folder, which carries the same name as the
        // file.
        return {DrawnText::runs(title), DrawnText::runs(crumbs.last()), DrawnText::runs(path)};
    }
};

} // namespace

// The File Browser draws a name outside its rows (the preview's title, the last crumb, the status bar's path, a
// bookmark, an alert) on one line with a mark for each control character, and says it so; its actions keep
// the real name.
class BrowserNamesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the real name and the text expected in place of it.
    void previewCrumbsAndStatusPathShowANameOnOneLine_data() { OddNames::addRows(); }
    void previewCrumbsAndStatusPathShowANameOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        BrowserHome home;
        const QString plain = OddNames::plainName();
        // A file named plain inside a folder named plain gives a reference drawing in the same
        // three places.
        QVERIFY(!home.tree.file(plain + u'/' + plain, QByteArray("text")).isEmpty());
        // The folder and the file share the odd name, so the title shows it as a file and the
        // crumb shows it as a folder.
        QVERIFY(!home.tree.file(name + u'/' + name, QByteArray("text")).isEmpty());
        QVERIFY(home.open());

        home.showFile(plain, plain);
        const BrowserHome::Drawn plainDrawn = home.drawn();
        // Without a reference drawing, the comparisons below would prove nothing.
        QVERIFY(!plainDrawn.title.isEmpty() && !plainDrawn.crumb.isEmpty() && !plainDrawn.path.isEmpty());
        home.showFile(name, name);
        const BrowserHome::Drawn oddDrawn = home.drawn();

        // lineProblem returns an empty text when the odd drawing passes against the plain one, or
        // a description of the fault.
        QString problem = OddNames::lineProblem(oddDrawn.title, plainDrawn.title, {shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("preview title: ") + problem));
        problem = OddNames::lineProblem(oddDrawn.crumb, plainDrawn.crumb, {shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("crumb: ") + problem));
        problem = OddNames::lineProblem(oddDrawn.path, plainDrawn.path, {shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("status path: ") + problem));

        PreviewPanel *preview = home.page->previewPanel();
        QCOMPARE(preview->title(), shown);
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("previewName"))->accessibleName(), shown);
        QCOMPARE(preview->findChild<QLabel *>(QStringLiteral("previewName"))->toolTip(), shown);
        QCOMPARE(home.page->toolbar()->breadcrumb()->segments().last()->accessibleName(), shown);
        // The status path names the folder, spelled in its shown form.
        QCOMPARE(home.page->statusBar()->findChild<QWidget *>(QStringLiteral("statusPath"))->accessibleName(),
                 home.tree.path(shown));
        // The folder tooltip must hold no control character either.
        QVERIFY(!OddNames::hasControl(preview->findChild<QWidget *>(QStringLiteral("previewFolder"))->toolTip()));
        const qsizetype rowOfFile = home.model()->rowOfPath(home.tree.path(name + u'/' + name));
        // rowOfPath gives a qsizetype, while the list model's index takes an int.
        const QModelIndex row = home.page->listModel()->index(int(rowOfFile));
        QCOMPARE(row.data(Qt::ToolTipRole).toString(), shown);
        // The actions keep the real name.
        QCOMPARE(home.model()->currentPath(), home.tree.path(name));
        QCOMPARE(home.model()->selectedItem()->name, name);
        // Reveal hands the viewer the real file path; revealedPaths records one list for each
        // call.
        preview->revealButton()->click();
        QCOMPARE(home.viewer.revealedPaths(), QList<QStringList>{{home.tree.path(name + u'/' + name)}});

        // Bookmarks of the folders: drawn and named on one line, and they open the real folder.
        home.model()->addCurrentBookmark();
        // The odd folder is still current, so the first bookmark above is that folder; the plain
        // folder is added next as the reference row.
        home.model()->navigate(home.tree.path(plain), true);
        QVERIFY(PageListing::settled(home.model()));
        home.model()->addCurrentBookmark();
        // Rows are found by name(), which holds the real folder name; null when no row matches.
        const auto bookmarkOf = [&home](const QString &folder) -> BookmarkRow * {
            for (BookmarkRow *row : home.page->sidebar()->rows()) {
                if (row->name() == folder)
                    return row;
            }
            return nullptr;
        };
        BookmarkRow *bookmark = bookmarkOf(name);
        QVERIFY(bookmark && bookmarkOf(plain));
        QCOMPARE(bookmark->accessibleName(), shown);
        QCOMPARE(bookmark->toolTip(), home.tree.path(shown));
        problem = OddNames::lineProblem(DrawnText::runs(bookmark), DrawnText::runs(bookmarkOf(plain)), {shown});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("bookmark: ") + problem));
        // Clicking the row must navigate to the real path, not to the shown one.
        bookmark->click();
        QCOMPARE(home.model()->currentPath(), home.tree.path(name));
    }

    // Every text of the page, in the list and the grid, with an alert naming the files the Trash refused.
    void everyShownTextHoldsTheNamesOnOneLine()
    {
        // Each name is created at the root and inside the walk folder, so the root listing and the
        // folder both hold it.
        BrowserHome home;
        const QString folder = OddNames::walkFolderName();
        for (const QString &name : OddNames::walkFileNames()) {
            QVERIFY(!home.tree.file(name, QByteArray("text")).isEmpty());
            QVERIFY(!home.tree.file(folder + u'/' + name, QByteArray("text")).isEmpty());
        }
        QVERIFY(home.open());
        home.model()->navigate(home.tree.path(folder), true);
        QVERIFY(PageListing::settled(home.model()));
        // Bookmarking the folder puts its name in the sidebar too.
        home.model()->addCurrentBookmark();
        home.page->selectFirst();
        QCOMPARE(home.model()->selected(), QSet<QString>{home.model()->itemAt(0).path});
        // The preview loads after the selection; the test waits until it shows the file's text.
        QTRY_VERIFY(home.page->previewPanel()->content() == PreviewPanel::Content::Text);
        QString problem = OddNames::walkProblem(OddNames::walkShownNames());
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("list:\n") + problem));

        home.model()->setViewMode(FileBrowserModel::ViewMode::Grid);
        // Lets the grid lay out and draw before the walk reads it.
        QCoreApplication::processEvents();
        problem = OddNames::walkProblem(OddNames::walkShownNames());
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("grid:\n") + problem));

        // One refused item: its message names it; a batch lists each refused name on a line of its own.
        const QString first = OddNames::walkFileNames().first();
        const QString path = home.tree.path(folder + u'/' + first);
        home.showFile(folder, first);
        // The fake Trash then refuses with EACCES and this message, which holds the real path.
        home.trash.setFailure(EACCES, QStringLiteral("Couldn't move %1 to the Trash").arg(path));
        home.model()->trashItem(*home.model()->selectedItem());
        QTRY_VERIFY(home.page->errorAlert() && home.page->errorAlert()->isVisible());
        // Only the first file was refused, so only its shown name is checked.
        problem = OddNames::walkProblem({OddNames::walkShownNames().first()});
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("alert of one item:\n") + problem));
        home.page->errorAlert()->accept();
        // Waiting until the alert is gone ensures the next alert found is a new one.
        QTRY_VERIFY(!home.page->errorAlert());

        QSet<QString> all;
        for (const QString &name : OddNames::walkFileNames())
            all.insert(home.tree.path(folder + u'/' + name));
        home.model()->setSelected(all);
        home.model()->trashSelected();
        QTRY_VERIFY(home.page->errorAlert() && home.page->errorAlert()->isVisible());
        // Three newlines split a heading from one line for each of the three names walked below.
        QCOMPARE(home.page->errorAlert()->text().count(u'\n'), 3);
        problem = OddNames::walkProblem(OddNames::walkShownNames().mid(0, 3));
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("alert of a batch:\n") + problem));
        // The single request from above plus one for each file in the batch; the single one comes
        // first.
        QCOMPARE(home.trash.requestedPaths().size(), 4);
        QCOMPARE(home.trash.requestedPaths().first(), path);
        home.page->errorAlert()->accept();
    }
};

QUILLMERE_TEST(BrowserNamesTest)
#include "tst_BrowserNames.moc"
