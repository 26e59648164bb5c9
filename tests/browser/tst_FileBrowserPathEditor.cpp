/*
 * Checks the path editor. Typed text is cleaned (spaces, a final line break, matching quotes, a
 * tilde, file URLs) and then opened: a folder is navigated to with history, a file opens its
 * folder with the file selected, and text that leads nowhere leaves an error banner while editing
 * goes on. HOME is pointed at a fixture folder through ScopedEnvironment, so tilde expansion has a
 * known result. It also checks convertPathInput on URLs whose names are not UTF-8, and how begin,
 * toggle, cancel, close and dismiss change the editing flag, the text and the banner.
 */
#include "FixtureTree.h"
#include "PageListing.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "platform/FileName.h"

#include <QTest>

// In the tables "@" stands for the fixture root and "%" for the fixture home.
class FileBrowserPathEditorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void submitOpensFoldersAndFiles_data()
    {
        // Text as typed, with "@" put in before use; in the other columns both markers are
        // expanded.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("opened"); // empty: not found
        QTest::addColumn<QString>("selected");
        // The banner text expected when nothing opens; it is the cleaned text, not the raw input.
        QTest::addColumn<QString>("error");

        // Spaces on both sides are trimmed before the lookup.
        QTest::newRow("padded with spaces") << "  @/docs  "
                                            << "@/docs"
                                            << ""
                                            << "";
        QTest::newRow("trailing line break") << "@/docs\n"
                                             << "@/docs"
                                             << ""
                                             << "";
        QTest::newRow("tilde alone") << "~"
                                     << "%"
                                     << ""
                                     << "";
        QTest::newRow("tilde and a folder") << "~/Documents"
                                            << "%/Documents"
                                            << ""
                                            << "";
        // The URL's escapes are decoded and its trailing slash is dropped, so "my%20docs/" opens
        // the folder "my docs".
        QTest::newRow("file URL with an escaped space") << "file://@/my%20docs/"
                                                        << "@/my docs"
                                                        << ""
                                                        << "";
        QTest::newRow("double quotes") << "\"@/docs\""
                                       << "@/docs"
                                       << ""
                                       << "";
        QTest::newRow("single quotes") << "'@/docs'"
                                       << "@/docs"
                                       << ""
                                       << "";
        // A file is not opened itself: its folder is listed, and the file becomes both the
        // selection and the last-selected item.
        QTest::newRow("a file opens its folder selected") << "@/docs/report.pdf"
                                                          << "@/docs"
                                                          << "@/docs/report.pdf"
                                                          << "";
        QTest::newRow("a link to a folder opens as a folder") << "@/link"
                                                              << "@/link"
                                                              << ""
                                                              << "";
        // The selection is the link's own path, not that of the file it points to.
        QTest::newRow("a link to a file selects the link") << "@/my docs/filelink"
                                                           << "@/my docs"
                                                           << "@/my docs/filelink"
                                                           << "";
        // A link whose target is gone counts as missing, and the banner repeats the path.
        QTest::newRow("a dangling link is not found") << "@/dangling"
                                                      << ""
                                                      << ""
                                                      << "@/dangling";
        QTest::newRow("missing") << "@/nope"
                                 << ""
                                 << ""
                                 << "@/nope";
        // A quote at one end only is not removed, so the banner shows the text with its quote.
        QTest::newRow("a quote at one end only") << "\"@/docs"
                                                 << ""
                                                 << ""
                                                 << "\"@/docs";
        // Matching quotes are removed, but quoted text is not expanded, so the banner reads
        // "~/Documents".
        QTest::newRow("quoted tilde is not expanded") << "\"~/Documents\""
                                                      << ""
                                                      << ""
                                                      << "~/Documents";
        QTest::newRow("relative text is not found") << "docs"
                                                    << ""
                                                    << ""
                                                    << "docs";
        // A tilde followed by a name becomes the home path with the name added and no slash in
        // between; no such entry exists, so the banner shows that joined path.
        QTest::newRow("tilde and a name") << "~Documents"
                                          << ""
                                          << ""
                                          << "%Documents";
        // Blank text and a lone quote open nothing: the folder stays and the editor stays open.
        QTest::newRow("empty") << "   "
                               << ""
                               << ""
                               << "";
        QTest::newRow("one quote") << "\""
                                   << ""
                                   << ""
                                   << "";
    }
    void submitOpensFoldersAndFiles()
    {
        QFETCH(QString, typed);
        QFETCH(QString, opened);
        QFETCH(QString, selected);
        QFETCH(QString, error);
        TestSettings settings;
        FixtureTree tree;
        FixtureTree home;
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(home.root()));
        home.folder("Documents");
        tree.file("docs/report.pdf", 10);
        tree.folder("my docs");
        tree.link("link", tree.path("docs"));
        tree.link("my docs/filelink", tree.path("docs/report.pdf"));
        tree.link("dangling", tree.path("gone"));
        // In typed text only "@" is replaced, since a "%" there is part of a URL escape such as
        // "%20".
        const auto expand = [&](QString text) { return text.replace("@", tree.root()).replace("%", home.root()); };
        const QString expectedError = expand(error);
        typed.replace("@", tree.root());

        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        // Beginning an edit fills the text with the current folder's path.
        model.beginPathEditing();
        QCOMPARE(model.pathInput(), tree.root());
        model.setPathInput(typed);
        model.submitPath();
        QVERIFY(PageListing::settled(model));

        // Nothing opened: the banner is set, the editor stays open with the text as typed, and the
        // folder is unchanged.
        if (opened.isEmpty()) {
            QCOMPARE(model.pathError().value_or("<none>"), expectedError);
            QVERIFY(model.editingPath());
            QCOMPARE(model.pathInput(), typed);
            QCOMPARE(model.currentPath(), tree.root());
            // The first edit removes the banner.
            model.setPathInput(typed + "x");
            QVERIFY(!model.pathError());
            return;
        }
        QVERIFY(!model.pathError());
        QVERIFY(!model.editingPath());
        QCOMPARE(model.currentPath(), expand(opened));
        // A successful submit adds exactly one history entry after the root.
        QCOMPARE(model.history(), QStringList({tree.root(), expand(opened)}));
        if (selected.isEmpty()) {
            QVERIFY(model.selected().isEmpty());
        } else {
            QCOMPARE(model.selected(), QSet<QString>{expand(selected)});
            QCOMPARE(model.lastSelected(), expand(selected));
        }
    }

    void fileUrlOfANameThatIsNotUtf8()
    {
        // %E9 does not decode as UTF-8, so the name keeps the raw byte; rawName builds the same
        // path. The second argument serves as the home for a tilde.
        QCOMPARE(FileBrowserModel::convertPathInput("file:///tmp/caf%E9", "/home/ann"),
                 FixtureTree::rawName("/tmp/caf\xe9"));
        QCOMPARE(FileBrowserModel::convertPathInput("file:///", "/home/ann"), "/");
        // Not a valid URL: looked up as typed.
        QCOMPARE(FileBrowserModel::convertPathInput("file://[bad", "/home/ann"), "file://[bad");
    }

    // Walks the editor through begin, toggle, dismiss, cancel and close, checking the editing
    // flag, the text and the banner after each.
    void editorStatesFollowTheButtons()
    {
        TestSettings settings;
        FixtureTree tree;
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));

        model.beginPathEditing();
        model.setPathInput("/no/such/place");
        model.submitPath();
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.pathError(), "/no/such/place");

        // The toggle closes the editor and leaves the banner.
        model.togglePathEditing();
        QVERIFY(!model.editingPath());
        QCOMPARE(model.pathError(), "/no/such/place");
        QCOMPARE(model.pathInput(), "/no/such/place");
        // Opening again refills the text but keeps the banner.
        model.togglePathEditing();
        QVERIFY(model.editingPath());
        // Reopening puts the current path back in place of the failed text shown at the last
        // check.
        QCOMPARE(model.pathInput(), tree.root());
        QCOMPARE(model.pathError(), "/no/such/place");
        // Dismissing clears only the banner; the editor stays open.
        model.dismissPathError();
        QVERIFY(!model.pathError());

        model.setPathInput("/no/such/place");
        model.submitPath();
        QVERIFY(PageListing::settled(model));
        // Cancelling closes the editor, clears the banner and puts the current path back in the
        // text.
        model.cancelPathEditing();
        QVERIFY(!model.editingPath());
        QVERIFY(!model.pathError());
        QCOMPARE(model.pathInput(), tree.root());

        model.beginPathEditing();
        model.setPathInput("/no/such/place");
        model.submitPath();
        QVERIFY(PageListing::settled(model));
        // Closing also clears the banner, as cancelling does.
        model.closePathEditor();
        QVERIFY(!model.editingPath());
        QVERIFY(!model.pathError());
    }
};

QUILLMERE_TEST(FileBrowserPathEditorTest)
#include "tst_FileBrowserPathEditor.moc"
