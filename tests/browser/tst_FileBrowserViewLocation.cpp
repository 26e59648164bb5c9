/*
 * Qt Test cases for the location area of the file browser toolbar: how the path editor reads typed
 * text, how the not-found banner appears, is announced and clears, and how the breadcrumb bar
 * navigates and scrolls. Each test opens a fresh Fixture with the locale fixed to US English and
 * drives the page by key presses, clicks and wheel events. Results are read from the model
 * (current path, history, selection, editing state) and from widget state such as visibility,
 * colours and scroll values. The path-editor test is data driven: every row starts at the fixture
 * root, submits one text, and then follows either the opened branch or the not-found branch.
 */
#include "AccessibleEvents.h"
#include "FileBrowserFixture.h"
#include "TestRegistry.h"

#include "browser/BreadcrumbBar.h"
#include "browser/FileBrowserToolbar.h"
#include "browser/PathEditorBox.h"
#include "browser/PathErrorBanner.h"
#include "browser/SymbolButton.h"

#include <QAccessible>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

namespace {

using FileBrowserFixture::Fixture;
using FileBrowserFixture::paths;

} // namespace

class FileBrowserViewLocationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // Only "%r" is substituted in this test; a row's "opened" of "." stands for the root itself.
    void pathEditorOpensWhatTheTextNames_data()
    {
        // "%r" stands for the fixture's root, "%h" for the home folder (the root as well).
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // relative to the root; empty: not found
        QTest::addColumn<QString>("selected"); // relative to the root
        QTest::addColumn<QString>("error"); // the banner's path when not found
        // Whitespace around the text is trimmed before the path is resolved.
        QTest::newRow("spaces around") << "  %r/Docs  "
                                       << "Docs"
                                       << ""
                                       << "";
        // A lone tilde opens the home folder, which is the root here, so "opened" is ".".
        QTest::newRow("tilde alone") << "~"
                                     << "."
                                     << ""
                                     << "";
        QTest::newRow("tilde and path") << "~/Docs"
                                        << "Docs"
                                        << ""
                                        << "";
        // A file URL is percent-decoded, so %20 reaches the folder named "with space".
        QTest::newRow("file URL with escapes") << "file://%r/with%20space"
                                               << "with space"
                                               << ""
                                               << "";
        QTest::newRow("double quotes") << "\"%r/Docs\""
                                       << "Docs"
                                       << ""
                                       << "";
        QTest::newRow("single quotes") << "'%r/Docs'"
                                       << "Docs"
                                       << ""
                                       << "";
        // A quote on only one side is not stripped, so the raw text is reported as not found.
        QTest::newRow("one-sided quote") << "\"%r/Docs"
                                         << ""
                                         << ""
                                         << "\"%r/Docs";
        // Matching quotes are stripped, but the tilde inside them is not expanded, so "~/Docs" is
        // reported.
        QTest::newRow("quoted tilde") << "\"~/Docs\""
                                      << ""
                                      << ""
                                      << "~/Docs";
        // A file path opens its containing folder and selects the file.
        QTest::newRow("file opens its folder") << "%r/Docs/inside.txt"
                                               << "Docs"
                                               << "Docs/inside.txt"
                                               << "";
        // Text that is not absolute is not resolved against the current folder and is reported as
        // not found.
        QTest::newRow("relative text") << "Docs"
                                       << ""
                                       << ""
                                       << "Docs";
        QTest::newRow("missing") << "%r/nothing/here"
                                 << ""
                                 << ""
                                 << "%r/nothing/here";
        // Blank input also takes the not-found branch, with an empty path after the banner's
        // prefix.
        QTest::newRow("empty") << "   "
                               << ""
                               << ""
                               << "";
    }
    void pathEditorOpensWhatTheTextNames()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, selected);
        QFETCH(QString, error);
        Fixture fixture;
        fixture.tree.folder("with space");
        fixture.tree.file("Docs/inside.txt", 1);
        QVERIFY(fixture.open());
        // Visiting Docs and returning to the root gives the history several entries, and every row
        // starts from the root.
        fixture.model()->navigate(fixture.path("Docs"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        fixture.model()->navigate(fixture.tree.root(), true);
        QVERIFY(PageListing::settled(fixture.model()));
        const QString root = fixture.tree.root();
        typed.replace("%r", root);
        error.replace("%r", root);
        FileBrowserToolbar *toolbar = fixture.page->toolbar();

        // Ctrl+L opens the editor: the location area swaps the breadcrumb for the editor, and the
        // edit button changes symbol and tooltip.
        QTest::keyClick(fixture.page.get(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(fixture.model()->editingPath());
        QCOMPARE(toolbar->locationArea(), static_cast<QWidget *>(toolbar->pathEditor()));
        QCOMPARE(toolbar->editPathButton()->symbol(), QStringLiteral("chevron.right"));
        QCOMPARE(toolbar->editPathButton()->toolTip(), QStringLiteral("Exit path editor"));
        QLineEdit *field = toolbar->pathEditor()->field();
        // The field opens prefilled with the folder currently shown.
        QCOMPARE(field->text(), root);
        QTRY_VERIFY(field->hasFocus());
        field->clear();
        QTest::keyClicks(field, typed);
        QTest::keyClick(field, Qt::Key_Return);

        // Not found: the editor stays open, the current folder is unchanged, and the banner shows
        // the message while the editor's border turns red.
        if (opened.isEmpty()) {
            QVERIFY(fixture.model()->editingPath());
            QCOMPARE(fixture.model()->currentPath(), root);
            QVERIFY(fixture.page->pathErrorBanner()->isVisible());
            QCOMPARE(fixture.page->pathErrorBanner()->message(), QStringLiteral("Path not found: ") + error);
            QCOMPARE(toolbar->pathEditor()->borderColor().rgb(), QColor("#da3633").rgb());
            return;
        }
        const QString folder = opened == "." ? root : fixture.path(opened);
        QVERIFY(!fixture.model()->editingPath());
        QCOMPARE(toolbar->locationArea(), static_cast<QWidget *>(toolbar->breadcrumb()));
        QVERIFY(fixture.page->pathErrorBanner()->isHidden());
        QCOMPARE(fixture.model()->currentPath(), folder);
        // The folder that was opened becomes the last entry of the history.
        QCOMPARE(fixture.model()->history().constLast(), folder);
        // Only the file row expects a selection, the file itself, which is also the anchor.
        const QSet<QString> expected = selected.isEmpty() ? QSet<QString>() : paths(fixture, {selected});
        QCOMPARE(fixture.model()->selected(), expected);
        if (!selected.isEmpty())
            QCOMPARE(fixture.model()->lastSelected().value_or(QString()), fixture.path(selected));
    }

    void pathErrorClearsOnEditAndEscape()
    {
        Fixture fixture;
        QVERIFY(fixture.open());
        FileBrowserToolbar *toolbar = fixture.page->toolbar();
        PathErrorBanner *banner = fixture.page->pathErrorBanner();
        QLineEdit *field = toolbar->pathEditor()->field();
        // Opens the editor only when it is closed, submits a path that does not exist, and asserts
        // that the banner is shown.
        const auto submitMissing = [&] {
            if (!fixture.model()->editingPath())
                toolbar->editPathButton()->click();
            field->clear();
            QTest::keyClicks(field, "/no/such/place");
            QTest::keyClick(field, Qt::Key_Return);
            QVERIFY(banner->isVisible());
        };

        // Heard as it appears, while the keyboard stays in the field.
        {
            // The block limits what heard records to this one submission; the banner's message is
            // announced exactly once in its window.
            const AccessibleEvents heard;
            submitMissing();
            QCOMPARE(heard.announcedIn(banner->window()),
                     QStringList{QStringLiteral("Path not found: /no/such/place")});
            // The banner is exposed to accessibility as a notification whose name is the full
            // message, while focus stays in the field.
            QCOMPARE(QAccessible::queryAccessibleInterface(banner)->role(), QAccessible::Notification);
            QCOMPARE(QAccessible::queryAccessibleInterface(banner)->text(QAccessible::Name),
                     QStringLiteral("Path not found: /no/such/place"));
            QVERIFY(field->hasFocus());
        }
        // Any edit to the field hides the banner and restores the editor's normal blue border.
        QTest::keyClick(field, Qt::Key_X);
        QVERIFY(banner->isHidden());
        QCOMPARE(toolbar->pathEditor()->borderColor().rgb(), QColor("#58a6ff").rgb());

        // Ctrl+L closes the editor and leaves the banner until it is dismissed.
        submitMissing();
        // Ctrl+L closes the editor but leaves the banner up until its dismiss button is clicked.
        QTest::keyClick(fixture.page.get(), Qt::Key_L, Qt::ControlModifier);
        QVERIFY(!fixture.model()->editingPath());
        QVERIFY(banner->isVisible());
        banner->dismissButton()->click();
        QVERIFY(banner->isHidden());

        submitMissing();
        QTRY_VERIFY(field->hasFocus());
        // Escape both closes the editor and hides the banner, and resets the path input to the
        // folder shown, discarding the typed text.
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!fixture.model()->editingPath());
        QVERIFY(banner->isHidden());
        QCOMPARE(fixture.model()->pathInput(), fixture.tree.root());

        // Reopening fills the field with the folder shown, whatever was typed before.
        toolbar->editPathButton()->click();
        QCOMPARE(field->text(), fixture.tree.root());
        toolbar->pathEditor()->cancelButton()->click();
        QVERIFY(!fixture.model()->editingPath());
    }

    void breadcrumbStepsOpenTheirFolders()
    {
        Fixture fixture;
        // A nested folder with a non-ASCII name, so the last segment's label must keep the umlaut.
        fixture.tree.folder("Docs/Deep Näme");
        QVERIFY(fixture.open());
        fixture.model()->navigate(fixture.path("Docs/Deep Näme"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        BreadcrumbBar *bar = fixture.page->toolbar()->breadcrumb();
        const QList<FileBrowserModel::PathComponent> components = fixture.model()->pathComponents();
        // The bar has one segment per path component; the current folder's segment is drawn
        // brighter than its ancestors.
        QCOMPARE(bar->segments().size(), components.size());
        QCOMPARE(bar->segments().constLast()->label(), QStringLiteral("Deep Näme"));
        QCOMPARE(bar->segments().constLast()->currentColor().rgb(), QColor("#e6edf3").rgb());
        QCOMPARE(bar->segments().first()->currentColor().rgb(), QColor("#8b949e").rgb());

        // Clicking the second-to-last segment opens its folder, Docs, enables Back, and drops one
        // segment once the bar is rebuilt.
        bar->segments().at(components.size() - 2)->click();
        QCOMPARE(fixture.model()->currentPath(), fixture.path("Docs"));
        QVERIFY(fixture.page->toolbar()->backButton()->isEnabled());
        QTRY_COMPARE(bar->segments().size(), components.size() - 1);

        // The root button opens "/", which has no segments; Up stays enabled, but clicking it
        // there stays on "/".
        bar->rootButton()->click();
        QCOMPARE(fixture.model()->currentPath(), QStringLiteral("/"));
        QTRY_VERIFY(bar->segments().isEmpty());
        QVERIFY(fixture.page->toolbar()->upButton()->isEnabled());
        fixture.page->toolbar()->upButton()->click();
        QCOMPARE(fixture.model()->currentPath(), QStringLiteral("/"));

        // A click beside the steps opens the path editor on the folder shown.
        QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, QPoint(bar->viewport()->width() - 3, 5));
        QVERIFY(fixture.model()->editingPath());
        QCOMPARE(fixture.page->toolbar()->pathEditor()->field()->text(), QStringLiteral("/"));
    }

    // A long path starts at the root end, and the bar moves only when the user moves it: never by itself when the
    // folder or the width changes.
    void breadcrumbStartsAtTheRootAndScrollsOnlyWhenTold()
    {
        Fixture fixture;
        // Three long names inside a 900x700 window make the bar wider than its viewport, so its
        // scroll range becomes positive.
        const QString deep = "a rather long folder name/another long folder name/the folder shown now";
        fixture.tree.folder(deep + "/inner");
        QVERIFY(fixture.open(QSize(900, 700)));
        BreadcrumbBar *bar = fixture.page->toolbar()->breadcrumb();
        QScrollBar *scroll = bar->horizontalScrollBar();
        fixture.model()->navigate(fixture.path(deep), true);
        QVERIFY(PageListing::settled(fixture.model()));
        QTRY_VERIFY(scroll->maximum() > 0);
        // Lets pending layout and scroll work run before checking that the bar still sits at its
        // start.
        QCoreApplication::processEvents();
        QCOMPARE(scroll->value(), 0);
        // The root button is the first step in view; the current folder's name lies beyond the right edge.
        QCOMPARE(bar->rootButton()->mapTo(bar->viewport(), QPoint(0, 0)).x(), 0);
        const SymbolButton *last = bar->segments().constLast();
        QCOMPARE(last->label(), QStringLiteral("the folder shown now"));
        QVERIFY(last->mapTo(bar->viewport(), QPoint(last->width(), 0)).x() > bar->viewport()->width());

        // A narrower window leaves the start where it is.
        fixture.page->resize(fixture.page->width() - 20, fixture.page->height());
        QCoreApplication::processEvents();
        QCOMPARE(scroll->value(), 0);

        // The wheel reaches the end; neither a resize nor the next folder moves the bar from where the user left it.
        QWheelEvent wheel(QPointF(5, 5), bar->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -4000),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(bar->viewport(), &wheel);
        QCOMPARE(scroll->value(), scroll->maximum());
        const int scrolled = scroll->value();
        fixture.page->resize(fixture.page->width() - 20, fixture.page->height());
        QCoreApplication::processEvents();
        QCOMPARE(scroll->value(), scrolled);
        // Going one folder deeper adds a segment and widens the range, yet the value stays where
        // the wheel left it.
        fixture.model()->navigate(fixture.path(deep + "/inner"), true);
        QVERIFY(PageListing::settled(fixture.model()));
        QTRY_VERIFY(scroll->maximum() > scrolled);
        QCOMPARE(scroll->value(), scrolled);
    }
};

QUILLMERE_TEST(FileBrowserViewLocationTest)
#include "tst_FileBrowserViewLocation.moc"
