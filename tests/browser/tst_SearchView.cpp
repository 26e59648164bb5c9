/*
 * Tests the search page end to end: each test builds a SearchView over the one shared
 * SearchService, drives it by keys, clicks or direct calls, and checks the page's content state,
 * labels, filtered rows, menus, focus and spoken announcements. Searches are answered by a
 * FakeProcessRunner that returns NUL-separated paths from a FixtureTree, and handlers that wait on
 * a QSemaphore hold a search or a move open so the running state can be checked. The service
 * outlives each page and each test, so cleanup cancels it, waits for the blocking pool and clears
 * its results before the next test. Fakes for the trash, file viewer and terminal record what the
 * page asked of them.
 */
#include "AccessibleEvents.h"
#include "FakeFileViewer.h"
#include "FakeProcessRunner.h"
#include "FakeTerminalLauncher.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"

#include "browser/SearchButton.h"
#include "browser/SearchChip.h"
#include "browser/SearchResultDelegate.h"
#include "browser/SearchResultsListView.h"
#include "browser/SearchResultsModel.h"
#include "browser/SearchRowLayout.h"
#include "browser/SearchService.h"
#include "browser/SearchView.h"
#include "foundation/DisplayLocale.h"
#include "foundation/DistantPast.h"
#include "foundation/ElidedLabel.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"
#include "shell/PageFactory.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <cstdio>
#include <memory>

// QtTest runs the private slots below as test functions, calling cleanup after each one.
class SearchViewTest : public QObject
{
    Q_OBJECT

private:
    // Every page and test shares this instance, so results and running work carry over unless
    // cleanup resets them.
    static SearchService &service() { return SearchService::shared(); }

    // A home folder with one item of each kind, and a find stand-in that prints them all.
    struct Fixture
    {
        // Temporary folder that holds the fixture's items; tests index into it through printed.
        FixtureTree tree;
        // Holds the HOME override made in the constructor.
        ScopedEnvironment environment;
        // Answers every process call with the fixture's canned output unless a test swaps the
        // handler.
        FakeProcessRunner runner;
        // Full paths in creation order, which is also the order the fake prints them; index 1 is
        // notes.md, which several tests rely on.
        QStringList printed;

        // Items are made in this order, and results keep it: Beach.jpg, notes.md, clip.ts, the
        // folder Photos.png (named like an image to test kind filtering), backup.zip and Makefile.
        Fixture()
        {
            environment.set("HOME", FileName::encode(tree.root()));
            printed << tree.file("Beach.jpg", 2048) << tree.file("notes.md", 0) << tree.file("clip.ts", 10)
                    << tree.folder("Photos.png") << tree.file("backup.zip", 100) << tree.file("Makefile", 1);
            // Each encoded path is followed by a NUL byte, matching the -print0 output the real
            // arguments ask for; two paths a and b give "a\0b\0".
            QByteArray output;
            for (const QString &path : std::as_const(printed))
                output += FileName::encode(path) + '\0';
            // Output is captured by value so it outlives the constructor; every call returns the
            // same six paths whatever the query, so queries never narrow the fixture.
            runner.setHandler([output](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(output); });
        }
    };

    // Keeps result order, so comparisons against a list check order as well as membership.
    static QStringList names(const QList<SearchResult> &results)
    {
        QStringList list;
        for (const SearchResult &result : results)
            list.append(result.name);
        return list;
    }

    // Returns the first service result with that name, or a default result whose id is null, which
    // tests use to assert that a row has gone.
    static SearchResult resultNamed(const QString &name)
    {
        for (const SearchResult &result : service().results()) {
            if (result.name == name)
                return result;
        }
        return {};
    }

    // Looks children up by objectName, so renaming a widget in the page makes these helpers return
    // null.
    static QLineEdit *field(SearchView &view) { return view.findChild<QLineEdit *>(QStringLiteral("searchField")); }
    // Returns "<missing>" instead of crashing when the label is absent, so a renamed label fails
    // the comparison with a readable value.
    static QString labelText(SearchView &view, const char *name)
    {
        const QLabel *label = view.findChild<QLabel *>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    // Uses isHidden rather than isVisible, so the check works on a page that was never shown.
    static bool labelShown(SearchView &view, const char *name)
    {
        const QLabel *label = view.findChild<QLabel *>(QString::fromLatin1(name));
        return label && !label->isHidden();
    }
    static SearchButton *searchButton(SearchView &view)
    {
        return view.findChild<SearchButton *>(QStringLiteral("searchButton"));
    }
    // Separators come back as "---" so an expected list spells out the menu's layout.
    static QStringList menuTexts(QMenu *menu)
    {
        QStringList texts;
        for (const QAction *action : menu->actions())
            texts.append(action->isSeparator() ? QStringLiteral("---") : action->text());
        return texts;
    }

    // Shows the page in a window of its own, active so that it takes keys.
    static bool showActive(SearchView &view)
    {
        view.resize(1000, 700);
        view.show();
        view.activateWindow();
        // Returns false if the window is not activated in time; callers wrap it in QVERIFY.
        return QTest::qWaitForWindowActive(&view);
    }

    // Runs a search through the page's own entry point and waits until the service has delivered.
    static void search(SearchView &view, const QString &query)
    {
        view.setQuery(query);
        view.performSearch();
        // QTRY_VERIFY spins the event loop while polling, which lets the service's results reach
        // the page; a failure here only returns from this helper, and the calling test's next
        // checks then report as well.
        QTRY_VERIFY(!service().isSearching());
    }

private Q_SLOTS:
    // Leaves the shared service idle and empty for the next test.
    void cleanup()
    {
        // Cancels first so a gated or polling handler can stop before the wait below.
        service().cancel();
        // Waits up to 10 s for worker threads, so no search finishes into the next test.
        JobPools::blocking().waitForDone(10000);
        // Delivers queued results and finish signals now; clearing before them would let a late
        // delivery refill the list.
        QCoreApplication::processEvents();
        service().clearResults();
    }

    void shellShowsThisPageForSearch()
    {
        // The Search sidebar item must build this page type; unique_ptr deletes it after the
        // check.
        std::unique_ptr<QWidget> page(PageFactory::create(SidebarItem::Search, {}, nullptr));
        QVERIFY(qobject_cast<SearchView *>(page.get()));
    }

    void startsOnTheEmptyStateWithSuggestions()
    {
        SearchView view;
        QCOMPARE(view.content(), SearchView::Content::Empty);
        QCOMPARE(view.selectedType(), QStringLiteral("all"));
        QVERIFY(!view.selectedResult());
        QVERIFY(!labelShown(view, "resultCount"));
        // The clear button stays hidden while the query is empty.
        QVERIFY(view.findChild<QToolButton *>(QStringLiteral("clearSearch"))->isHidden());
        QCOMPARE(searchButton(view)->text(), QStringLiteral("Search"));
        QCOMPARE(field(view)->placeholderText(), QStringLiteral("Search for files and folders..."));

        QStringList texts;
        for (const QLabel *label : view.findChild<QWidget *>(QStringLiteral("emptyState"))->findChildren<QLabel *>())
            texts.append(label->text());
        QVERIFY(texts.contains(QStringLiteral("Search your files")));
        QVERIFY(texts.contains(QStringLiteral("Type a file name and press Enter or click Search")));
        QVERIFY(texts.contains(QStringLiteral("SUGGESTIONS")));

        QStringList chips;
        // Each suggestion chip is recorded as text and symbol joined by '|', in the order the page
        // lays them out.
        for (const SearchChip *chip : view.findChildren<SearchChip *>(QStringLiteral("suggestion")))
            chips.append(chip->text() + u'|' + chip->symbol());
        QCOMPARE(chips,
                 (QStringList{"Large files|cube.fill", ".dmg installers|opticaldisc.fill", "Screenshots|camera.fill",
                              ".zip archives|doc.zipper"}));

        // Shown, the page puts typing straight into the field.
        view.show();
        // The page takes focus only once its window is active, so this waits for activation first.
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(field(view)->hasFocus());
    }

    // Every row is whitespace only; U+00A0 is a Unicode space separator, so it must count as blank
    // as well.
    void blankQueriesDoNothing_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("spaces") << "   ";
        QTest::newRow("tabs and spaces") << "\t \t";
        QTest::newRow("no-break space") << QStringLiteral("\u00a0");
    }
    // Both Enter in the field and a button click are tried, and neither may start a search or
    // change the page.
    void blankQueriesDoNothing()
    {
        QFETCH(QString, query);
        FakeProcessRunner runner;
        SearchView view;
        view.setQuery(query);
        QTest::keyClick(field(view), Qt::Key_Return);
        QTest::mouseClick(searchButton(view), Qt::LeftButton);
        // No process call proves nothing was sent to the runner.
        QCOMPARE(runner.calls().size(), 0);
        QVERIFY(!service().isSearching());
        // The field keeps exactly what was typed; only the searched query would be trimmed.
        QCOMPARE(view.query(), query);
        QVERIFY(view.lastSearchedQuery().isEmpty());
        QCOMPARE(view.content(), SearchView::Content::Empty);
    }

    void searchRunsTheTrimmedQueryAndShowsItsState()
    {
        Fixture fixture;
        QSemaphore release;
        // The handler blocks on the semaphore for up to 10 s, keeping the search in its Searching
        // state, then prints just the first fixture path.
        fixture.runner.setHandler([&](const FakeProcessRunner::Call &) {
            release.tryAcquire(1, 10000);
            return FakeProcessRunner::output(FileName::encode(fixture.printed.first()) + '\0');
        });
        SearchView view;
        view.setQuery(QStringLiteral("  beach  "));
        QTest::keyClick(field(view), Qt::Key_Return);

        // The searching flag is set synchronously by Enter, before the worker thread has reached
        // the runner.
        QVERIFY(service().isSearching());
        // QTRY because the runner is called from a worker thread.
        QTRY_COMPARE(fixture.runner.calls().size(), 1);
        // Argument 4 is the -iname pattern (see the full list in the suggestion test): the trimmed
        // query wrapped in stars, so "  beach  " becomes "*beach*".
        QCOMPARE(fixture.runner.calls().constFirst().arguments.at(4), QStringLiteral("*beach*"));
        QCOMPARE(fixture.runner.calls().constFirst().arguments.at(0), SearchService::homeFolder());
        QCOMPARE(view.query(), QStringLiteral("  beach  "));
        // The field keeps its spaces, while the remembered searched query is trimmed.
        QCOMPARE(view.lastSearchedQuery(), QStringLiteral("beach"));
        QCOMPARE(view.content(), SearchView::Content::Searching);
        QCOMPARE(labelText(view, "searchingText"), QStringLiteral("Searching for “beach”…"));
        QCOMPARE(searchButton(view)->text(), QStringLiteral("Cancel"));
        // The clear button shows as soon as there is a query, also during a search.
        QVERIFY(!view.findChild<QToolButton *>(QStringLiteral("clearSearch"))->isHidden());

        // One release lets the single blocked call return its output.
        release.release();
        QTRY_VERIFY(!service().isSearching());
        QCOMPARE(view.content(), SearchView::Content::Results);
        QCOMPARE(names(view.filteredResults()), QStringList{"Beach.jpg"});
        QCOMPARE(labelText(view, "resultCount"), QStringLiteral("1 results"));
        QVERIFY(labelShown(view, "resultCount"));
        QCOMPARE(searchButton(view)->text(), QStringLiteral("Search"));

        // A new search leaves the rows on show until it delivers.
        view.setQuery(QStringLiteral("beach"));
        view.performSearch();
        QVERIFY(service().isSearching());
        // The page stays on Results while the new search runs rather than switching to Searching.
        QCOMPARE(view.content(), SearchView::Content::Results);
        release.release();
        QTRY_VERIFY(!service().isSearching());
    }

    void searchButtonCancelsARunningSearch()
    {
        FakeProcessRunner runner;
        // The handler polls the process registry every 5 ms under its lock until this call's job
        // is marked cancelled or 10 s pass, acting like a process that runs until killed.
        runner.setHandler([](const FakeProcessRunner::Call &call) {
            QDeadlineTimer deadline(10000);
            for (;;) {
                {
                    ProcessRegistry &registry = ProcessRegistry::instance();
                    QMutexLocker locker(&registry.lock());
                    if (registry.isCancelledLocked(call.tag.job) || deadline.hasExpired())
                        break;
                }
                QThread::msleep(5);
            }
            // A cancelled run prints nothing, so the fake returns empty output.
            return FakeProcessRunner::output({});
        });
        SearchView view;
        view.setQuery(QStringLiteral("anything"));
        view.performSearch();
        QTRY_COMPARE(runner.calls().size(), 1);
        QCOMPARE(view.content(), SearchView::Content::Searching);

        // During a search the button reads Cancel, so this click cancels rather than searching
        // again.
        QTest::mouseClick(searchButton(view), Qt::LeftButton);
        // Cancelling clears the searching flag synchronously.
        QVERIFY(!service().isSearching());
        QCOMPARE(searchButton(view)->text(), QStringLiteral("Search"));
        // Waits for the worker to leave the pool, then processes events so the empty delivery
        // reaches the page.
        QTRY_COMPARE(JobPools::blocking().activeThreadCount(), 0);
        QCoreApplication::processEvents();
        // Cancelled before it printed anything: an empty list, and no second search was started.
        QCOMPARE(runner.calls().size(), 1);
        QVERIFY(service().results().isEmpty());
        // A cancelled search lands on Results with no rows, the no-results state, not on Empty.
        QCOMPARE(view.content(), SearchView::Content::Results);
        QVERIFY(view.isShowingNoResults());
    }

    // Kinds can overlap: the folder Photos.png counts under images by its name and under folders,
    // clip.ts falls under both documents and media, and Makefile shows only under all.
    void kindChipsNarrowWithoutSearching_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << "all"
                             << QStringList{"Beach.jpg", "notes.md", "clip.ts", "Photos.png", "backup.zip", "Makefile"};
        QTest::newRow("images take a folder named like one") << "images" << QStringList{"Beach.jpg", "Photos.png"};
        QTest::newRow("documents") << "documents" << QStringList{"notes.md", "clip.ts"};
        QTest::newRow("archives") << "archives" << QStringList{"backup.zip"};
        QTest::newRow("media share ts") << "media" << QStringList{"clip.ts"};
        QTest::newRow("folders") << "folders" << QStringList{"Photos.png"};
    }
    void kindChipsNarrowWithoutSearching()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        Fixture fixture;
        SearchView view;
        // The fake ignores the query, so "a" returns all six items.
        search(view, QStringLiteral("a"));
        // One call before and one after the chip click (checked again below) proves the kinds
        // narrow on the page without a new search.
        QCOMPARE(fixture.runner.calls().size(), 1);

        // Kind chips are named "kind-" plus their key.
        SearchChip *chip = view.findChild<SearchChip *>(QStringLiteral("kind-") + key);
        QVERIFY(chip);
        chip->click();
        QCOMPARE(view.selectedType(), key);
        QVERIFY(chip->isChecked());
        // Exactly six kind chips exist, one per key in the data table.
        QCOMPARE(view.findChildren<SearchChip *>(QRegularExpression(QStringLiteral("^kind-"))).size(), 6);
        QCOMPARE(names(view.filteredResults()), expected);
        QCOMPARE(labelText(view, "resultCount"), QString::number(expected.size()) + QStringLiteral(" results"));
        const auto *list = view.findChild<SearchResultsListView *>(QStringLiteral("resultsList"));
        // The list's model must hold exactly the filtered rows.
        QCOMPARE(list->model()->rowCount(), expected.size());
        QCOMPARE(fixture.runner.calls().size(), 1);
    }

    void noResultsStateNamesTheFilter()
    {
        Fixture fixture;
        SearchView view;
        search(view, QStringLiteral("plan"));
        // Under media only clip.ts shows, so the page is not yet empty.
        view.setSelectedType(QStringLiteral("media"));
        QVERIFY(!view.isShowingNoResults());

        // Removing the only media item leaves rows under other kinds but none under this filter,
        // which shows the no-results state with a hint naming the filter.
        service().removeResult(resultNamed(QStringLiteral("clip.ts")).id);
        QVERIFY(view.isShowingNoResults());
        QCOMPARE(labelText(view, "resultCount"), QStringLiteral("0 results"));
        QCOMPARE(labelText(view, "noResultsText"), QStringLiteral("No results for “plan”"));
        QVERIFY(labelShown(view, "noResultsHint"));
        QCOMPARE(labelText(view, "noResultsHint"), QStringLiteral("Try removing the 'media' filter"));

        // Back on all, the five remaining items show.
        view.setSelectedType(QStringLiteral("all"));
        QVERIFY(!view.isShowingNoResults());
        QCOMPARE(view.filteredResults().size(), 5);

        // With nothing found at all, both the hint and the count are hidden, unlike the
        // filtered-out case above, where the count showed 0.
        fixture.runner.setHandler([](const FakeProcessRunner::Call &) { return FakeProcessRunner::output({}); });
        search(view, QStringLiteral("nothing"));
        QVERIFY(view.isShowingNoResults());
        QVERIFY(!labelShown(view, "noResultsHint"));
        QVERIFY(!labelShown(view, "resultCount"));

        // A pasted tab shows as its mark, on the one line.
        search(view, QStringLiteral("tab\tname"));
        QCOMPARE(labelText(view, "noResultsText"), QStringLiteral("No results for “tab\u21E5name”"));
    }

    void clearDuringASearchEmptiesThePageButLetsTheSearchDeliver()
    {
        Fixture fixture;
        QSemaphore release;
        // The handler gets its own copy of the paths, so it touches no fixture member while the
        // test runs.
        const QStringList printed = fixture.printed;
        fixture.runner.setHandler([&release, printed](const FakeProcessRunner::Call &) {
            release.tryAcquire(1, 10000);
            return FakeProcessRunner::output(FileName::encode(printed.first()) + '\0');
        });
        SearchView view;
        view.setQuery(QStringLiteral("beach"));
        view.performSearch();
        QTRY_COMPARE(fixture.runner.calls().size(), 1);

        // Clearing during a search empties both the query and the searched query, but the search
        // goes on.
        view.findChild<QToolButton *>(QStringLiteral("clearSearch"))->click();
        QVERIFY(view.query().isEmpty());
        QVERIFY(view.lastSearchedQuery().isEmpty());
        QVERIFY(service().isSearching());
        QCOMPARE(view.content(), SearchView::Content::Searching);
        // The searching text follows the now empty searched query.
        QCOMPARE(labelText(view, "searchingText"), QStringLiteral("Searching for “”…"));

        release.release();
        QTRY_VERIFY(!service().isSearching());
        // The delivery lands while the query is empty, so the page returns to Empty, yet the count
        // label is still set from the delivered results.
        QCOMPARE(view.content(), SearchView::Content::Empty);
        QCOMPARE(labelText(view, "resultCount"), QStringLiteral("1 results"));
    }

    void suggestionSearchesForItsLabelAndKeepsTheKind()
    {
        Fixture fixture;
        SearchView view;
        // The kind is picked before the suggestion, and the suggestion must keep it.
        view.setSelectedType(QStringLiteral("archives"));
        SearchChip *chip = nullptr;
        for (SearchChip *candidate : view.findChildren<SearchChip *>(QStringLiteral("suggestion"))) {
            if (candidate->text() == u".dmg installers")
                chip = candidate;
        }
        QVERIFY(chip);
        // Clicking a suggestion puts its label in the field and searches for it at once.
        chip->click();
        QCOMPARE(view.query(), QStringLiteral(".dmg installers"));
        QCOMPARE(view.lastSearchedQuery(), QStringLiteral(".dmg installers"));
        QTRY_VERIFY(!service().isSearching());
        // The arguments are the home folder, a depth limit of 6, a case-insensitive name match on
        // the label wrapped in stars, a rule skipping any path with a component starting with a
        // dot, and NUL-separated output.
        QCOMPARE(fixture.runner.calls().constFirst().arguments,
                 (QStringList{SearchService::homeFolder(), "-maxdepth", "6", "-iname", "*.dmg installers*", "-not",
                              "-path", "*/.*", "-print0"}));
        QCOMPARE(view.selectedType(), QStringLiteral("archives"));
        // The fake returned all six items, but the archives kind leaves only backup.zip.
        QCOMPARE(names(view.filteredResults()), QStringList{"backup.zip"});
    }

    void rowsAnswerClicksAndTheirButtons()
    {
        Fixture fixture;
        FakeFileViewer viewer;
        // The fake becomes the global viewer so open and reveal requests are recorded; it is reset
        // at the end.
        FileViewer::setInstance(&viewer);
        SearchView view;
        view.resize(1000, 700);
        view.show();
        // Exposed is enough here, as mouse clicks need laid-out rows but not keyboard focus.
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        search(view, QStringLiteral("a"));

        auto *list = view.findChild<SearchResultsListView *>(QStringLiteral("resultsList"));
        const QModelIndex second = list->model()->index(1, 0);
        const QRect rect = list->visualRect(second);
        QVERIFY(rect.isValid());
        // SearchRowLayout splits a row's rect into the regions the delegate draws, so clicks can
        // aim at the name, path and buttons.
        const SearchRowLayout layout(rect);

        // A click on the name selects the second row, and the model's selected role follows on
        // that row only.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.name.center());
        QVERIFY(view.selectedResult());
        QCOMPARE(view.selectedResult()->name, QStringLiteral("notes.md"));
        QVERIFY(second.data(SearchResultsModel::IsSelectedRole).toBool());
        QVERIFY(!list->model()->index(0, 0).data(SearchResultsModel::IsSelectedRole).toBool());

        // A double click on the path opens the item.
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, layout.path.center());
        QCOMPARE(viewer.openedPaths(), QStringList{fixture.printed.at(1)});

        viewer.clear();
        // The open and reveal buttons act on their row's item; reveal records a list of paths per
        // request.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.openButton.center());
        QCOMPARE(viewer.openedPaths(), QStringList{fixture.printed.at(1)});
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, layout.revealButton.center());
        QCOMPARE(viewer.revealedPaths(), QList<QStringList>{QStringList{fixture.printed.at(1)}});
        // Buttons act without selecting their row.
        QCOMPARE(view.selectedResult()->name, QStringLiteral("notes.md"));
        FileViewer::setInstance(nullptr);
    }

    void resultsAnswerTheListKeys()
    {
        Fixture fixture;
        FakeFileViewer viewer;
        FileViewer::setInstance(&viewer);
        SearchView view;
        QVERIFY(showActive(view));
        search(view, QStringLiteral("a"));
        auto *list = view.findChild<SearchResultsListView *>(QStringLiteral("resultsList"));
        // Down from the field goes on into the results and selects the first.
        QVERIFY(field(view)->hasFocus());
        // Down from the field moves focus into the list and selects the first row.
        QTest::keyClick(field(view), Qt::Key_Down);
        QVERIFY(list->hasFocus());
        QCOMPARE(view.selectedResult()->name, list->model()->index(0, 0).data().toString());
        // Tab from the field reaches the list past the page's buttons and chips.
        field(view)->setFocus(Qt::TabFocusReason);
        // Up to 20 Tab presses, so a broken focus chain fails the check instead of looping
        // forever.
        for (int step = 0; step < 20 && !list->hasFocus(); ++step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(list->hasFocus());

        // Empty string when nothing is selected, so comparisons fail readably rather than
        // crashing.
        const auto selectedName = [&] { return view.selectedResult() ? view.selectedResult()->name : QString(); };
        // From the first row, Down selects the second, notes.md.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(selectedName(), QStringLiteral("notes.md"));
        QVERIFY(list->model()->index(1, 0).data(SearchResultsModel::IsSelectedRole).toBool());
        QTest::keyClick(list, Qt::Key_End);
        QCOMPARE(selectedName(), list->model()->index(list->model()->rowCount() - 1, 0).data().toString());
        // Home then Down selects row 1 again, so Return opens notes.md, printed path 1.
        QTest::keyClick(list, Qt::Key_Home);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        QCOMPARE(viewer.openedPaths(), QStringList{fixture.printed.at(1)});

        // Both the Menu key and Shift+F10 must open the row's context menu.
        for (const auto &[key, modifiers] :
             {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
            QTest::keyClick(list, key, modifiers);
            QMenu *menu = nullptr;
            // The menu is found as a visible QMenu child of the page; the last visible one wins.
            for (QMenu *candidate : view.findChildren<QMenu *>()) {
                if (candidate->isVisible())
                    menu = candidate;
            }
            QVERIFY(menu);
            QCOMPARE(menuTexts(menu).value(0), QStringLiteral("Open"));
            // Action 2 is Copy Path in a file's menu (Open, Reveal, Copy Path), and it copies the
            // selected row's path.
            menu->actions().at(2)->trigger();
            QCOMPARE(QGuiApplication::clipboard()->text(), fixture.printed.at(1));
            menu->close();
            // The clipboard is cleared so the second pass proves the copy happened again.
            QGuiApplication::clipboard()->clear();
        }
        FileViewer::setInstance(nullptr);
    }

    void contextMenuOffersTheActionsOfItsKind()
    {
        Fixture fixture;
        FakeFileViewer viewer;
        FileViewer::setInstance(&viewer);
        FakeTerminalLauncher terminal;
        SearchView view;
        search(view, QStringLiteral("a"));

        const SearchResult folder = resultNamed(QStringLiteral("Photos.png"));
        // A folder's menu offers the file manager and a terminal; actions are triggered directly
        // without showing the menu.
        std::unique_ptr<QMenu> folderMenu(view.resultContextMenu(folder));
        QCOMPARE(menuTexts(folderMenu.get()),
                 (QStringList{"Open in File Manager", "Reveal in File Manager", "Copy Path", "---", "Open in Terminal",
                              "---", "Move to Trash"}));
        folderMenu->actions().at(0)->trigger();
        QCOMPARE(viewer.openedPaths(), QStringList{folder.path});
        folderMenu->actions().at(1)->trigger();
        QCOMPARE(viewer.revealedPaths(), QList<QStringList>{QStringList{folder.path}});
        folderMenu->actions().at(2)->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), folder.path);
        // Index 4 skips the separator at 3 and lands on Open in Terminal.
        folderMenu->actions().at(4)->trigger();
        QCOMPARE(terminal.openedFolders(), QStringList{folder.path});

        const SearchResult file = resultNamed(QStringLiteral("Beach.jpg"));
        std::unique_ptr<QMenu> fileMenu(view.resultContextMenu(file));
        QCOMPARE(menuTexts(fileMenu.get()),
                 (QStringList{"Open", "Reveal in File Manager", "Copy Path", "---", "Move to Trash"}));
        // With no search or move running, Move to Trash is enabled.
        QVERIFY(fileMenu->actions().last()->isEnabled());
        FileViewer::setInstance(nullptr);
    }

    void trashWaitsForTheSearchAndKeepsRowsItCouldNotMove()
    {
        Fixture fixture;
        FakeTrash trash;
        SearchView view;
        search(view, QStringLiteral("a"));
        const SearchResult beach = resultNamed(QStringLiteral("Beach.jpg"));
        const SearchResult zip = resultNamed(QStringLiteral("backup.zip"));
        // Beach.jpg is selected before any move so the selection's fate can be checked.
        view.selectResult(beach);
        QSignalSpy finished(&view, &SearchView::trashFinished);

        // The fake trash fails for the zip, so the finish signal's second argument is false and
        // the row stays.
        trash.setFailingPaths({zip.path});
        view.moveResultToTrash(zip);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), false);
        QVERIFY(!resultNamed(QStringLiteral("backup.zip")).id.isNull());

        view.moveResultToTrash(beach);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), true);
        // Requests are recorded in order, the failed one included.
        QCOMPARE(trash.requestedPaths(), (QStringList{zip.path, beach.path}));
        // Only the successfully moved row leaves the list; the rest keep their order.
        QCOMPARE(names(service().results()),
                 (QStringList{"notes.md", "clip.ts", "Photos.png", "backup.zip", "Makefile"}));
        // The selection is left alone.
        QCOMPARE(view.selectedResult()->id, beach.id);

        // While a search runs the item reads "(wait for search)" and cannot be chosen.
        QSemaphore release;
        // The next search is held open with empty output so the trash item can be checked while
        // searching.
        fixture.runner.setHandler([&release](const FakeProcessRunner::Call &) {
            release.tryAcquire(1, 10000);
            return FakeProcessRunner::output({});
        });
        // Runs again with the last searched query.
        view.performSearch();
        QVERIFY(service().isSearching());
        std::unique_ptr<QMenu> menu(view.resultContextMenu(zip));
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Move to Trash (wait for search)"));
        QVERIFY(!menu->actions().last()->isEnabled());
        // A move asked for during a search is dropped: the request count stays at 2.
        view.moveResultToTrash(zip);
        QCOMPARE(trash.requestedPaths().size(), 2);
        release.release();
        QTRY_VERIFY(!service().isSearching());
        // The static label for the Ready state carries no suffix.
        QCOMPARE(SearchView::trashMenuLabel(SearchView::TrashState::Ready), QStringLiteral("Move to Trash"));
    }

    // A search's count is heard when it comes and when a move changes it; what a move did, or why not, is heard too.
    void countAndMovesAreHeard()
    {
        Fixture fixture;
        FakeTrash trash;
        SearchView view;
        view.resize(900, 600);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The recorder starts after the window is shown, so it hears only what follows.
        const AccessibleEvents heard;
        search(view, QStringLiteral("a"));
        // Exactly one announcement, the count of the delivered search.
        QTRY_COMPARE(heard.announcedIn(&view), QStringList{QStringLiteral("6 results")});

        QSignalSpy finished(&view, &SearchView::trashFinished);
        view.moveResultToTrash(resultNamed(QStringLiteral("Beach.jpg")));
        QVERIFY(finished.wait(10000));
        QTRY_VERIFY(heard.announcedIn(&view).contains(QStringLiteral("Moved \u201cBeach.jpg\u201d to the Trash")));

        const SearchResult zip = resultNamed(QStringLiteral("backup.zip"));
        trash.setFailingPaths({zip.path});
        view.moveResultToTrash(zip);
        QVERIFY(finished.wait(10000));
        // Only the prefix is checked; the reason after it comes from the fake trash.
        QTRY_VERIFY(heard.announcedIn(&view).constLast().startsWith(
            QStringLiteral("Couldn't move \u201cbackup.zip\u201d to the Trash: ")));
    }

    // The move belongs to the service: a page built while it runs names it and offers no second one, and the row
    // goes when the move succeeds, also the row a newer search listed for the same item.
    void aMoveOutlivesItsPage()
    {
        Fixture fixture;
        FakeTrash trash;
        // The trash folder lies inside the tree, so the move really happens and the file is gone
        // afterwards.
        trash.setTrashFolder(fixture.tree.path(QStringLiteral(".trash")));
        QSemaphore gate;
        // Each move blocks on the gate before moving, keeping the move in progress after its page
        // is destroyed.
        trash.setBeforeMove([&gate](const QString &) { gate.tryAcquire(1, 10000); });
        SearchResult beach;
        {
            SearchView first;
            search(first, QStringLiteral("a"));
            beach = resultNamed(QStringLiteral("Beach.jpg"));
            first.moveResultToTrash(beach);
            QVERIFY(service().isTrashing());
        }
        SearchView view;
        // A page built during the move shows the note naming the item.
        QVERIFY(!view.findChild<QWidget *>(QStringLiteral("trashNote"))->isHidden());
        QCOMPARE(view.trashNoteText(), QStringLiteral("Moving \u201cBeach.jpg\u201d to the Trash\u2026"));
        const SearchResult zip = resultNamed(QStringLiteral("backup.zip"));
        // The item being moved reads "Moving to Trash…", and every other item waits for the move;
        // both are disabled.
        for (const auto &[result, label] : {std::pair{beach, QStringLiteral("Moving to Trash\u2026")},
                                            std::pair{zip, QStringLiteral("Move to Trash (wait for move)")}}) {
            std::unique_ptr<QMenu> menu(view.resultContextMenu(result));
            QCOMPARE(menu->actions().last()->text(), label);
            QVERIFY(!menu->actions().last()->isEnabled());
        }
        // Asked for during the move, this one is dropped: only beach.path is requested below.
        view.moveResultToTrash(zip);

        // A search while the item moves lists it again under a new id.
        search(view, QStringLiteral("a"));
        QVERIFY(resultNamed(QStringLiteral("Beach.jpg")).id != beach.id);
        // The spy is on the service, as the page that started the move no longer exists.
        QSignalSpy finished(&service(), &SearchService::trashFinished);
        gate.release();
        QVERIFY(finished.wait(10000));
        // The finish names the original id, yet the row the newer search listed under a new id is
        // removed too.
        QCOMPARE(finished.first().at(0).toUuid(), beach.id);
        QVERIFY(finished.first().at(1).toBool());
        QCOMPARE(trash.requestedPaths(), QStringList{beach.path});
        QVERIFY(!FixtureTree::exists(beach.path));
        QCOMPARE(names(service().results()),
                 (QStringList{"notes.md", "clip.ts", "Photos.png", "backup.zip", "Makefile"}));
        // Once the move finishes, the note hides and Move to Trash is offered again.
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("trashNote"))->isHidden());
        std::unique_ptr<QMenu> menu(view.resultContextMenu(zip));
        QCOMPARE(menu->actions().last()->text(), QStringLiteral("Move to Trash"));
        QVERIFY(menu->actions().last()->isEnabled());
    }

    // An item another program removed since the search counts as moved and its row goes; one replaced by another item
    // since stays where it is, and so does its row.
    void anItemGoneSinceTheSearchLeavesTheListAndAReplacedOneStays()
    {
        Fixture fixture;
        FakeTrash trash;
        SearchView view;
        search(view, QStringLiteral("a"));
        const SearchResult zip = resultNamed(QStringLiteral("backup.zip"));
        const SearchResult beach = resultNamed(QStringLiteral("Beach.jpg"));
        // The zip is removed behind the page's back, as another program would.
        QVERIFY(QFile::remove(zip.path));
        // The new item is made while the old one still exists, so it cannot get the old one's inode back.
        const QString replacement = fixture.tree.file("Beach.jpg.new", 2048);
        // rename puts the new item in place under the old path, so the same name and size now
        // belong to a different item.
        QVERIFY(std::rename(FileName::encode(replacement).constData(), FileName::encode(beach.path).constData()) == 0);
        QSignalSpy finished(&view, &SearchView::trashFinished);

        // A gone item counts as moved: success is reported and its row leaves the list.
        view.moveResultToTrash(zip);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), true);
        QVERIFY(resultNamed(QStringLiteral("backup.zip")).id.isNull());

        // The replaced item is refused: failure is reported, the row keeps its id, the file stays
        // and the fake trash moved nothing.
        view.moveResultToTrash(beach);
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.last().at(1).toBool(), false);
        QCOMPARE(resultNamed(QStringLiteral("Beach.jpg")).id, beach.id);
        QVERIFY(QFile::exists(beach.path));
        QVERIFY(trash.trashedPaths().isEmpty());
        QCOMPARE(names(service().results()),
                 (QStringList{"Beach.jpg", "notes.md", "clip.ts", "Photos.png", "Makefile"}));
    }

    // The list goes with its last row: the keyboard it held goes to the search field, the page's first control,
    // not on to whatever follows the page.
    void trashingTheLastFilteredRowShowsNoResults()
    {
        Fixture fixture;
        FakeTrash trash;
        SearchView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        search(view, QStringLiteral("a"));
        // Under archives only backup.zip is listed, so trashing it empties the filtered list.
        view.setSelectedType(QStringLiteral("archives"));
        auto *list = view.findChild<SearchResultsListView *>();
        list->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        QSignalSpy finished(&view, &SearchView::trashFinished);
        view.moveResultToTrash(resultNamed(QStringLiteral("backup.zip")));
        QVERIFY(finished.wait(10000));
        QVERIFY(view.isShowingNoResults());
        // The other five results remain in the service; only the filter shows nothing.
        QCOMPARE(service().results().size(), 5);
        // Focus lands on the search field, the page's first control.
        QCOMPARE(QApplication::focusWidget(), view.findChild<QLineEdit *>());
    }

    // The results give way to another state while the keyboard is on a row: it goes to a named control of the page
    // (the field, or the first suggestion of the state shown in their place), never through that state's unnamed
    // frame, which a screen reader would speak as a stop. The buttons and chips are clicked: a click leaves the
    // keyboard where it was.
    void resultsLeavingHandTheKeyboardToANamedControl_data()
    {
        QTest::addColumn<QString>("flow");
        QTest::addColumn<QString>("landsOn");
        // The search field's accessible name, which the focused widget must report.
        const QString field = QStringLiteral("Search for files and folders");
        QTest::newRow("last row of its kind trashed from the row's menu") << "trash" << field;
        QTest::newRow("a kind that lists none clicked") << "kind" << field;
        QTest::newRow("searched again, nothing found") << "search again" << field;
        QTest::newRow("cleared while searching again") << "clear while searching" << field;
        // Clearing shows the Empty state, whose first suggestion chip takes the keyboard; clearing
        // during a search keeps the Searching state, which has no suggestions, so the field gets
        // it.
        QTest::newRow("cleared") << "clear"
                                 << "Large files";
    }
    void resultsLeavingHandTheKeyboardToANamedControl()
    {
        QFETCH(QString, flow);
        QFETCH(QString, landsOn);
        Fixture fixture;
        FakeTrash trash;
        // For the kind flow the zip is left out, so the archives chip lists nothing.
        if (flow == u"kind") {
            // Nothing of the archives' kind among the results.
            QByteArray output;
            for (const QString &path : std::as_const(fixture.printed)) {
                if (!path.endsWith(u".zip"))
                    output += FileName::encode(path) + '\0';
            }
            fixture.runner.setHandler(
                [output](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(output); });
        }
        SearchView view;
        QVERIFY(showActive(view));
        search(view, QStringLiteral("a"));
        // For the trash flow only the zip is listed, so trashing it removes the last row.
        if (flow == u"trash")
            view.setSelectedType(QStringLiteral("archives"));
        auto *list = view.findChild<SearchResultsListView *>();
        list->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // Down puts the keyboard on a row and selects it, which every flow requires.
        QTest::keyClick(list, Qt::Key_Down);
        QVERIFY(view.selectedResult());
        // The next search finds nothing; the one cleared while it runs waits until the test ends.
        QSemaphore release;
        // On every exit, failed checks included, up to ten held calls are released and the pool
        // drained, so no worker stays blocked into cleanup.
        const auto releaseAll = qScopeGuard([&release] {
            release.release(10);
            JobPools::blocking().waitForDone(10000);
        });
        fixture.runner.setHandler(
            [&release, gated = flow == u"clear while searching"](const FakeProcessRunner::Call &) {
                if (gated)
                    release.tryAcquire(1, 10000);
                return FakeProcessRunner::output({});
            });
        QWidget *clear = view.findChild<QToolButton *>(QStringLiteral("clearSearch"));

        // Created after setup, so only focus events from the flow are collected.
        const AccessibleEvents heard;
        if (flow == u"trash") {
            QSignalSpy finished(&view, &SearchView::trashFinished);
            QTest::keyClick(list, Qt::Key_Menu);
            QMenu *menu = nullptr;
            for (QMenu *candidate : view.findChildren<QMenu *>()) {
                if (candidate->isVisible())
                    menu = candidate;
            }
            QVERIFY(menu);
            QCOMPARE(menu->actions().constLast()->text(), QStringLiteral("Move to Trash"));
            // The move waits until the window has the keyboard back from the menu.
            QSemaphore moving;
            // The move is held until the window has focus back on the list, so the test checks the
            // hand-off from the list and not from the closing menu.
            trash.setBeforeMove([&moving](const QString &) { moving.tryAcquire(1, 10000); });
            menu->setActiveAction(menu->actions().constLast());
            QTest::keyClick(menu, Qt::Key_Return);
            // Closing the popup may leave the page's window inactive, so it is activated again.
            view.activateWindow();
            QTRY_COMPARE(QApplication::focusWidget(), list);
            moving.release();
            QVERIFY(finished.wait(10000));
        } else if (flow == u"kind") {
            QTest::mouseClick(view.findChild<SearchChip *>(QStringLiteral("kind-archives")), Qt::LeftButton);
        } else if (flow == u"search again") {
            QTest::mouseClick(searchButton(view), Qt::LeftButton);
        } else if (flow == u"clear while searching") {
            QTest::mouseClick(searchButton(view), Qt::LeftButton);
            QVERIFY(service().isSearching());
            QTest::mouseClick(clear, Qt::LeftButton);
            QCOMPARE(view.content(), SearchView::Content::Searching);
        } else {
            QTest::mouseClick(clear, Qt::LeftButton);
            QCOMPARE(view.content(), SearchView::Content::Empty);
        }
        // Waits for activation before reading focus, as clicks and menus may have moved it.
        QTRY_COMPARE(QApplication::activeWindow(), view.window());
        // Clearing hides the list entirely; the other flows end on the no-results state.
        if (flow.startsWith(u"clear"))
            QVERIFY(!list->isVisible());
        else
            QTRY_VERIFY(view.isShowingNoResults());
        QWidget *focused = QApplication::focusWidget();
        // The focused widget must be a visible, enabled control inside this page.
        QVERIFY(focused && view.isAncestorOf(focused) && focused->isVisible() && focused->isEnabled());
        QCOMPARE(focused->accessibleName(), landsOn);
        const QStringList told = heard.heardIn(QAccessible::Focus, view.window());
        // Every focus event must carry a name; an empty one would be the unnamed frame a screen
        // reader speaks as a stop.
        QVERIFY2(!told.isEmpty() && !told.contains(QString()), qPrintable(told.join(u'|')));
    }

    void relativeDates_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("expected");
        // The expected text for 30 days is produced by the same display locale the page uses, so
        // the row holds in any locale.
        const QString shortDate =
            DisplayLocale::current().toString(QDate(2024, 4, 30).addDays(-30), QLocale::ShortFormat);
        QTest::newRow("earlier today") << qint64(3600) << "Today";
        // Now is noon, so 23 hours ago falls on the previous calendar day, yet it reads Today: the
        // cut-off is elapsed time, not the calendar.
        QTest::newRow("23 hours") << qint64(23 * 3600) << "Today";
        QTest::newRow("25 hours") << qint64(25 * 3600) << "Yesterday";
        // Weeks are whole: 13 days give 13 / 7 = 1 and 29 days give 4, so "1w ago" and "4w ago".
        QTest::newRow("6 days") << qint64(6 * 86400) << "6d ago";
        QTest::newRow("7 days") << qint64(7 * 86400) << "1w ago";
        QTest::newRow("13 days") << qint64(13 * 86400) << "1w ago";
        QTest::newRow("14 days") << qint64(14 * 86400) << "2w ago";
        QTest::newRow("29 days") << qint64(29 * 86400) << "4w ago";
        // From 30 days on, a short locale date replaces the relative text.
        QTest::newRow("30 days") << qint64(30 * 86400) << shortDate;
        QTest::newRow("12 hours ahead") << qint64(-12 * 3600) << "Today";
        QTest::newRow("3 days ahead") << qint64(-3 * 86400) << "-3d ago";
    }
    void relativeDates()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, expected);
        // A fixed now at noon keeps the results independent of the clock.
        const QDateTime now(QDate(2024, 4, 30), QTime(12, 0));
        QCOMPARE(SearchView::relativeDateString(now.addSecs(-secondsAgo), now), expected);
    }

    void unknownDatesShowTheDistantPast()
    {
        // distantPast() is formatted as the short date of its local date, not as relative text.
        const QString text = SearchView::relativeDateString(distantPast(), QDateTime(QDate(2024, 4, 30), QTime(12, 0)));
        QCOMPARE(text, DisplayLocale::current().toString(distantPast().toLocalTime().date(), QLocale::ShortFormat));
    }

    void sizeCellShowsADashForFolders()
    {
        // Folders show a dash whatever size they report; files show a unit, 1536 bytes reading
        // "1.5 KB" with one decimal place.
        QCOMPARE(SearchResultDelegate::sizeText(4096, true), QStringLiteral("—"));
        QCOMPARE(SearchResultDelegate::sizeText(0, false), QStringLiteral("0 B"));
        QCOMPARE(SearchResultDelegate::sizeText(1536, false), QStringLiteral("1.5 KB"));
    }

    void modelFollowsResultsKindAndSelection()
    {
        Fixture fixture;
        SearchView view;
        search(view, QStringLiteral("a"));
        SearchResultsModel model;
        // The tester watches every change of the model and reports any breach of the item model
        // contract as a QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setResults(service().results());
        QCOMPARE(model.rowCount(), 6);
        const QUuid zip = resultNamed(QStringLiteral("backup.zip")).id;
        // The selection is set by id before filtering, so it must survive kinds that hide its row.
        model.setSelectedId(zip);
        model.setKind(QStringLiteral("folders"));
        QCOMPARE(model.rowCount(), 1);
        // Under folders the zip row is hidden, so rowOf gives -1.
        QCOMPARE(model.rowOf(zip), -1);
        model.setKind(QStringLiteral("archives"));
        QCOMPARE(model.rowOf(zip), 0);
        // Under archives the zip is row 0 and still marked selected.
        QVERIFY(model.index(0, 0).data(SearchResultsModel::IsSelectedRole).toBool());
        model.setKind(QStringLiteral("no such kind"));
        // An unknown kind filters nothing and shows all six rows, like all.
        QCOMPARE(model.rowCount(), 6);
    }
};

QUILLMERE_TEST(SearchViewTest)
#include "tst_SearchView.moc"
