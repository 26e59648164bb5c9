/*
 * Checks SearchService, the shared search that runs find over a folder, reads its NUL-separated
 * output into SearchResult records and publishes them. Most tests install a FakeProcessRunner to
 * see the arguments and feed chosen output; the realFind tests install none and search a
 * FixtureTree on disk. The service is one shared instance, so cleanup cancels any search, waits
 * for the blocking pool and drains events before clearing results. Later tests cover a newer
 * search superseding an older one, cancel, a failed launch, removing a result and moving a found
 * item to the Trash.
 */
#include "FakeProcessRunner.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "browser/SearchService.h"
#include "foundation/DistantPast.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"

#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <atomic>

class SearchServiceTest : public QObject
{
    Q_OBJECT

private:
    // Every test uses this one instance, so its state carries over unless cleanup clears it.
    static SearchService &service() { return SearchService::shared(); }

    // Keeps the published order.
    static QStringList paths(const QList<SearchResult> &results)
    {
        QStringList list;
        for (const SearchResult &result : results)
            list.append(result.path);
        return list;
    }

    // Sorted, so checks on names do not depend on the order find printed them in.
    static QStringList names(const QList<SearchResult> &results)
    {
        QStringList list;
        for (const SearchResult &result : results)
            list.append(result.name);
        list.sort();
        return list;
    }

    // Reads the registry's cancel flag for a job while holding its lock, since the Locked method
    // is called under it.
    static bool jobCancelled(quint64 job)
    {
        ProcessRegistry &registry = ProcessRegistry::instance();
        QMutexLocker locker(&registry.lock());
        return registry.isCancelledLocked(job);
    }

    // Runs a search to its end and gives what it published.
    static QList<SearchResult> runSearch(const QString &query, const QString &root, const QString &ext = {})
    {
        // Waits up to ten seconds; on timeout it only warns and returns whatever results there
        // are, leaving the caller's compare to report the failure.
        service().search(query, root, ext);
        if (!QTest::qWaitFor([] { return !service().isSearching(); }, 10000))
            qWarning("search did not finish");
        return service().results();
    }

private Q_SLOTS:
    void cleanup()
    {
        // Let every worker of the test end and its completion arrive before the next test looks.
        service().cancel();
        JobPools::blocking().waitForDone(10000);
        QCoreApplication::processEvents();
        // Results are cleared last, so nothing delivered during the wait above survives into the
        // next test.
        service().clearResults();
    }

    void findGetsEachPieceAsOneArgument_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("root");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QStringList>("expected");
        // An empty root searches the folder named by HOME. Every row expects -maxdepth 6, the
        // query wrapped in stars, the exclusion of paths holding a dot-folder, and -print0.
        const QString home = QString::fromLocal8Bit(qgetenv("HOME"));
        QTest::newRow("home folder") << "report" << QString() << QString()
                                     << QStringList{home, "-maxdepth", "6", "-iname", "*report*", "-not", "-path",
                                                    "*/.*", "-print0"};
        // An extension adds a second -name test for *.pdf after the case-insensitive name test.
        QTest::newRow("root and extension")
            << "Q3 plan" << "/srv/data" << "pdf"
            << QStringList{"/srv/data", "-maxdepth", "6", "-iname", "*Q3 plan*", "-name", "*.pdf", "-not", "-path",
                           "*/.*", "-print0"};
        // A query starting with a dash stays inside the -iname pattern, so find never reads it as
        // an action.
        QTest::newRow("option-like query stays inside the pattern")
            << "-delete" << QString() << QString()
            << QStringList{home, "-maxdepth", "6", "-iname", "*-delete*", "-not", "-path", "*/.*", "-print0"};
        QTest::newRow("quotes and semicolons are plain text")
            << "a'; rm -rf ~ #" << QString() << QString()
            << QStringList{home, "-maxdepth", "6", "-iname", "*a'; rm -rf ~ #*", "-not", "-path", "*/.*", "-print0"};
        // Leading and trailing spaces stay in the pattern, because search does not trim them.
        QTest::newRow("spaces are not trimmed here")
            << "  x " << QString() << QString()
            << QStringList{home, "-maxdepth", "6", "-iname", "*  x *", "-not", "-path", "*/.*", "-print0"};
    }
    void findGetsEachPieceAsOneArgument()
    {
        QFETCH(QString, query);
        QFETCH(QString, root);
        QFETCH(QString, extension);
        QFETCH(QStringList, expected);
        FakeProcessRunner runner;
        runSearch(query, root, extension);
        // Exactly one process per search, run as /usr/bin/find directly with each piece as its own
        // argument.
        QCOMPARE(runner.calls().size(), 1);
        const FakeProcessRunner::Call call = runner.calls().constFirst();
        QCOMPARE(call.program, QStringLiteral("/usr/bin/find"));
        QCOMPARE(call.arguments, expected);
        // The tag ties the process to the service's context and to a nonzero job id, the id the
        // cancel checks later in this class look up.
        QCOMPARE(call.tag.context, QString::fromLatin1(SearchService::ProcessContext));
        QVERIFY(call.tag.job != 0);
    }

    void onlyWholePathsUnderTheRootAreHits_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("expected");
        // Entries end with a NUL, so a name holding a newline stays inside one path; splitting on
        // lines would yield a second path outside the root.
        const QByteArray evil("/home/u/evil\n/srv/outside/secret.txt");
        QTest::newRow("line break inside a name")
                << "/home/u" << evil + '\0' + "/home/u/b.txt" + '\0' << QStringList{QString::fromUtf8(evil), "/home/u/b.txt"};
        // The explicit length 53 (24 + 11 + 8 + 10) is needed because the bytes hold NULs.
        // /home/u2/x shares the text /home/u but not a whole folder name, so it is dropped, while
        // the root itself counts and the root's trailing slash changes nothing.
        QTest::newRow("paths outside the root")
                << "/home/u/" << QByteArray("/srv/outside/secret.txt\0/home/u2/x\0/home/u\0/home/u/a\0", 53)
                << QStringList{"/home/u", "/home/u/a"};
        // With / as the root every absolute path is under it, and the relative entry is dropped;
        // the length 16 is 7 + 9.
        QTest::newRow("root of the disk") << "/" << QByteArray("/etc/x\0relative\0", 16) << QStringList{"/etc/x"};
    }
    void onlyWholePathsUnderTheRootAreHits()
    {
        QFETCH(QString, root);
        QFETCH(QByteArray, output);
        QFETCH(QStringList, expected);
        QCOMPARE(SearchService::outputPaths(output, root), expected);
    }

    void realFindNameWithLineBreakStaysOneHit()
    {
        // A folder named "evil\n" holding srv/outside/secret.txt once printed a line naming /srv/outside/secret.txt.
        FixtureTree tree;
        // tree.file makes the folder "evil\n" and the folders below it, so the file's full path
        // holds a line break.
        const QString secret = tree.file(QStringLiteral("evil\n/srv/outside/secret.txt"), 5);
        QVERIFY(!secret.isEmpty());
        // No fake runner is installed here; the file must come back as a single result with its
        // own size of 5 bytes.
        const QList<SearchResult> results = runSearch("secret", tree.root());
        QCOMPARE(paths(results), QStringList{secret});
        QCOMPARE(results.first().size, 5);
    }

    void emptyQueryEmptiesResultsAndStartsNothing()
    {
        FixtureTree tree;
        const QString file = tree.file("report.txt", 4);
        FakeProcessRunner runner;
        // The first search gives a result set that the empty query must then clear.
        runner.setHandler([file](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(FileName::encode(file) + '\0'); });
        QCOMPARE(paths(runSearch("report", tree.root())), QStringList{file});

        QSignalSpy searching(&service(), &SearchService::isSearchingChanged);
        // An empty query clears results at once, with no isSearchingChanged and no new process, so
        // the call count stays at 1.
        service().search(QString());
        QVERIFY(service().results().isEmpty());
        QVERIFY(!service().isSearching());
        QCOMPARE(searching.count(), 0);
        QCOMPARE(runner.calls().size(), 1);
    }

    void realFindMatchesNamesCaseInsensitivelyAndSkipsHiddenAndDeepItems()
    {
        FixtureTree tree;
        // The expected five names show that matching ignores case and that a matching folder and
        // link count. Names inside a hidden folder, hidden names and the file at depth 7 under
        // a/b/c/d/e/f are left out, while the depth 6 file is kept by -maxdepth 6.
        tree.file("Report.pdf", 10);
        tree.file("notes/annual-REPORT.txt", 3);
        tree.file("notes/unrelated.txt", 3);
        tree.file(".hidden/report-inside-hidden.txt", 1);
        tree.file("notes/.report-hidden.md", 1);
        tree.file("a/b/c/d/e/report-depth6.txt", 1);
        tree.file("a/b/c/d/e/f/report-depth7.txt", 1);
        tree.folder("Reports.jpg");
        tree.link("report-link", tree.path("notes"));

        const QList<SearchResult> results = runSearch("rEpOrT", tree.root());
        QCOMPARE(names(results), (QStringList{"Report.pdf", "Reports.jpg", "annual-REPORT.txt", "report-depth6.txt",
                                              "report-link"}));
        for (const SearchResult &result : results) {
            QVERIFY(result.path.startsWith(tree.root() + u'/'));
            QVERIFY(!result.id.isNull());
            // The extension is the lower-cased suffix, and a matched folder gets the folder icon
            // whatever its suffix.
            if (result.name == u"Report.pdf") {
                QCOMPARE(result.size, 10);
                QCOMPARE(result.ext, QStringLiteral("pdf"));
                QVERIFY(!result.isDirectory);
            } else if (result.name == u"Reports.jpg") {
                QVERIFY(result.isDirectory);
                QCOMPARE(result.icon(), QStringLiteral("folder.fill"));
                QCOMPARE(result.iconColor(), QStringLiteral("58a6ff"));
            } else if (result.name == u"report-link") {
                // A link to a folder is a folder, sized as the link itself.
                QVERIFY(result.isDirectory);
                // That is the byte length of the target path the link stores.
                QCOMPARE(result.size, qint64(tree.path("notes").toUtf8().size()));
            }
        }
        // The same path found again is a new record.
        const auto pdf = std::find_if(results.begin(), results.end(),
                                      [](const SearchResult &result) { return result.name == u"Report.pdf"; });
        // Searching again finds the same path under a new id, so ids tell one search's records
        // apart from another's.
        const QList<SearchResult> again = runSearch("report.pdf", tree.root());
        QCOMPARE(again.size(), 1);
        QCOMPARE(again.first().path, pdf->path);
        QVERIFY(again.first().id != pdf->id);
    }

    void harmlessQueriesFindNothingAndChangeNothing_data()
    {
        QTest::addColumn<QString>("query");
        // None of these queries may match or act: -delete is only a pattern, a file name cannot
        // hold a slash for -iname to match, and $(...) is never run by a shell.
        QTest::newRow("looks like an option") << "-delete";
        QTest::newRow("holds a slash") << "notes/keep";
        QTest::newRow("shell syntax") << "$(touch pwned)";
    }
    void harmlessQueriesFindNothingAndChangeNothing()
    {
        QFETCH(QString, query);
        FixtureTree tree;
        tree.file("notes/keep.txt", 2);
        const QList<SearchResult> results = runSearch(query, tree.root());
        QVERIFY(results.isEmpty());
        QVERIFY(FixtureTree::exists(tree.path("notes/keep.txt")));
        // The pwned file would exist only if the query had been run as shell code.
        QVERIFY(!FixtureTree::exists(tree.path("pwned")));
    }

    void rootIsAResultWhenItsNameMatches()
    {
        FixtureTree tree;
        const QString root = tree.folder("Projects");
        tree.file("Projects/projects-list.txt", 1);
        // find prints the starting folder too, and it is a hit when its own name matches.
        QCOMPARE(names(runSearch("project", root)), (QStringList{"Projects", "projects-list.txt"}));
    }

    void firstHundredLinesOnlyInPrintedOrder()
    {
        FixtureTree tree;
        QByteArray output;
        QStringList printed;
        // 150 files named f149 down to f000, zero-padded to three digits, in that printed order;
        // sorting by name would reverse it, so the compare proves the printed order is kept.
        for (int i = 0; i < 150; ++i) {
            const QString file = tree.file(QStringLiteral("f%1.log").arg(149 - i, 3, 10, QLatin1Char('0')), 1);
            printed.append(file);
            // Empty entries are no paths and do not count.
            output += FileName::encode(file) + QByteArray(i % 10 == 0 ? 2 : 1, '\0');
        }
        FakeProcessRunner runner;
        runner.setHandler([output](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(output); });
        // Only the first MaxResults non-empty entries are kept; the fifteen extra NULs, after i =
        // 0, 10, ..., 140, do not use up places.
        QCOMPARE(paths(runSearch("f", tree.root())), printed.mid(0, SearchService::MaxResults));
    }

    void vanishedAndUndecodableLinesDoNotCostTheOthers()
    {
        FixtureTree tree;
        const QString good = tree.file("good report.txt", 1);
        // The raw bytes are used as the name on disk, without decoding.
        const QByteArray rawName = QByteArray("caf\xe9 report.txt");
        const QString odd = tree.file(FixtureTree::rawName(rawName), 2);
        QVERIFY(!odd.isEmpty());
        // The middle path was never created, so it is skipped, and the raw-byte name after it
        // still gives a result.
        const QByteArray output = FileName::encode(good) + '\0' + FileName::encode(tree.path("gone report.txt")) +
                                  '\0' + FileName::encode(odd) + '\0';
        FakeProcessRunner runner;
        runner.setHandler([output](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(output); });
        const QList<SearchResult> results = runSearch("report", tree.root());
        QCOMPARE(results.size(), 2);
        QCOMPARE(results.at(0).path, good);
        // Encoding the result path back gives the exact bytes on disk, so the name survives the
        // round trip.
        QCOMPARE(FileName::encode(results.at(1).path), FileName::encode(tree.root()) + '/' + rawName);
        QCOMPARE(results.at(1).size, 2);
    }

    void realFindKeepsUndecodableNames()
    {
        FixtureTree tree;
        // A name made of raw bytes must come back from the real find byte for byte through
        // FileName::encode.
        const QByteArray rawName = QByteArray("\xff\xfe report");
        QVERIFY(!tree.file(FixtureTree::rawName(rawName), 1).isEmpty());
        tree.file("plain report", 1);
        const QList<SearchResult> results = runSearch("report", tree.root());
        QCOMPARE(results.size(), 2);
        QByteArrayList encoded;
        for (const SearchResult &result : results)
            encoded.append(FileName::encode(result.name));
        QVERIFY(encoded.contains(rawName));
    }

    void newestSearchAloneDelivers()
    {
        FixtureTree tree;
        const QString first = tree.file("first.txt", 1);
        const QString second = tree.file("second.txt", 1);
        QSemaphore releaseFirst;
        QSemaphore releaseSecond;
        FakeProcessRunner runner;
        // Each fake find blocks on its own semaphore for at most ten seconds, letting the test
        // decide which search ends first.
        runner.setHandler([&](const FakeProcessRunner::Call &call) {
            const bool isFirst = call.arguments.contains(QStringLiteral("*first*"));
            (isFirst ? releaseFirst : releaseSecond).tryAcquire(1, 10000);
            return FakeProcessRunner::output(FileName::encode(isFirst ? first : second) + '\0');
        });
        QSignalSpy resultsSpy(&service(), &SearchService::resultsChanged);
        QList<bool> searchingStates;
        // Records each change of isSearching, to prove the two overlapping searches show one start
        // and one end.
        connect(&service(), &SearchService::isSearchingChanged, this,
                [&searchingStates] { searchingStates.append(service().isSearching()); });

        service().search("first", tree.root());
        QTRY_COMPARE(runner.calls().size(), 1);
        service().search("second", tree.root());
        QTRY_COMPARE(runner.calls().size(), 2);
        // The older find was told to stop; had it not started yet, it never would.
        QVERIFY(jobCancelled(runner.calls().at(0).tag.job));
        QVERIFY(!jobCancelled(runner.calls().at(1).tag.job));

        // The superseded search ends first: its completion is dropped and the newer one still runs.
        releaseFirst.release();
        // Once the first worker returns, one blocking thread stays busy with the second;
        // processing events delivers the first search's completion, which must change nothing.
        QTRY_COMPARE(JobPools::blocking().activeThreadCount(), 1);
        QCoreApplication::processEvents();
        QVERIFY(service().isSearching());
        QCOMPARE(resultsSpy.count(), 0);

        releaseSecond.release();
        QTRY_VERIFY(!service().isSearching());
        QCOMPARE(paths(service().results()), QStringList{second});
        QCOMPARE(resultsSpy.count(), 1);
        // isSearching went true once and false once, so the superseded search neither ended nor
        // restarted it.
        QCOMPARE(searchingStates, (QList<bool>{true, false}));
        // The lambda holds a reference to a local list, so it is disconnected before that list
        // goes out of scope.
        disconnect(&service(), &SearchService::isSearchingChanged, this, nullptr);
    }

    void cancelStopsFindAndPublishesWhatItPrinted()
    {
        FixtureTree tree;
        const QString early = tree.file("early.txt", 1);
        FakeProcessRunner runner;
        // Stands in for a find that prints one path and then runs until it is terminated.
        runner.setHandler([early](const FakeProcessRunner::Call &call) {
            QDeadlineTimer deadline(10000);
            // Polls the cancel flag every 5 ms and gives up after ten seconds, so a broken cancel
            // cannot hang the test.
            while (!jobCancelled(call.tag.job) && !deadline.hasExpired())
                QThread::msleep(5);
            ProcessResult result = FakeProcessRunner::output(FileName::encode(early) + '\0');
            // crashed marks the run as ended abnormally, yet the path printed before it must still
            // be published.
            result.crashed = true;
            return result;
        });
        service().search("early", tree.root());
        QVERIFY(service().isSearching());
        QTRY_COMPARE(runner.calls().size(), 1);
        QSignalSpy resultsSpy(&service(), &SearchService::resultsChanged);

        service().cancel();
        // cancel clears isSearching at once, before the worker has returned.
        QVERIFY(!service().isSearching());
        QVERIFY(jobCancelled(runner.calls().constFirst().tag.job));
        // The results arrive later, when the cancelled worker's completion is processed.
        QVERIFY(resultsSpy.wait(10000));
        QCOMPARE(paths(service().results()), QStringList{early});
        QVERIFY(!service().isSearching());
    }

    void launchFailureKeepsPreviousResults()
    {
        FixtureTree tree;
        const QString file = tree.file("kept.txt", 1);
        FakeProcessRunner runner;
        runner.setHandler([file](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(FileName::encode(file) + '\0'); });
        QCOMPARE(paths(runSearch("kept", tree.root())), QStringList{file});

        runner.setHandler([](const FakeProcessRunner::Call &) {
            ProcessResult failed;
            // A result holding an error and no output stands for find failing to start.
            failed.error = QStringLiteral("No such file or directory");
            return failed;
        });
        QSignalSpy resultsSpy(&service(), &SearchService::resultsChanged);
        // The earlier results stay, and resultsChanged is not sent.
        QCOMPARE(paths(runSearch("other", tree.root())), QStringList{file});
        QVERIFY(!service().isSearching());
        QCOMPARE(resultsSpy.count(), 0);
    }

    void removeResultDropsOneRecordById()
    {
        FixtureTree tree;
        const QString a = tree.file("a.txt", 1);
        const QString b = tree.file("b.txt", 1);
        FakeProcessRunner runner;
        runner.setHandler([&](const FakeProcessRunner::Call &) {
            return FakeProcessRunner::output(FileName::encode(a) + '\0' + FileName::encode(b) + '\0');
        });
        const QList<SearchResult> results = runSearch("txt", tree.root());
        QCOMPARE(results.size(), 2);
        // Removing by id drops only that record and returns true; an unknown id returns false and
        // changes nothing.
        QVERIFY(service().removeResult(results.first().id));
        QCOMPARE(paths(service().results()), QStringList{b});
        QVERIFY(!service().removeResult(QUuid::createUuid()));
    }

    // The Trash takes only the item the search found: one put in its place since is left where it is.
    void moveToTrashTakesOnlyTheItemFound_data()
    {
        QTest::addColumn<bool>("replaced");
        QTest::newRow("the item found") << false;
        QTest::newRow("another item at its path") << true;
    }
    void moveToTrashTakesOnlyTheItemFound()
    {
        QFETCH(bool, replaced);
        FixtureTree tree;
        const QString path = tree.file("report.txt", 10);
        // The record is made before the file may be replaced, so it describes the first file of 10
        // bytes.
        const std::optional<SearchResult> found = SearchService::makeResult(path);
        QVERIFY(found);
        if (replaced) {
            QVERIFY(QFile::remove(path));
            // A new file of 20 bytes now sits at the same path.
            QVERIFY(!tree.file("report.txt", 20).isEmpty());
        }
        TempFolder trashFolder;
        FakeTrash trash;
        // The fake Trash is pointed at a temporary folder made for this test.
        trash.setTrashFolder(trashFolder.path());
        QSignalSpy finished(&service(), &SearchService::trashFinished);
        QVERIFY(service().moveToTrash(*found));
        QVERIFY(finished.wait(10000));
        // trashFinished's second argument is success: true for the original item, false when
        // another item has taken its path, which then stays on disk.
        QCOMPARE(finished.first().at(1).toBool(), !replaced);
        QCOMPARE(QFileInfo::exists(path), replaced);
    }

    void makeResultDescribesTheItem_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        // Icon and colour follow the lower-cased last extension; a folder gets the folder icon
        // whatever its name, and a name with no dot has an empty extension.
        QTest::newRow("photo") << "Beach.JPG" << false << "jpg" << "photo.fill" << "3fb950";
        QTest::newRow("film") << "clip.mov" << false << "mov" << "film.fill" << "a371f7";
        QTest::newRow("music") << "song.flac" << false << "flac" << "music.note" << "d29922";
        QTest::newRow("pdf") << "paper.pdf" << false << "pdf" << "doc.richtext.fill" << "d29922";
        QTest::newRow("markdown in capitals") << "README.MD" << false << "md" << "doc.text.fill" << "8b949e";
        QTest::newRow("word") << "letter.docx" << false << "docx" << "doc.text.fill" << "d29922";
        QTest::newRow("only the last extension") << "backup.tar.gz" << false << "gz" << "doc.zipper" << "da3633";
        QTest::newRow("no extension") << "Makefile" << false << "" << "doc.fill" << "8b949e";
        QTest::newRow("other") << "data.bin" << false << "bin" << "doc.fill" << "8b949e";
        QTest::newRow("folder with an image extension") << "Photos.png" << true << "png" << "folder.fill" << "58a6ff";
    }
    void makeResultDescribesTheItem()
    {
        QFETCH(QString, name);
        QFETCH(bool, folder);
        QFETCH(QString, ext);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        FixtureTree tree;
        const QString path = folder ? tree.folder(name) : tree.file(name, 5);
        const std::optional<SearchResult> result = SearchService::makeResult(path);
        QVERIFY(result);
        QCOMPARE(result->name, name);
        QCOMPARE(result->path, path);
        QCOMPARE(result->isDirectory, folder);
        QCOMPARE(result->ext, ext);
        QCOMPARE(result->icon(), icon);
        QCOMPARE(result->iconColor(), color);
        // modified must be a valid time later than distantPast.
        QVERIFY(result->modified.isValid() && result->modified > distantPast());
        // Size is checked only for files, which tree.file writes with 5 bytes.
        if (!folder)
            QCOMPARE(result->size, 5);
    }

    void makeResultOfMissingOrDanglingItems()
    {
        FixtureTree tree;
        // A path that does not exist gives no record.
        QVERIFY(!SearchService::makeResult(tree.path("missing")));
        const QString dangling = tree.link("dangling", tree.path("nowhere"));
        // A dangling link still gives a record, marked as not a directory.
        const std::optional<SearchResult> result = SearchService::makeResult(dangling);
        QVERIFY(result);
        QVERIFY(!result->isDirectory);
    }
};

QUILLMERE_TEST(SearchServiceTest)
#include "tst_SearchService.moc"
