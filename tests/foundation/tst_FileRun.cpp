#include "TestRegistry.h"

#include "foundation/FileRun.h"
#include "foundation/PendingOutcome.h"
#include "foundation/RunTracker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>

// The one concept of a run that changes files: one at a time, its progress, its stop between items, and the
// tracker a quit waits on.
class FileRunTest : public QObject
{
    Q_OBJECT

private:
    // Work that counts items until told to stop or until it has done them all; each item waits for a permit.
    struct Items {
        qint64 count = 0;
        QSemaphore permits;
        std::shared_ptr<std::atomic<qint64>> finishedWith = std::make_shared<std::atomic<qint64>>(-1);

        FileRun::Work work()
        {
            return [this](RunControl &control) -> FileRun::Finish {
                qint64 done = 0;
                while (done < count && !control.stopRequested()) {
                    permits.acquire();
                    control.setDone(++done);
                }
                return [done, result = finishedWith] { result->store(done); };
            };
        }
    };

private Q_SLOTS:
    void cleanup() { RunTracker::shared().resume(); }

    void oneRunAtATimeWithItsProgressAndFinish()
    {
        FileRun run;
        Items items;
        items.count = 3;
        QSignalSpy running(&run, &FileRun::runningChanged);
        QSignalSpy progress(&run, &FileRun::progressChanged);
        QSignalSpy ended(&run, &FileRun::ended);
        QVERIFY(run.start(7, QStringLiteral("Counting items"), 3, items.work()));
        QVERIFY(run.isRunning());
        QVERIFY(RunTracker::shared().isAnyRunning());
        QCOMPARE(RunTracker::shared().runningRuns(), QList<const FileRun *>{&run});
        QCOMPARE(run.kind(), 7);
        QCOMPARE(run.description(), QStringLiteral("Counting items"));
        // A second start, however it is asked, is refused while the first is in flight.
        QVERIFY(!run.start(8, QStringLiteral("Another"), 1, items.work()));
        QCOMPARE(run.kind(), 7);

        items.permits.release(2);
        QTRY_COMPARE(run.done(), qint64(2));
        QCOMPARE(run.total(), qint64(3));
        items.permits.release(1);
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.constFirst().constFirst().toInt(), 7);
        QCOMPARE(items.finishedWith->load(), qint64(3));
        QVERIFY(!run.isRunning());
        QVERIFY(!RunTracker::shared().isAnyRunning());
        QCOMPARE(run.done(), qint64(3));
        QCOMPARE(running.size(), 2);
        QVERIFY(progress.size() >= 2);
    }

    void stopEndsBeforeTheNextItemAndStillFinishes()
    {
        FileRun run;
        Items items;
        items.count = 100;
        QVERIFY(run.start(1, QStringLiteral("Counting items"), 100, items.work()));
        items.permits.release(5);
        QTRY_COMPARE(run.done(), qint64(5));
        QSignalSpy allEnded(&RunTracker::shared(), &RunTracker::allEnded);
        RunTracker::shared().stopAll();
        QVERIFY(run.isStopping());
        // The item in progress ends; none after it starts.
        items.permits.release(1);
        QVERIFY(allEnded.wait(5000));
        QCOMPARE(allEnded.size(), 1);
        QCOMPARE(items.finishedWith->load(), qint64(6));
        QVERIFY(!run.isRunning());
        // While the program is quitting, nothing new starts.
        QVERIFY(!run.start(1, QStringLiteral("Counting items"), 1, items.work()));
        RunTracker::shared().resume();
        items.count = 1;
        items.permits.release(1);
        QVERIFY(run.start(1, QStringLiteral("Counting items"), 1, items.work()));
        QTRY_VERIFY(!run.isRunning());
    }

    // The process ends from inside a run's own work (a library it calls ends it with exit()): that run records what
    // it did so far, and the end waits for every other run to end its item, never for the run it is in.
    void anEndInsideARunsOwnWorkRecordsItAndWaitsForTheOthers()
    {
        FileRun other;
        Items items;
        items.count = 100;
        QVERIFY(other.start(1, QStringLiteral("Counting items"), 100, items.work()));
        items.permits.release(2);
        QTRY_COMPARE(other.done(), qint64(2));

        FileRun own;
        std::atomic<qint64> recordedAt{-1};
        std::atomic<bool> ended{false};
        QVERIFY(own.start(2, QStringLiteral("Moving files"), 10, [&](RunControl &control) -> FileRun::Finish {
            qint64 done = 0;
            control.setExitRecord([&done, &recordedAt] { recordedAt = done; });
            for (; done < 10 && !control.stopRequested(); control.setDone(++done)) {
                if (done == 3)
                    ended = FileRun::stopWorkersAndWait();
            }
            control.setExitRecord({});
            return {};
        }));
        // The other run's item in progress ends a moment later; the end waits for it.
        QTest::qWait(100);
        QCOMPARE(recordedAt.load(), qint64(3));
        QVERIFY(!ended);
        items.permits.release(1);
        QTRY_VERIFY(ended);
        QTRY_COMPARE(items.finishedWith->load(), qint64(3));
        // Asked to stop: the run goes no further than the item it was in.
        QTRY_VERIFY(!own.isRunning());
        QCOMPARE(own.done(), qint64(4));
        QTRY_VERIFY(!other.isRunning());
    }

    void stoppingWithNothingInFlightEndsAtOnce()
    {
        FileRun idle;
        QSignalSpy allEnded(&RunTracker::shared(), &RunTracker::allEnded);
        RunTracker::shared().stopAll();
        QVERIFY(allEnded.wait(1000));
        QCOMPARE(allEnded.size(), 1);
    }

    void aFinishCanGoOnWithAnotherStageUnlessStopped_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("goes on") << false;
        QTest::newRow("stopped first") << true;
    }
    void aFinishCanGoOnWithAnotherStageUnlessStopped()
    {
        QFETCH(bool, stop);
        FileRun run;
        QSemaphore firstStage;
        std::atomic<int> stages{0};
        bool wentOn = false;
        QSignalSpy ended(&run, &FileRun::ended);
        QVERIFY(run.start(2, QStringLiteral("First"), 1, [&](RunControl &) -> FileRun::Finish {
            firstStage.acquire();
            ++stages;
            return [&] {
                wentOn = run.continueWith(QStringLiteral("Second"), [&](RunControl &) -> FileRun::Finish {
                    ++stages;
                    return {};
                });
                // The run is still in flight while its next stage waits to start.
                QVERIFY(run.isRunning());
            };
        }));
        if (stop)
            run.requestStop();
        firstStage.release();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.size(), 1);
        QCOMPARE(wentOn, !stop);
        QCOMPARE(stages.load(), stop ? 1 : 2);
        QVERIFY(!run.isRunning());
    }

    void aRunGoneBeforeItsWorkerEndsDropsTheFinish()
    {
        Items items;
        items.count = 1;
        bool applied = false;
        {
            FileRun run;
            QVERIFY(run.start(1, QStringLiteral("Counting items"), 1, [&](RunControl &control) -> FileRun::Finish {
                items.permits.acquire();
                control.setDone(1);
                return [&applied] { applied = true; };
            }));
        }
        QVERIFY(!RunTracker::shared().isAnyRunning());
        items.permits.release();
        QTest::qWait(50);
        QVERIFY(!applied);
    }

    // A service made first on a worker still runs, publishes progress and finishes on the GUI thread.
    void aRunMadeOnAWorkerBelongsToTheGuiThread()
    {
        std::unique_ptr<FileRun> run;
        std::thread maker([&run] { run = std::make_unique<FileRun>(); });
        maker.join();
        QCOMPARE(run->thread(), QCoreApplication::instance()->thread());
        Items items;
        items.count = 2;
        QSignalSpy progress(run.get(), &FileRun::progressChanged);
        QVERIFY(run->start(1, QStringLiteral("Counting items"), 2, items.work()));
        items.permits.release(1);
        QTRY_COMPARE(run->done(), qint64(1));
        items.permits.release(1);
        QTRY_VERIFY(!run->isRunning());
        QCOMPARE(items.finishedWith->load(), qint64(2));
    }

    // A run names the folders it changes; another run over one of them, something inside it or holding it
    // (also through a link) is refused, and says which run refused it while that run goes on.
    void aRunOverAFolderAnotherRunChangesIsRefused_data()
    {
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("same folder") << "inbox" << "inbox" << "Counting items in inbox";
        QTest::newRow("folder inside") << "inbox" << "inbox/sub" << "Counting items in inbox";
        QTest::newRow("folder holding") << "inbox/sub" << "inbox" << "Counting items in sub";
        QTest::newRow("through a link") << "inbox" << "link" << "Counting items in inbox";
        QTest::newRow("name sharing a beginning") << "inbox" << "inbox2" << "";
        QTest::newRow("other folder") << "inbox" << "outbox" << "";
    }
    void aRunOverAFolderAnotherRunChangesIsRefused()
    {
        QFETCH(QString, running);
        QFETCH(QString, asked);
        QFETCH(QString, refusal);
        QTemporaryDir root;
        for (const char *folder : {"inbox/sub", "inbox2", "outbox"})
            QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        QVERIFY(QFile::link(root.filePath("inbox"), root.filePath("link")));
        FileRun first;
        FileRun second;
        Items items;
        items.count = 1;
        QVERIFY(first.start(1, QStringLiteral("Counting items"), 1, items.work(), {root.filePath(running)}));
        const FileRun *refusing = refusal.isEmpty() ? nullptr : &first;
        QCOMPARE(RunTracker::shared().runChanging({root.filePath(asked)}), refusing);
        Items others;
        others.count = 1;
        others.permits.release(1);
        QCOMPARE(second.start(2, QStringLiteral("Other"), 1, others.work(), {root.filePath(asked)}),
                 refusal.isEmpty());
        QCOMPARE(second.refusal(), refusal);

        // The refusal holds until that run ends; then the same start goes.
        items.permits.release(1);
        QTRY_VERIFY(!first.isRunning());
        QCOMPARE(second.refusal(), QString());
        QTRY_VERIFY(!second.isRunning());
        others.permits.release(1);
        QVERIFY(second.start(2, QStringLiteral("Other"), 1, others.work(), {root.filePath(asked)}));
        QTRY_VERIFY(!second.isRunning());
    }

    // A run's folders are kept small before any comparison: each once, links resolved, none inside another.
    void foldersAreKeptOutermost_data()
    {
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("repeated") << QStringList{"inbox", "inbox", "inbox/"} << QStringList{"inbox"};
        QTest::newRow("nested") << QStringList{"inbox/sub", "inbox"} << QStringList{"inbox"};
        QTest::newRow("names sharing a beginning")
            << QStringList{"inbox/sub", "inbox2", "inbox-old", "inbox"} << QStringList{"inbox", "inbox-old", "inbox2"};
        QTest::newRow("through a link") << QStringList{"link/sub", "inbox"} << QStringList{"inbox"};
        QTest::newRow("siblings") << QStringList{"inbox/sub", "outbox"} << QStringList{"inbox/sub", "outbox"};
        QTest::newRow("gone folder") << QStringList{"gone/x", "gone"} << QStringList{"gone"};
    }
    void foldersAreKeptOutermost()
    {
        QFETCH(QStringList, named);
        QFETCH(QStringList, kept);
        QTemporaryDir root;
        for (const char *folder : {"inbox/sub", "inbox2", "inbox-old", "outbox"})
            QVERIFY(QDir(root.path()).mkpath(QString::fromLatin1(folder)));
        QVERIFY(QFile::link(root.filePath("inbox"), root.filePath("link")));
        const QString real = QFileInfo(root.path()).canonicalFilePath();
        QStringList paths;
        for (const QString &folder : std::as_const(named))
            paths.append(root.filePath(folder));
        QStringList expected;
        for (const QString &folder : std::as_const(kept))
            expected.append(real + u'/' + folder);
        expected.sort();
        QStringList outermost = FileRun::outermost(paths);
        outermost.sort();
        QCOMPARE(outermost, expected);
        QCOMPARE(FileRun::outermost({QStringLiteral("/"), root.path()}), QStringList{QStringLiteral("/")});
    }

    // A run over thousands of parents (a duplicate deletion's, a clean's) refuses, and is refused by, a run over any
    // one of them, over something inside one or over a folder holding them, and names the folder they share.
    void aRunOverManyParentsRefusesAndIsRefused()
    {
        QTemporaryDir root;
        // Folders not made on the disk are compared by their text.
        QStringList parents;
        for (int i = 0; i < 3000; ++i) {
            const QString folder = root.filePath(QStringLiteral("many/f%1").arg(i));
            parents << folder << folder;
        }
        FileRun many;
        Items items;
        items.count = 1;
        QVERIFY(many.start(1, QStringLiteral("Moving copies"), 1, items.work(), parents));
        QCOMPARE(many.folders().size(), 3000);

        FileRun one;
        Items others;
        others.count = 1;
        const QString deep = root.filePath("many/f2999/deep");
        QVERIFY(!one.start(2, QStringLiteral("Organizing files"), 1, others.work(), {deep}));
        QCOMPARE(one.refusal(), QStringLiteral("Moving copies in f2999"));
        QCOMPARE(one.refusalLine(QStringLiteral("organize")),
                 QStringLiteral("Moving copies in f2999 \u2014 organize again when it ends"));
        QVERIFY(!one.start(2, QStringLiteral("Organizing files"), 1, others.work(), {root.filePath("many")}));
        QVERIFY(one.refusal().startsWith(QStringLiteral("Moving copies in f")));
        QVERIFY(RunTracker::shared().runChanging({root.filePath("many/f7")}) == &many);
        QVERIFY(!RunTracker::shared().runChanging({root.filePath("other")}));
        others.permits.release(1);
        QVERIFY(one.start(2, QStringLiteral("Organizing files"), 1, others.work(), {root.filePath("other")}));
        QTRY_VERIFY(!one.isRunning());

        items.permits.release(1);
        QTRY_VERIFY(!many.isRunning());
        QCOMPARE(one.refusalLine(QStringLiteral("organize")), QString());
    }

    void pendingOutcomeGoesOnlyOnceTheShownOneIsSeen()
    {
        PendingOutcome<QString> outcome;
        QVERIFY(!outcome.isPending());
        const quint64 first = outcome.set(QStringLiteral("first"));
        const quint64 second = outcome.set(QStringLiteral("second"));
        // A page that showed the first outcome does not dismiss the newer one.
        QVERIFY(!outcome.acknowledge(first));
        QCOMPARE(outcome.value(), std::optional<QString>(QStringLiteral("second")));
        QVERIFY(outcome.acknowledge(second));
        QVERIFY(!outcome.isPending());
    }
};

QUILLMERE_TEST(FileRunTest)
#include "tst_FileRun.moc"
