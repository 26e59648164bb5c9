/*
 * Checks that DiskService, reached through DiskService::shared(), measures paths the way du does,
 * and that it skips relative paths and reports missing ones. Each test builds its own FixtureTree
 * on disk and compares results with DuReference or with a FakeSizeProbe that stands in for the
 * real probe. The later tests run measurements on worker threads under job tokens from
 * ProcessRegistry. They check that cancelProbes, given a context and a token, ends only the
 * matching walks. ProcessRegistry is also queried by context name to confirm that a measurement
 * leaves no child process running.
 */
#include "DuReference.h"
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "foundation/DiskService.h"
#include "platform/ProcessRegistry.h"

#include <QFuture>
#include <QTest>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>


using Context = DiskService::ProbeContext;

class DiskServiceTest : public QObject
{
    Q_OBJECT

private:
    // Counts the processes ProcessRegistry holds under the name DiskService gives the context; a
    // count of 0 after a measurement means no probe process was left behind.
    static int running(Context context)
    {
        return ProcessRegistry::instance().runningCount(DiskService::probeContextName(context));
    }

    // Measures path again and again under the job until a measurement gives 0, as a stopped probe does.
    static QFuture<int> measureUntilStopped(QThreadPool &pool, const QString &path, Context context, quint64 job,
                                            std::atomic<int> &runs)
    {
        // runs is captured by reference, so the test thread can watch it grow while the loop is
        // still going; the first result of 0 ends the loop and is not counted.
        return QtConcurrent::run(&pool, [path, context, job, &runs] {
            while (DiskService::shared().duSize(path, context, job) > 0)
                runs.fetch_add(1);
            return runs.load();
        });
    }

private Q_SLOTS:
    // Rows cover a folder, a folder whose name is raw bytes, a single file, a symbolic link to a
    // folder, and a folder whose only file is a hard link to plain/data.
    void measuresAsDu_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("folder") << "plain";
        QTest::newRow("folder not UTF-8") << FixtureTree::rawName("caf\xe9");
        QTest::newRow("plain file") << "plain/data";
        QTest::newRow("link to a folder") << "link";
        QTest::newRow("folder sharing a hard link") << "linked";
    }
    // Every row builds the same tree, so a row's size depends only on which entry it measures.
    void measuresAsDu()
    {
        QFETCH(QString, relative);
        FixtureTree tree;
        const QString data = tree.file("plain/data", 200000);
        tree.file(FixtureTree::rawName("caf\xe9") + "/data", 200000);
        tree.link("link", tree.path("plain"));
        // hardLink returns an empty path on failure, so the row fails here instead of measuring an
        // empty folder.
        QVERIFY(!tree.hardLink("linked/data", data).isEmpty());
        const qint64 size = DiskService::shared().duSize(tree.path(relative), Context::Generic);
        QCOMPARE(size, DuReference::size(tree.path(relative)));
        QCOMPARE(running(Context::Generic), 0); // no child process
    }

    // duSize gives 0 both for a missing absolute path and for a relative one, but measure tells
    // them apart: it returns nothing for the relative path and totals with exists false for the
    // missing one.
    void missingOrRelativePathsMeasureNothing()
    {
        FixtureTree tree;
        QCOMPARE(DiskService::shared().duSize(tree.path("missing"), Context::Generic), 0);
        QCOMPARE(DiskService::shared().duSize("relative/folder", Context::Generic), 0);
        QVERIFY(!DiskService::shared().measure("relative/folder", Context::Generic));
        QVERIFY(!DiskService::shared().measure(tree.path("missing"), Context::Generic)->exists);
    }

    // "two" holds only a hard link to one/data, so a match with du run on "two" alone shows each
    // item is measured separately, with no sharing of blocks already counted for "one".
    void measuresEachItemAsItsOwnDu()
    {
        FixtureTree tree;
        const QString first = tree.file("one/data", 300000);
        QVERIFY(!tree.hardLink("two/data", first).isEmpty());
        const QString file = tree.file("-file 'q'", 9000);
        tree.folder("empty");
        const QStringList paths{tree.path("one"),   tree.path("two"),     file,
                                tree.path("empty"), tree.path("missing"), "relative"};
        const QHash<QString, SizeWalk::Totals> measured = DiskService::shared().measureEach(paths, Context::Generic);
        // Six paths go in and five come out: the relative path is dropped, while the missing path
        // stays as an entry with exists false.
        QCOMPARE(measured.size(), 5);
        for (const QString &path : paths.mid(0, 3))
            QCOMPARE(measured.value(path).bytes, DuReference::size(path));
        // du gives a folder with no entries its block; nothing in it can be freed, so it measures 0.
        QVERIFY(measured.value(tree.path("empty")).isEmptyFolder());
        QCOMPARE(measured.value(tree.path("empty")).bytes, 0);
        QVERIFY(!measured.value(tree.path("missing")).exists);
        QCOMPARE(measured.value(tree.path("one")).files, 1);
    }

    // The file holds only 10 bytes on disk but is expected to measure 4096, so sizes must come
    // from the fake probe; the repeated file entry collapses to one key and is probed once.
    void replacedProbeStillMeasuresEachItemOnce()
    {
        FakeSizeProbe probe;
        FixtureTree tree;
        const QString file = tree.file("file", 10);
        const QString folder = tree.folder("folder");
        probe.setSize(file, 4096);
        probe.setSize(folder, 8192);
        const QHash<QString, SizeWalk::Totals> measured =
            DiskService::shared().measureEach({file, folder, file, "relative"}, Context::Generic);
        QCOMPARE(measured.size(), 2);
        QCOMPARE(measured.value(file).bytes, 4096);
        QCOMPARE(measured.value(folder).bytes, 8192);
        QVERIFY(measured.value(folder).isFolder);
        QCOMPARE(probe.probesOf(file), 1);
    }

    // Thirty subfolders make each walk long enough to still be running when it is cancelled; the
    // two loops use different contexts and different tokens.
    void stoppingAJobEndsOnlyItsOwnWalks()
    {
        FixtureTree tree;
        for (int i = 0; i < 30; ++i)
            tree.file(QStringLiteral("t/s%1/f").arg(i), 10000);
        const quint64 stopped = ProcessRegistry::newJobToken();
        const quint64 other = ProcessRegistry::newJobToken();
        QThreadPool pool;
        std::atomic<int> stoppedRuns{0};
        std::atomic<int> otherRuns{0};
        QFuture<int> first = measureUntilStopped(pool, tree.path("t"), Context::Generic, stopped, stoppedRuns);
        QFuture<int> second = measureUntilStopped(pool, tree.path("t"), Context::Storage, other, otherRuns);
        // Waits until both loops have finished at least one positive measurement, so both jobs are
        // active before either is cancelled.
        QTRY_VERIFY_WITH_TIMEOUT(stoppedRuns.load() > 0 && otherRuns.load() > 0, 10000);

        // The first loop only ends once a measurement for its job returns 0, so waitForFinished
        // proves the cancellation reached it.
        DiskService::shared().cancelProbes(Context::Generic, stopped);
        first.waitForFinished();
        // A stopped job's later probes never start, so it cannot publish fresh zero sizes.
        QCOMPARE(DiskService::shared().duSize(tree.path("t"), Context::Generic, stopped), 0);
        // The other job must keep producing measurements after the first job stops.
        const int before = otherRuns.load();
        QTRY_VERIFY_WITH_TIMEOUT(otherRuns.load() > before, 10000);
        QVERIFY(!second.isFinished());

        // The second loop would otherwise never end, and QThreadPool's destructor waits for its
        // running tasks.
        DiskService::shared().cancelProbes(Context::Storage, other);
        second.waitForFinished();
    }

    // Cancelling with only a context, and with no arguments at all, while nothing runs must not
    // block later work; a fresh measurement afterwards still gives a positive size.
    void cancellingWhileNothingRunsIsHarmless()
    {
        DiskService::shared().cancelProbes(Context::Storage);
        DiskService::shared().cancelProbes();
        FixtureTree tree;
        tree.file("data", 5000);
        QVERIFY(DiskService::shared().duSize(tree.root(), Context::Storage) > 0);
    }
};

QUILLMERE_TEST(DiskServiceTest)
#include "tst_DiskService.moc"
