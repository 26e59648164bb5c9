/*
 * Checks how FileBrowserModel moves between folders: the first appearance, history after runs of
 * steps, links to folders, folders that cannot be listed, what navigation clears and keeps,
 * splitting and shortening paths, the hidden-files switch and the new-folder notification. Each
 * test makes its own TestSettings and, when it needs real folders, a FixtureTree. It drives the
 * model through its public calls. Because a listing finishes later, each test waits on
 * PageListing::settled before it reads rows or history.
 */
#include "FixtureTree.h"
#include "PageListing.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

namespace {

// Sorted, so that the checks do not depend on the order the model shows its rows in.
QStringList names(const QList<FileItem> &items)
{
    QStringList result;
    for (const FileItem &item : items)
        result.append(item.name);
    result.sort();
    return result;
}

} // namespace

class FileBrowserNavigationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new model already points at home but has no history entry (index -1) and no rows; only
    // onAppearLoad lists home and makes the first entry.
    void firstAppearanceListsHome()
    {
        TestSettings settings;
        FileBrowserModel model;
        QCOMPARE(model.currentPath(), FileBrowserModel::homePath());
        QCOMPARE(model.historyIndex(), -1);
        QVERIFY(model.items().isEmpty());

        model.onAppearLoad();
        // The listing ends later, so the rows and the history are read only once the model has
        // settled.
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.history(), QStringList{FileBrowserModel::homePath()});
        QCOMPARE(model.historyIndex(), 0);
        QVERIFY(!model.canGoBack());
        QVERIFY(!model.canGoForward());
        // The test HOME holds the XDG folders the test main made.
        QVERIFY(names(model.items()).contains("config"));

        // A second appearance reuses the entry it already has: the history stays at one home
        // entry.
        model.onAppearLoad();
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.history().size(), 1);
    }

    // Steps: a letter opens that folder with history; back, forward, refresh, up.
    void historyFollowsTheRules_data()
    {
        // History is a string of letters, one per entry in order, each mapped to its fixture
        // folder; index is the expected current entry.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("history");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("current");

        QTest::newRow("three visits") << QStringList{"A", "B", "C"} << "ABC" << 2 << "C";
        // Back twice from C sits at index 0 on A; opening D cuts B and C and appends D, giving AD
        // at index 1.
        QTest::newRow("back twice then a new folder drops the forward entries")
            << QStringList{"A", "B", "C", "back", "back", "D"} << "AD" << 1 << "D";
        // Back from C sits on B at index 1; opening B again drops the forward entry C but does not
        // append a second B, leaving AB.
        QTest::newRow("the same folder again from the middle: no duplicate, forward gone")
            << QStringList{"A", "B", "C", "back", "B"} << "AB" << 1 << "B";
        QTest::newRow("the last entry again adds nothing") << QStringList{"A", "B", "B"} << "AB" << 1 << "B";
        QTest::newRow("back and forward add nothing")
            << QStringList{"A", "B", "back", "forward", "back"} << "AB" << 0 << "A";
        QTest::newRow("refresh adds nothing") << QStringList{"A", "B", "refresh", "refresh"} << "AB" << 1 << "B";
        QTest::newRow("back at the first entry does nothing") << QStringList{"A", "back", "back"} << "A" << 0 << "A";
        QTest::newRow("forward at the last entry does nothing") << QStringList{"A", "B", "forward"} << "AB" << 1 << "B";
        // "B/E" opens the nested folder, so the history is A, B/E; up then appends the parent B as
        // a new entry: AEB at index 2.
        QTest::newRow("up opens the parent with history") << QStringList{"A", "B/E", "up"} << "AEB" << 2 << "B";
    }
    // Runs each step in turn on a fresh tree, then compares history, index, current path and both
    // can-go flags.
    void historyFollowsTheRules()
    {
        QFETCH(QStringList, steps);
        QFETCH(QString, history);
        QFETCH(int, index);
        QFETCH(QString, current);

        TestSettings settings;
        FixtureTree tree;
        // B/E is made nested so that up from E lands on an existing B.
        for (const char *folder : {"A", "B/E", "C", "D"})
            tree.folder(folder);
        FileBrowserModel model;
        for (const QString &step : steps) {
            // The four words are commands; any other step is a path under the fixture, opened with
            // history (second argument true).
            if (step == "back")
                model.goBack();
            else if (step == "forward")
                model.goForward();
            else if (step == "refresh")
                model.refresh();
            else if (step == "up")
                model.goUp();
            else
                model.navigate(tree.path(step), true);
        }

        QStringList expected;
        // E is the only letter that is not at the fixture's top level, so it alone maps to B/E.
        for (QChar letter : history)
            expected.append(letter == u'E' ? tree.path("B/E") : tree.path(letter));
        QCOMPARE(model.history(), expected);
        QCOMPARE(model.historyIndex(), index);
        QCOMPARE(model.currentPath(), tree.path(current));
        // Both flags follow from the index: back needs an entry before it, forward needs one after
        // it. For AB at index 0, back is false and forward is true.
        QCOMPARE(model.canGoBack(), index >= 1);
        QCOMPARE(model.canGoForward(), index < history.size() - 1);
    }

    // A link to a folder is listed as a directory that is also a symlink, and opening it lists the
    // target's contents under the link's own path.
    void aFolderLinkOpensAsAFolder()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.file("real/inner.txt", 3);
        tree.link("shortcut", tree.path("real"));
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        const FileItem link = model.items().value(model.indexOfPath(tree.path("shortcut")));
        QVERIFY(link.isDirectory && link.isSymlink);
        model.openItem(link);
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.currentPath(), tree.path("shortcut"));
        QCOMPARE(names(model.items()), QStringList{"inner.txt"});
    }

    // Three ways a path can fail to list: it does not exist, it is a file, or it lacks read
    // rights.
    void unlistableFolderEntersHistoryEmpty_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("missing") << "missing";
        QTest::newRow("a file") << "file.txt";
        QTest::newRow("unreadable") << "locked";
    }
    void unlistableFolderEntersHistoryEmpty()
    {
        QFETCH(QString, relative);
        // A process running as root reads a folder even without read rights, so the locked case
        // cannot fail and is skipped.
        if (relative == "locked" && geteuid() == 0)
            QSKIP("root reads every folder");
        TestSettings settings;
        FixtureTree tree;
        tree.file("file.txt", 10);
        tree.file("locked/inside", 10);
        // With only the owner's write right, the folder can be neither read nor entered.
        QFile::setPermissions(tree.path("locked"), QFileDevice::WriteOwner);

        FileBrowserModel model;
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        model.navigate(tree.path(relative), true);
        QVERIFY(PageListing::settled(model));
        // Rights are given back as soon as the listing has settled, before any check below can end
        // the test early.
        QFile::setPermissions(tree.path("locked"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        QVERIFY(model.items().isEmpty());
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.currentPath(), tree.path(relative));
        // A path that cannot be listed still becomes a history entry, shown with no rows and no
        // alert.
        QCOMPARE(model.history(), QStringList({tree.root(), tree.path(relative)}));
        QVERIFY(!model.alertMessage());
    }

    // Leaving a folder clears the selection and last-selected item but keeps the filter, the sort,
    // the view mode and the preview switch.
    void navigationEmptiesSelectionAndSizesButKeepsViewState()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.file("one/notes.txt", 10);
        tree.file("two/other.txt", 10);
        FileBrowserModel model;
        model.navigate(tree.path("one"), true);
        QVERIFY(PageListing::settled(model));
        model.setSelected({tree.path("one/notes.txt")});
        model.setLastSelected(tree.path("one/notes.txt"));
        model.setFilterText("txt");
        // The check below expects sortAscending to be false after this call, so picking Size
        // leaves the order descending.
        model.sortByColumn(FileBrowserModel::SortKey::Size);
        model.setViewMode(FileBrowserModel::ViewMode::Grid);
        model.setShowPreview(false);

        QSignalSpy selection(&model, &FileBrowserModel::selectionChanged);
        model.navigate(tree.path("two"), true);
        QVERIFY(PageListing::settled(model));
        QVERIFY(model.selected().isEmpty());
        QVERIFY(!model.lastSelected());
        // Clearing both the selection and the last-selected item is reported by a single
        // selectionChanged.
        QCOMPARE(selection.count(), 1);
        QCOMPARE(model.filterText(), "txt");
        QCOMPARE(model.sortBy(), FileBrowserModel::SortKey::Size);
        QVERIFY(!model.sortAscending());
        QCOMPARE(model.viewMode(), FileBrowserModel::ViewMode::Grid);
        QVERIFY(!model.showPreview());
        // The kept "txt" filter applies to the new folder at once, so other.txt is the first
        // filtered row.
        QCOMPARE(model.filteredItems().value(0).name, "other.txt");
    }

    void pathComponents_data()
    {
        QTest::addColumn<QString>("path");
        // The expected list alternates each component's name with the path up to and including it.
        QTest::addColumn<QStringList>("expected"); // name, path, name, path, ...
        QTest::newRow("three levels") << "/Users/ann/Documents"
                                      << QStringList{"Users",      "/Users",    "ann",
                                                     "/Users/ann", "Documents", "/Users/ann/Documents"};
        // Empty parts from repeated or trailing slashes are dropped, and the paths are rebuilt
        // with single slashes.
        QTest::newRow("repeated and trailing slashes") << "//a///b/" << QStringList{"a", "/a", "b", "/a/b"};
        QTest::newRow("root") << "/" << QStringList{};
        QTest::newRow("case kept") << "/Tmp/MiXed" << QStringList{"Tmp", "/Tmp", "MiXed", "/Tmp/MiXed"};
    }
    void pathComponents()
    {
        QFETCH(QString, path);
        QFETCH(QStringList, expected);
        TestSettings settings;
        FileBrowserModel model;
        // These paths need not exist: the components come from the path text. The false argument
        // opens the path without the history flag the other tests pass.
        model.navigate(path, false);
        QVERIFY(PageListing::settled(model));
        QStringList flat;
        for (const FileBrowserModel::PathComponent &component : model.pathComponents())
            flat << component.name << component.path;
        QCOMPARE(flat, expected);
    }

    void parentPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("parent");
        QTest::newRow("two levels") << "/a/b"
                                    << "/a";
        QTest::newRow("trailing slash") << "/a/b/"
                                        << "/a";
        QTest::newRow("one level") << "/a"
                                   << "/";
        QTest::newRow("root stays") << "/"
                                    << "/";
        // Only the trailing slash and the last name with the slashes before it are removed; the
        // repeated leading slashes stay, so "//a///b/" gives "//a".
        QTest::newRow("repeated slashes") << "//a///b/"
                                          << "//a";
    }
    void parentPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, parent);
        QCOMPARE(FileBrowserModel::parentPath(path), parent);
    }

    // Up at "/" stays at "/" and appends no second entry.
    void upFromTheRootStaysAtTheRoot()
    {
        TestSettings settings;
        FileBrowserModel model;
        model.navigate("/", true);
        QVERIFY(PageListing::settled(model));
        model.goUp();
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.currentPath(), "/");
        QCOMPARE(model.history(), QStringList{"/"});
    }

    void hiddenSwitchReloadsWithoutHistory()
    {
        TestSettings settings;
        FixtureTree tree;
        tree.file("shown.txt", 1);
        tree.file(".hidden", 1);
        FileBrowserModel model;
        QVERIFY(!model.showHidden());
        model.navigate(tree.root(), true);
        QVERIFY(PageListing::settled(model));
        QCOMPARE(names(model.items()), QStringList{"shown.txt"});

        // Counts listingChanged, to show that each real change of the switch relists exactly once.
        QSignalSpy listing(&model, &FileBrowserModel::listingChanged);
        model.setShowHidden(true);
        QVERIFY(PageListing::settled(model));
        // The switch is written to the settings store, not only kept in the model.
        QVERIFY(settings.store().boolValue(FileBrowserModel::ShowHiddenSetting));
        QCOMPARE(names(model.items()), QStringList({".hidden", "shown.txt"}));
        QCOMPARE(listing.count(), 1);

        // The Settings sheet writes the same setting.
        settings.store().setBool(FileBrowserModel::ShowHiddenSetting, false);
        QVERIFY(PageListing::settled(model));
        QCOMPARE(names(model.items()), QStringList{"shown.txt"});
        // The model follows the store as well: a change written there by other code relists too.
        QCOMPARE(listing.count(), 2);
        // Writing the value it already has is no change.
        settings.store().setBool(FileBrowserModel::ShowHiddenSetting, false);
        QVERIFY(PageListing::settled(model));
        QCOMPARE(listing.count(), 2);
        // None of these reloads adds to the history.
        QCOMPARE(model.history(), QStringList{tree.root()});
    }

    // The switch's first value is read from the store when the model is built.
    void showHiddenStartsFromTheSetting()
    {
        TestSettings settings;
        settings.store().setBool(FileBrowserModel::ShowHiddenSetting, true);
        FileBrowserModel model;
        QVERIFY(model.showHidden());
    }

    void newFolderNotificationOpensThePrompt()
    {
        TestSettings settings;
        FileBrowserModel model;
        model.setNewFolderName("left over");
        // Checked right after post with no waiting, so the model reacts during the call; the text
        // left over from before is emptied.
        NotificationCenter::instance().post(NotificationNames::NewFolder);
        QVERIFY(model.showNewFolder());
        QCOMPARE(model.newFolderName(), "");
    }
};

QUILLMERE_TEST(FileBrowserNavigationTest)
#include "tst_FileBrowserNavigation.moc"
