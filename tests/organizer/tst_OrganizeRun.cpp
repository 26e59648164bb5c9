/*
 * Runs the organizer's real moves from start to finish. Each test builds a throwaway home with
 * downloads, then previews and organizes through the model with dry run off, or calls OrganizeRun
 * directly. It then checks the files on disk, the model's counts and messages, the page's labels,
 * the log and the newest history entry. The helpers wait on the model's jobFinished signal and on
 * the shared history growing, so tests that check history first note its size. Fault cases make a
 * folder fail for one cause and release it before asserting, and undo cases reuse the move pairs a
 * run leaves behind.
 */
#include "FailingFolder.h"
#include "MemoryLogSink.h"
#include "OrganizerHome.h"
#include "PageListing.h"
#include "RawFiles.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestRegistry.h"

#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/PillButton.h"
#include "foundation/RunTracker.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/FileOrganizerView.h"
#include "organizer/OrganizeRun.h"
#include "organizer/OrganizerResultsHeader.h"
#include "organizer/OrganizerService.h"
#include "platform/InFlightRecord.h"
#include "platform/NoReplaceMove.h"

#include <QSignalSpy>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

// Qt Test case object: each private slot is a test, and a slot with a _data twin runs once per row
// that twin adds.
class OrganizeRunTest : public QObject
{
    Q_OBJECT

private:
    // Waits up to five seconds for the shared history to hold more than before entries, then
    // returns the entry at the front, which these tests read as the one their run added. On
    // timeout it returns a default HistoryEntry, so the caller's comparisons fail instead of the
    // test hanging.
    static HistoryEntry recordedEntry(qsizetype before)
    {
        const bool recorded =
            QTest::qWaitFor([before] { return HistoryService::shared().entries().size() > before; }, 5000);
        return recorded ? HistoryService::shared().entries().first() : HistoryEntry{};
    }

    // Previews, organizes with dry run off and waits for the completion.
    static bool organize(FileOrganizerModel &model, bool preview = true)
    {
        // Pass false when a preview already ran, or when files were changed after it, so the run
        // works from that listing.
        if (preview)
            model.runPreview();
        // A preview that never settles returns false before any move is attempted, so the caller's
        // QVERIFY fails early.
        if (!PageListing::settled(model))
            return false;
        model.setDryRun(false);
        // The spy exists before performMainAction, so even a completion signalled at once is
        // caught. wait returns false if no jobFinished arrives within five seconds.
        QSignalSpy finished(&model, &FileOrganizerModel::jobFinished);
        model.performMainAction();
        return finished.wait(5000);
    }

    // Succeeds only when undoLastOrganize accepts the request and jobFinished follows within five
    // seconds. The && skips the wait when there was nothing to undo.
    static bool undo(FileOrganizerModel &model)
    {
        // Made before the call, for the same reason as in organize.
        QSignalSpy finished(&model, &FileOrganizerModel::jobFinished);
        return model.undoLastOrganize() && finished.wait(5000);
    }

private Q_SLOTS:
    // Every file stays for one cause, the organize's destination or, for the undo, the folder the files came from
    // being what fails: the page's line and the organize's history name it. A rename needs no room and writes
    // nothing, so a full disk is a destination on another one, and a file size limit never bites.
    void aFailedRunNamesItsCause_data()
    {
        QTest::addColumn<bool>("undoing");
        QTest::addColumn<int>("cause");
        // Each cause except SizeLimit gives two rows, one failing the organize and one failing the
        // undo. The row name joins "organize, " or "undo, " with FailingFolder's name for the
        // cause.
        for (bool undoing : {false, true}) {
            for (FailingFolder::Cause cause : FailingFolder::causes()) {
                if (cause != FailingFolder::Cause::SizeLimit)
                    QTest::newRow(qPrintable((undoing ? QStringLiteral("undo, ") : QStringLiteral("organize, "))
                                             + FailingFolder::name(cause)))
                        << undoing << int(cause);
            }
        }
    }
    // For organize rows Pics is the failing folder, the destination. For undo rows it is Dl, the
    // folder the files must go back to after a first organize has moved both out.
    void aFailedRunNamesItsCause()
    {
        QFETCH(bool, undoing);
        QFETCH(int, cause);
        OrganizerHome home;
        // Pics exists before FailingFolder is built on it for the organize rows.
        home.tree.folder(QStringLiteral("Pics"));
        // A full disk is a tmpfs of its own: the files are copied onto it, or back onto it by the undo.
        FailingFolder failing(FailingFolder::Cause(cause),
                              home.path(undoing ? QStringLiteral("Dl") : QStringLiteral("Pics")), QString());
        // A cause this machine can't stage skips the row rather than failing it.
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        home.download(QStringLiteral("a.png"), 3000);
        home.download(QStringLiteral("b.png"), 3000);
        OrganizerService service;
        FileOrganizerModel model(service);
        // Undo rows first organize while nothing fails, so two moves are on record. Organize rows
        // start with none moved, which the next line checks.
        if (undoing)
            QVERIFY(organize(model));
        QCOMPARE(model.movedCount(), qint64(undoing ? 2 : 0));
        // The fault starts only now, so the downloads and the first organize run on a healthy
        // folder.
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        // History size before the failing run; recordedEntry waits for an entry past it.
        const qsizetype history = HistoryService::shared().entries().size();

        const bool ended = undoing ? undo(model) : organize(model);
        // Released before any check, so a failed QVERIFY can't leave the folder broken for later
        // tests.
        failing.release();
        QVERIFY(ended);
        // The cause's sentence comes from FailingFolder itself; both expected messages put it
        // after the run's count.
        const QString said = FailingFolder::sentence(FailingFolder::Cause(cause), false);
        if (undoing) {
            // The undo row ends here: undos write no history (see undoRestoresWhatItCan), so there
            // is no entry to check.
            QCOMPARE(model.undoMessage(), QStringLiteral("Undid 0, 2 could not be restored. ") + said);
            return;
        }
        const QString stayed = QStringLiteral("2 file(s) couldn't be moved. ") + said;
        QCOMPARE(model.runFailure(), stayed);
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.title, QStringLiteral("Organized 0 of 2 files"));
        QCOMPARE(entry.detail, stayed);
        // a.png is still in Dl, so the failing run moved nothing.
        QVERIFY(FixtureTree::exists(home.path(QStringLiteral("Dl/a.png"))));
    }

    // Five downloads of 100 to 500 bytes, with Pics/p2.png already holding "kept". Four files
    // move, p2.png stays in Dl, and the existing file keeps its contents.
    void collisionIsCountedNeverReplaced()
    {
        OrganizerHome home;
        MemoryLogSink log;
        for (int i = 0; i < 5; ++i)
            home.download(QStringLiteral("p%1.png").arg(i), 100 * (i + 1));
        home.tree.file("Pics/p2.png", QByteArray("kept"));
        OrganizerService service;
        FileOrganizerModel model(service);
        const qsizetype history = HistoryService::shared().entries().size();
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        model.setDryRun(false);
        QSignalSpy finished(&model, &FileOrganizerModel::jobFinished);
        // organize returns true when the run starts. While isRunning holds, a second organize and
        // an undo are both refused.
        QVERIFY(model.organize());
        QVERIFY(model.isRunning());
        QVERIFY(!model.organize());
        QVERIFY(!model.undoLastOrganize());
        QVERIFY(finished.wait(5000));
        QVERIFY(!model.isRunning());

        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.kind, HistoryEntry::Kind::Organize);
        QCOMPARE(entry.title, QStringLiteral("Organized 4 of 5 files"));
        QVERIFY(!entry.success);
        // A collision is said only because the destination's name was taken.
        QCOMPARE(entry.detail,
                 std::optional<QString>("1 file(s) couldn't be moved. An item with the same name is already there."));
        // Only moved files are counted: 100+200+400+500 = 1200, with the 300-byte p2.png left out.
        // The log line below shows the same 1200.
        QCOMPARE(entry.bytesAffected, qint64(100 + 200 + 400 + 500));
        QCOMPARE(entry.paths.size(), 4);
        QCOMPARE(log.lastText("Organizer"), QStringLiteral("Organized 4 of 5 files (1200 bytes)"));
        QCOMPARE(FixtureTree::contents(home.path("Pics/p2.png")), QByteArray("kept"));
        QVERIFY(FixtureTree::exists(home.path("Dl/p2.png")));

        QVERIFY(model.hasRun());
        QCOMPARE(model.movedCount(), qint64(4));
        // The model's failure text is the same string the history entry holds.
        QCOMPARE(model.runFailure(), entry.detail);
        QCOMPARE(model.lastMovePairs().size(), 4);
        const QList<MovePair> pairs = model.lastMovePairs();
        // Each pair maps the destination back to its source; here p0.png went from Dl to Pics.
        QVERIFY(std::any_of(pairs.cbegin(), pairs.cend(), [&home](const MovePair &pair) {
            return pair.newPath() == home.path("Pics/p0.png") && pair.oldPath() == home.path("Dl/p0.png");
        }));
        // The completion previews again: only the file that stayed.
        QCOMPARE(model.previewResults().size(), 1);
        QCOMPARE(model.previewResults().first().file.name, QStringLiteral("p2.png"));
    }

    // A file the preview listed and something else took its name before the run (a folder, a link to a file
    // elsewhere, an edit of it) stays where it is, and the page and the history say why; one gone meanwhile counts
    // as done. The file beside it moves.
    void onlyTheFilesThePreviewListedMove_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("moved"); // the results' count
        QTest::addColumn<QString>("said"); // why a file stayed; empty: none did
        // Shared by the three rows where something new took the file's place. The gone row expects
        // no failure text and a second count in the moved label instead.
        const QString left = "1 file(s) couldn't be moved. It is no longer the item the preview listed and was left "
                             "as it is.";
        QTest::newRow("replaced by a folder") << "folder"
                                              << "1 moved" << left;
        QTest::newRow("replaced by a link to a file elsewhere") << "link"
                                                                << "1 moved" << left;
        QTest::newRow("edited") << "edit"
                                << "1 moved" << left;
        // A file deleted before the run is counted apart in movedText, after a middle dot, and
        // raises no failure.
        QTest::newRow("gone") << "gone"
                              << "1 moved \u00b7 1 was no longer there"
                              << "";
    }
    void onlyTheFilesThePreviewListedMove()
    {
        QFETCH(QString, change);
        QFETCH(QString, moved);
        QFETCH(QString, said);
        OrganizerHome home;
        // changed is a.txt's full path in Dl. b.txt is the file that must still move in every row.
        const QString changed = home.download(QStringLiteral("a.txt"), 10);
        home.download(QStringLiteral("b.txt"), 20);
        // A 10-byte file outside the downloads that the link row points at. Its size is checked at
        // the end to show it was neither moved nor written through the link.
        const QString elsewhere = home.tree.file(QStringLiteral("elsewhere/passwd"), 10);
        OrganizerService service;
        FileOrganizerModel model(service);
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.previewResults().size(), 2);

        // Removing first gives every row a missing file. The folder, link and edit rows then put
        // something new at the same path, and the gone row leaves it missing.
        QVERIFY(QFile::remove(changed));
        if (change == u"folder")
            QVERIFY(QDir().mkdir(changed));
        else if (change == u"link")
            QVERIFY(QFile::link(elsewhere, changed));
        else if (change == u"edit")
            home.download(QStringLiteral("a.txt"), 11);
        const qsizetype history = HistoryService::shared().entries().size();
        // No new preview, so the run must judge the change against the stale listing rather than a
        // fresh one that would already see it.
        QVERIFY(organize(model, false));

        QCOMPARE(model.movedText(), moved);
        QCOMPARE(model.runFailure().value_or(QString()), said);
        const HistoryEntry entry = recordedEntry(history);
        // Success only when nothing stayed, which is the gone row.
        QCOMPARE(entry.success, said.isEmpty());
        // History records only b.txt's source path; the gone a.txt counts as done in the label but
        // is not a recorded move.
        QCOMPARE(entry.paths, QStringList{home.path("Dl/b.txt")});
        QVERIFY(FixtureTree::exists(home.path("Docs/b.txt")));
        QVERIFY(!FixtureTree::exists(home.path("Docs/a.txt")));
        QCOMPARE(FixtureTree::exists(changed), change != u"gone");
        QCOMPARE(FixtureTree::contents(elsewhere).size(), 10);
    }

    void titles_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("paths");

        QTest::newRow("one") << 1 << "Organized 1 file" << 1;
        // With 250 files the entry records 200 paths, while the model's undo pairs keep all 250.
        QTest::newRow("250 keeps 200 paths") << 250 << "Organized 250 files" << 200;
    }

    void titles()
    {
        QFETCH(int, files);
        QFETCH(QString, title);
        QFETCH(int, paths);
        OrganizerHome home;
        for (int i = 0; i < files; ++i)
            home.download(QStringLiteral("f%1.txt").arg(i, 3, 10, QChar(u'0')));
        OrganizerService service;
        FileOrganizerModel model(service);
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        const qsizetype history = HistoryService::shared().entries().size();
        QVERIFY(organize(model, false));
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.title, title);
        QVERIFY(entry.success);
        // A successful run carries no detail text.
        QVERIFY(!entry.detail);
        QCOMPARE(entry.paths.size(), paths);
        QVERIFY(entry.paths.value(0).startsWith(home.path("Dl/f")));
        QCOMPARE(model.lastMovePairs().size(), files);
    }

    // A run replaces the undo record also when it moves nothing: with every file excluded, over an empty
    // preview, or when every move fails. It still logs and records its entry, and the page shows "Results",
    // "0 moved" and no Undo.
    void aRunThatMovesNothingReplacesTheLastUndo_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("logLine");
        // The two empty rows title without "of" and succeed. The failed row below titles "0 of 1"
        // and is not a success.
        QTest::newRow("every file excluded") << "excluded"
                                             << "Organized 0 files" << true << "Organized 0 of 0 files (0 bytes)";
        QTest::newRow("empty preview") << "empty"
                                       << "Organized 0 files" << true << "Organized 0 of 0 files (0 bytes)";
        QTest::newRow("every move fails") << "collision"
                                          << "Organized 0 of 1 files" << false << "Organized 0 of 1 files (0 bytes)";
    }
    void aRunThatMovesNothingReplacesTheLastUndo()
    {
        QFETCH(QString, second);
        QFETCH(QString, title);
        QFETCH(bool, success);
        QFETCH(QString, logLine);
        OrganizerHome home;
        MemoryLogSink log;
        home.download("old.mp3");
        OrganizerService service;
        // Uses the full view, so the header labels and Undo button can be checked; model is the
        // page's own.
        FileOrganizerView page(service);
        FileOrganizerModel &model = *page.model();
        // The first run moves old.mp3 to Tunes, leaving one undo pair and a visible Undo button.
        QVERIFY(organize(model));
        QCOMPARE(model.lastMovePairs().size(), 1);
        QVERIFY(!page.undoButton()->isHidden());
        QVERIFY(FixtureTree::exists(home.path("Tunes/old.mp3")));

        if (second == QLatin1String("excluded")) {
            home.download("a.txt");
            model.runPreview();
            QVERIFY(PageListing::settled(model));
            // Excluding the only group leaves nothing selected, so the run moves nothing although
            // the preview is not empty.
            model.excludeGroup(model.groupedPreview().value(0));
            QCOMPARE(model.selectedCount(), 0);
        } else if (second == QLatin1String("collision")) {
            home.download("b.txt");
            // Docs/b.txt is taken, so the one move fails on a collision.
            home.tree.file("Docs/b.txt", QByteArray("kept"));
            model.runPreview();
            QVERIFY(PageListing::settled(model));
        } else {
            // Dl holds nothing new since old.mp3 moved, so the preview must come back empty.
            model.runPreview();
            QVERIFY(PageListing::settled(model));
            QVERIFY(model.previewResults().isEmpty());
        }
        const qsizetype history = HistoryService::shared().entries().size();
        QVERIFY(organize(model, false));
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.kind, HistoryEntry::Kind::Organize);
        QCOMPARE(entry.title, title);
        QCOMPARE(entry.success, success);
        QVERIFY(entry.paths.isEmpty());
        QCOMPARE(log.lastText("Organizer"), logLine);
        QCOMPARE(page.resultsHeader()->title()->text(), QStringLiteral("Results"));
        QVERIFY(!page.resultsHeader()->runResult()->isHidden());
        QCOMPARE(page.resultsHeader()->movedLabel()->text(), QStringLiteral("0 moved"));
        // The earlier run can no longer be undone.
        QVERIFY(model.lastMovePairs().isEmpty());
        QVERIFY(page.undoButton()->isHidden());
        QVERIFY(!model.undoLastOrganize());
        // old.mp3 stays in Tunes, because the earlier record was replaced and nothing leads back
        // to Dl.
        QVERIFY(FixtureTree::exists(home.path("Tunes/old.mp3")));
        if (second == QLatin1String("collision"))
            QCOMPARE(FixtureTree::contents(home.path("Docs/b.txt")), QByteArray("kept"));
    }

    void undoMovesBackOnlyTheFileItMoved_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restored");
        QTest::newRow("left as it was") << "none" << true;
        QTest::newRow("another file took its name") << "replaced" << false;
        QTest::newRow("rewritten in place") << "rewritten" << false;
    }

    void undoMovesBackOnlyTheFileItMoved()
    {
        QFETCH(QString, change);
        QFETCH(bool, restored);
        OrganizerHome home;
        home.tree.file("Dl/invoice.pdf", QByteArray("mine"));
        OrganizerService service;
        FileOrganizerModel model(service);
        QVERIFY(organize(model));
        QCOMPARE(model.lastMovePairs().size(), 1);
        // The full path the file was moved to, read from the run's own pair.
        const QString organized = model.lastMovePairs().constFirst().newPath();

        if (change == "replaced") {
            // Moved on by hand, and a different invoice saved under the name.
            QVERIFY(QFile::rename(organized, home.path("elsewhere.pdf")));
            // mid drops the home prefix and its slash, giving the path relative to the fixture
            // tree that tree.file takes.
            home.tree.file(organized.mid(home.path({}).size() + 1), QByteArray("other"));
        } else if (change == "rewritten") {
            home.tree.file(organized.mid(home.path({}).size() + 1), QByteArray("edit"));
            // Same name with new contents, and a modification time a minute ahead, so it no longer
            // matches what the run moved.
            QVERIFY(FixtureTree::setModified(organized, QDateTime::currentDateTimeUtc().addSecs(60)));
        }
        QVERIFY(undo(model));
        const QString message = restored ? "Undid 1 moves" : "Undid 0, 1 could not be restored";
        QCOMPARE(model.undoMessage(), std::optional<QString>(message));
        // Restored and left are exclusive: the file is at exactly one of the two paths.
        QCOMPARE(FixtureTree::exists(home.path("Dl/invoice.pdf")), restored);
        QCOMPARE(FixtureTree::exists(organized), !restored);
        // The replacement stays in place, and the original the user moved on is untouched at
        // elsewhere.pdf.
        if (change == "replaced") {
            QCOMPARE(FixtureTree::contents(organized), QByteArray("other"));
            QCOMPARE(FixtureTree::contents(home.path("elsewhere.pdf")), QByteArray("mine"));
        }
    }

    void undoRestoresWhatItCan()
    {
        OrganizerHome home;
        for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
            home.download(QString::fromUtf8(name));
        OrganizerService service;
        FileOrganizerModel model(service);
        QVERIFY(organize(model));
        QCOMPARE(model.lastMovePairs().size(), 4);
        const qsizetype history = HistoryService::shared().entries().size();

        // One moved file deleted, one old name taken again: both stay as they are.
        QVERIFY(QFile::remove(home.path("Pics/b.png")));
        // b.png is gone from Pics, and Dl/c.png is taken again, so c.png stays in Pics. Of four
        // pairs, a and d come back: "Undid 2, 2 ...".
        home.tree.file("Dl/c.png", QByteArray("new"));
        QVERIFY(undo(model));
        QCOMPARE(model.undoMessage(), std::optional<QString>("Undid 2, 2 could not be restored"));
        QCOMPARE(FixtureTree::contents(home.path("Dl/c.png")), QByteArray("new"));
        QVERIFY(FixtureTree::exists(home.path("Pics/c.png")));
        QVERIFY(FixtureTree::exists(home.path("Dl/a.png")));
        QVERIFY(!FixtureTree::exists(home.path("Pics/a.png")));
        // After an undo, even a partial one, the record is spent: no pairs, no run, nothing more
        // to undo.
        QVERIFY(model.lastMovePairs().isEmpty());
        QVERIFY(!model.hasRun());
        QCOMPARE(model.movedCount(), qint64(0));
        QVERIFY(!model.undoLastOrganize());
        // Undos write no history.
        QTest::qWait(50);
        QCOMPARE(HistoryService::shared().entries().size(), history);
    }

    void undoMakesTheSourceFolderAgain()
    {
        OrganizerHome home;
        home.download("a.png");
        home.download("b.mp3");
        OrganizerService service;
        FileOrganizerModel model(service);
        QVERIFY(organize(model));
        // Deletes the whole source folder by its encoded bytes; the undo must make Dl again to put
        // both files back.
        QVERIFY(TempFolder::removeTree(FileName::encode(home.path("Dl"))));
        QVERIFY(undo(model));
        QCOMPARE(model.undoMessage(), std::optional<QString>("Undid 2 moves"));
        QVERIFY(FixtureTree::exists(home.path("Dl/a.png")));
        QVERIFY(FixtureTree::exists(home.path("Dl/b.mp3")));
    }

    void badDestinationsLeaveFilesInPlace_data()
    {
        QTest::addColumn<QString>("destination");

        QTest::newRow("a file") << "Docs";
        QTest::newRow("under a file") << "Docs/inner";
        QTest::newRow("relative") << "relative/place";
        QTest::newRow("another user's home") << "~nobody/x";
    }

    void badDestinationsLeaveFilesInPlace()
    {
        QFETCH(QString, destination);
        OrganizerHome home;
        // Docs is a plain file, so neither Docs nor Docs/inner can serve as a folder.
        home.tree.file("Docs", QByteArray("a file"));
        const QString file = home.download("notes.txt");
        OrganizerService service;
        FileOrganizerModel model(service);
        // The "~" and relative rows keep their text as given; the others become absolute paths
        // under the home.
        const QString target = destination.startsWith(u'~') || destination.startsWith(QLatin1String("relative"))
            ? destination
            : home.path(destination);
        // Points rule 1 at the bad target, and the run that follows must move nothing.
        model.setDestination(1, target);
        const qsizetype history = HistoryService::shared().entries().size();
        QVERIFY(organize(model, false));
        QCOMPARE(recordedEntry(history).title, QStringLiteral("Organized 0 of 1 files"));
        QVERIFY(FixtureTree::exists(file));
        QCOMPARE(FixtureTree::contents(home.path("Docs")), QByteArray("a file"));
        // Nothing was created under the test's working directory for the relative row.
        QVERIFY(!QFileInfo::exists(QStringLiteral("relative")));
    }

    void madeFoldersAndExactNames()
    {
        OrganizerHome home;
        // A name holding a byte that is not valid UTF-8. The check below uses the raw bytes to
        // show the name arrived unchanged.
        const QString name = FixtureTree::rawName("caf\xe9.tar.gz");
        home.download(name, 10);
        // A symbolic link whose stored target is the text "a target"; it must arrive as a link.
        home.tree.link("Dl/link.zip", "a target");
        OrganizerService service;
        FileOrganizerModel model(service);
        QVERIFY(organize(model));
        QCOMPARE(model.movedCount(), qint64(2));
        // Docs/Archives is made by the run, and the file keeps its exact byte name inside it.
        QVERIFY(RawFiles::exists(FileName::encode(home.path("Docs/Archives")) + "/caf\xe9.tar.gz"));
        struct stat status;
        // lstat reads the link itself rather than what it points to.
        QCOMPARE(::lstat(FileName::encode(home.path("Docs/Archives/link.zip")).constData(), &status), 0);
        QVERIFY(S_ISLNK(status.st_mode));
    }

    void acrossFileSystems()
    {
        OrganizerHome home;
        // A folder on a different file system from the home, or none, in which case the test is
        // skipped.
        const auto other = TempFolder::onOtherFileSystem(FileName::encode(home.home()));
        if (!other)
            QSKIP("no second file system at /dev/shm");
        // 300000 bytes of 'x', compared byte for byte after the copy and again after the undo.
        home.tree.file("Dl/photo.png", QByteArray(300000, 'x'));
        // A relative link to photo.png that must arrive on the other disk still as a link.
        home.tree.link("Dl/shortcut.gif", "photo.png");
        OrganizerService service;
        FileOrganizerModel model(service);
        // Sends rule 0's files to the other disk, so these moves are copies rather than renames.
        model.setDestination(0, other->path() + "/pics");
        QVERIFY(organize(model, false));
        QCOMPARE(model.movedCount(), qint64(2));
        QVERIFY(!FixtureTree::exists(home.path("Dl/photo.png")));
        QCOMPARE(FixtureTree::contents(other->path() + "/pics/photo.png"), QByteArray(300000, 'x'));
        struct stat status;
        QCOMPARE(::lstat(FileName::encode(other->path() + "/pics/shortcut.gif").constData(), &status), 0);
        QVERIFY(S_ISLNK(status.st_mode));
        // The undo crosses back and must return the same 300000 bytes to Dl.
        QVERIFY(undo(model));
        QCOMPARE(FixtureTree::contents(home.path("Dl/photo.png")), QByteArray(300000, 'x'));
    }

    // A quit during a copy to another disk takes the copy back: the file stays whole where it was, no partial is
    // left, and the history tells a stop from a failure, and that not every file moved.
    void aQuitDuringACopyLeavesTheFileWhereItWas()
    {
        OrganizerHome home;
        const auto other = TempFolder::onOtherFileSystem(FileName::encode(home.home()));
        if (!other)
            QSKIP("no second file system at /dev/shm");
        // 3 * 1024 * 1024 = 3145728 bytes.
        const QByteArray content(3 * 1024 * 1024, 'x');
        home.tree.file("Dl/photo.png", content);
        OrganizerService service;
        FileOrganizerModel model(service);
        model.setDestination(0, other->path() + "/pics");
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        model.setDryRun(false);
        // Statics, so the capture-less hook lambda can reach them.
        static std::atomic<int> copying;
        static std::atomic<bool> hold;
        copying = 0;
        hold = true;
        // Each copy step counts itself, then spins while hold is set, which keeps the copy paused
        // partway.
        NoReplaceMove::setStepHookForTesting([] {
            ++copying;
            while (hold.load())
                QThread::msleep(2);
        });
        const qsizetype history = HistoryService::shared().entries().size();
        QSignalSpy finished(&model, &FileOrganizerModel::jobFinished);
        QVERIFY(model.organize());
        // Stops only after a copy step has run, so the stop lands mid-copy.
        QTRY_VERIFY(copying.load() > 0);
        // The stop comes before hold is released, so the paused copy resumes under a stop request.
        RunTracker::shared().stopAll();
        hold = false;
        QVERIFY(finished.wait(5000));
        // Clears the hook and resumes the shared tracker, so later tests copy and run normally.
        NoReplaceMove::setStepHookForTesting(nullptr);
        RunTracker::shared().resume();

        QCOMPARE(FixtureTree::contents(home.path("Dl/photo.png")), content);
        // The destination folder is empty, hidden entries included, so no partial or temporary
        // file was left.
        QCOMPARE(QDir(other->path() + "/pics").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(model.lastMovePairs().isEmpty());
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.title, QStringLiteral("Organized 0 of 1 files"));
        QVERIFY(!entry.success);
        QCOMPARE(entry.detail, std::optional<QString>(FileRun::stoppedDetail(1)));
    }

    // A copy to another disk is noted in the run's record on the home first: when that is what fails, the home's disk
    // is named, never the destination that had room; when the destination fails, it is "the disk".
    void aCopyToAnotherDiskNamesTheDiskThatFailed_data()
    {
        QTest::addColumn<FailingFolder::Cause>("fault");
        QTest::addColumn<bool>("atHome");
        QTest::addColumn<QString>("said");
        // Appended to the home-side rows only; the destination row names just "the disk".
        const QString noted = QStringLiteral(" Quillmere notes each copy to another disk there before it begins it.");
        QTest::newRow("a full home, a destination with room")
            << FailingFolder::Cause::DiskFull << true << "The disk of your home folder is full." + noted;
        QTest::newRow("a home with no inodes left, a destination with room")
            << FailingFolder::Cause::NoInodes << true
            << "The disk of your home folder has no room for new files." + noted;
        QTest::newRow("a home with room, a full destination")
            << FailingFolder::Cause::DiskFull << false << QStringLiteral("The disk is full.");
    }
    void aCopyToAnotherDiskNamesTheDiskThatFailed()
    {
        QFETCH(FailingFolder::Cause, fault);
        QFETCH(bool, atHome);
        QFETCH(QString, said);
        // A bare fixture rather than OrganizerHome, so home and backup can sit on different disks.
        FixtureTree tree;
        const QString home = tree.path(QStringLiteral("home"));
        const QString backup = tree.path(QStringLiteral("backup"));
        // The failing side is a disk of its own; the other lies on the fixture's disk.
        FailingFolder failing(fault, atHome ? home : backup, QString());
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        // The healthy side is an ordinary folder on the fixture's disk.
        QVERIFY(QDir().mkpath(atHome ? backup : home));
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(home));
        // With XDG_STATE_HOME unset, the XDG base directory rules put state under HOME, the disk
        // that fails in the home rows.
        environment.set("XDG_STATE_HOME", std::nullopt);
        const QString item = tree.file(QStringLiteral("home/photo.png"), 4096);
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        // Built by hand, with no preview. The identity taken here is what the run checks the file
        // against.
        OrganizeItem organized;
        organized.file.name = QStringLiteral("photo.png");
        organized.file.path = item;
        organized.file.size = 4096;
        organized.file.identity = ItemIdentity::of(item);
        organized.rule.destination = backup;

        OrganizeOutcome outcome;
        {
            // The record a run keeps while its worker copies.
            InFlightRecord record;
            // The scope makes record the one in use while the synchronous organize below runs.
            const InFlightRecord::Scope scope(&record);
            outcome = OrganizeRun::organize({organized}, home);
        }
        failing.release();
        QCOMPARE(outcome.moved, 0);
        QCOMPARE(OrganizeRun::failureText(outcome), QStringLiteral("1 file(s) couldn't be moved. ") + said);
        QVERIFY(FixtureTree::exists(item));
    }

    // A reason the run knows itself is said too: a socket or a device, which no copy to another disk can make, and
    // a destination that is no full path.
    void aReasonTheRunKnowsIsSaid_data()
    {
        QTest::addColumn<bool>("special");
        QTest::addColumn<QString>("said");
        QTest::newRow("a socket and a device to another disk")
            << true << QStringLiteral("Sockets and devices can't be moved to another disk.");
        QTest::newRow("a relative destination")
            << false << QStringLiteral("A destination folder doesn't start with \"/\" or \"~/\".");
    }
    void aReasonTheRunKnowsIsSaid()
    {
        QFETCH(bool, special);
        QFETCH(QString, said);
        FixtureTree tree;
        const QString home = tree.folder(QStringLiteral("home"));
        ScopedEnvironment environment;
        environment.set("HOME", FileName::encode(home));
        environment.set("XDG_STATE_HOME", std::nullopt);
        // Needed only by the socket row, which skips without it.
        const auto other = TempFolder::onOtherFileSystem(FileName::encode(home));
        if (special && !other)
            QSKIP("no second file system at /dev/shm");
        QList<OrganizeItem> items;
        const auto add = [&](const QString &name) {
            OrganizeItem item;
            item.file.name = name;
            item.file.path = home + u'/' + name;
            item.file.identity = ItemIdentity::of(item.file.path);
            // The relative "pics" is what the second row's message complains of.
            item.rule.destination = special ? other->path() + QStringLiteral("/pics") : QStringLiteral("pics");
            items.append(item);
        };
        if (special) {
            // Binding a Unix socket creates a socket file at the path.
            const int socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = FileName::encode(home + QStringLiteral("/socket.png"));
            // address is zero-filled, so a path shorter than sun_path stays terminated after the
            // copy.
            QVERIFY(size_t(path.size()) < sizeof address.sun_path);
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            const bool bound = ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
            ::close(socket);
            QVERIFY(bound);
            add(QStringLiteral("socket.png"));
            // Only the administrator makes a device.
            if (::mknod(FileName::encode(home + QStringLiteral("/device.png")).constData(), S_IFCHR | 0600,
                        makedev(1, 3))
                == 0)
                add(QStringLiteral("device.png"));
        } else {
            tree.file(QStringLiteral("home/notes.txt"), 10);
            add(QStringLiteral("notes.txt"));
        }

        OrganizeOutcome outcome;
        {
            InFlightRecord record;
            const InFlightRecord::Scope scope(&record);
            outcome = OrganizeRun::organize(items, home);
        }
        QCOMPARE(outcome.moved, 0);
        // The count is 1 or 2, depending on whether the device could be made.
        QCOMPARE(OrganizeRun::failureText(outcome),
                 QStringLiteral("%1 file(s) couldn't be moved. ").arg(items.size()) + said);
        for (const OrganizeItem &item : std::as_const(items))
            QVERIFY(FixtureTree::exists(item.file.path));
    }

    // An end of the process from inside an item's copy (a library's exit() on the worker) records what moved until
    // then; the item it cut short was never moved and is left as it was, never "couldn't be moved".
    void anItemAnEndCutShortIsLeftAsItWas()
    {
        OrganizerHome home;
        const auto other = TempFolder::onOtherFileSystem(FileName::encode(home.home()));
        if (!other)
            QSKIP("no second file system at /dev/shm");
        QList<OrganizeItem> items;
        for (const char *name : {"a.png", "b.png", "c.png"}) {
            OrganizeItem item;
            item.file.name = QLatin1String(name);
            item.file.path = home.download(item.file.name, 100000);
            item.file.size = 100000;
            item.file.identity = ItemIdentity::of(item.file.path);
            item.rule.destination = other->path() + QStringLiteral("/pics");
            items.append(item);
        }
        // Static, so the capture-less hook can reach control.
        static RunControl *running = nullptr;
        RunControl control;
        running = &control;
        // Looked at while a copy goes on; the second item's start counted one done.
        NoReplaceMove::setStepHookForTesting([] {
            // When done() reads 1 during a copy step, recordAtExit writes history as an exit there
            // would. The run itself goes on, so outcome.moved reaches 3 while the entry says 1 of
            // 3.
            if (running && running->done() == 1)
                running->recordAtExit();
        });
        const qsizetype history = HistoryService::shared().entries().size();
        const OrganizeOutcome outcome = OrganizeRun::organize(items, home.home(), &control);
        NoReplaceMove::setStepHookForTesting(nullptr);
        running = nullptr;
        QCOMPARE(outcome.moved, 3);

        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.title, QStringLiteral("Organized 1 of 3 files"));
        QVERIFY(!entry.success);
        // The stopped wording counts the two items after the recorded point.
        QCOMPARE(entry.detail, std::optional<QString>(FileRun::stoppedDetail(2)));
    }

    // A run over a huge preview holds no file before its turn: each is made as it comes, none after a stop. Its undo
    // record names each folder once, shared by every file that went from it or to it, and undoes all the same.
    void eachFileIsMadeAsItsTurnComes()
    {
        OrganizerHome home;
        QList<OrganizeItem> items;
        for (const char *name : {"a.png", "b.png", "c.png", "d.png"}) {
            OrganizeItem item;
            item.file.name = QLatin1String(name);
            item.file.path = home.download(item.file.name);
            item.file.identity = ItemIdentity::of(item.file.path);
            item.rule.destination = QStringLiteral("~/Pics");
            items.append(item);
        }
        RunControl control;
        qsizetype made = 0;
        // The overload that takes a count and a maker, asking for each item only when its turn
        // comes.
        const OrganizeOutcome outcome = OrganizeRun::organize(
            items.size(),
            [&](qsizetype i) {
                ++made;
                // Asked to stop as the third is being moved: the fourth is never made.
                if (i == 2)
                    control.requestStop();
                return items.at(i);
            },
            home.home(), &control);
        // Three made: the stop is seen before the fourth item is asked for.
        QCOMPARE(made, 3);
        QCOMPARE(outcome.moved, 3);
        QCOMPARE(outcome.pairs.size(), 3);
        for (const MovePair &pair : outcome.pairs) {
            // All pairs share one folder object per side, since every file went from Dl to Pics.
            QVERIFY(pair.newFolder.isSharedWith(outcome.pairs.constFirst().newFolder));
            QVERIFY(pair.oldFolder.isSharedWith(outcome.pairs.constFirst().oldFolder));
            QVERIFY(FixtureTree::exists(pair.newPath()));
        }
        QCOMPARE(outcome.pairs.at(1).oldPath(), home.path("Dl/b.png"));
        QCOMPARE(outcome.pairs.at(1).newPath(), home.path("Pics/b.png"));

        // Undo driven directly on the pairs, with no model.
        const UndoOutcome undone = OrganizeRun::undo(outcome.pairs);
        QCOMPARE(undone.restored, 3);
        for (const char *name : {"a.png", "b.png", "c.png", "d.png"})
            QVERIFY(FixtureTree::exists(home.path(QStringLiteral("Dl/") + QLatin1String(name))));
    }

    void pageGoneMidRun()
    {
        OrganizerHome home;
        home.download("a.png");
        // A model with no service passed in, deleted right after the run starts.
        auto *model = new FileOrganizerModel;
        model->runPreview();
        QVERIFY(PageListing::settled(*model));
        model->setDryRun(false);
        const qsizetype history = HistoryService::shared().entries().size();
        QVERIFY(model->organize());
        delete model;
        // The history entry is still written and the file still arrives, so the run outlives the
        // model.
        QCOMPARE(recordedEntry(history).title, QStringLiteral("Organized 1 file"));
        QVERIFY(FixtureTree::exists(home.path("Pics/a.png")));
    }

    void homeUnsetIsNeverRoot()
    {
        OrganizerHome home;
        // With HOME removed, the model must still pick an absolute home that is not "/".
        home.environment.set("HOME", std::nullopt);
        OrganizerService service;
        FileOrganizerModel model(service);
        QVERIFY(model.home() != QStringLiteral("/"));
        QVERIFY(model.home().startsWith(u'/'));
        // No doubled slash where the source folder joins the home.
        QVERIFY(!model.sourceDirectory().startsWith(QLatin1String("//")));
    }
};

QUILLMERE_TEST(OrganizeRunTest)
#include "tst_OrganizeRun.moc"
