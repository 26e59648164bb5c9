/*
 * Checks how folder sizes are measured and shown. A file shows its own size at once, while a
 * folder shows a dash until a size is asked for, an ellipsis while it is measured, and then the
 * formatted size. FakeSizeProbe answers in place of the real measuring, so a test can hold an
 * answer back or block it. Answers are worked out on JobPools::blocking workers and come to the
 * model later, so tests wait with QTRY or process events by hand. Cases cover repeated requests,
 * probes that run side by side, failure, late answers after a navigation, probes ended by
 * navigation or destruction, agreement with du, and paths past PATH_MAX.
 */
#include "DuReference.h"
#include "FakeSizeProbe.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "foundation/DiskService.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/ProcessRegistry.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>

namespace {

int runningProbes()
{
    // Counts the probes the process registry holds under the Generic context; this lets the tests
    // see blocked probes start and end.
    return ProcessRegistry::instance().runningCount(DiskService::probeContextName(DiskService::ProbeContext::Generic));
}

// Answers that wait at a gate, one release per answer; every answer is 2 KB.
struct GatedProbe
{
    // The handler holds its own copy of this pointer, so a worker still waiting at the gate keeps
    // the semaphore alive.
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    FakeSizeProbe probe;
    GatedProbe()
    {
        // Each answer blocks until one release, then gives 2048 bytes.
        probe.setHandler([gate = gate](const QString &) {
            gate->acquire();
            return qint64(2048);
        });
    }
    ~GatedProbe()
    {
        // Enough permits are released first, so that no handler is still waiting; only then can
        // the wait for the pool end within 5 s.
        gate->release(1000);
        JobPools::blocking().waitForDone(5000);
    }
};

FileItem listed(const FileBrowserModel &model, const QString &path)
{
    // An unknown path gives index -1, and value returns a default item for it.
    return model.items().value(model.indexOfPath(path));
}

} // namespace

class FileBrowserSizesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderGoesFromDashToEllipsisToSize()
    {
        TestSettings settings;
        GatedProbe du;
        FixtureTree tree;
        const QString folder = tree.folder("folder");
        const QString file = tree.file("file.bin", 1536);
        FileBrowserModel model;
        model.navigate(tree.root(), true);

        // Asking a size for a file starts no probe: its 1536 bytes show at once as 1.5 KB.
        model.ensureFolderSize(listed(model, file));
        QCOMPARE(model.sizeText(listed(model, file)), "1.5 KB");
        QVERIFY(model.calculatingSizes().isEmpty());

        // An em dash means the size has not been asked for yet; asking turns it into an ellipsis
        // and sends one folderSizeChanged.
        QCOMPARE(model.sizeText(listed(model, folder)), "\u2014");
        QSignalSpy changed(&model, &FileBrowserModel::folderSizeChanged);
        model.ensureFolderSize(listed(model, folder));
        QCOMPARE(model.sizeText(listed(model, folder)), "\u2026");
        QCOMPARE(changed.count(), 1);
        // Scrolled out of view and back while measuring.
        model.ensureFolderSize(listed(model, folder));
        // Asking again while the probe runs starts no second one: probesOf stays at 1.
        model.calculateFolderSize(folder);

        du.gate->release();
        // One release lets the single probe answer 2048 bytes, shown as "2.0 KB" with a second
        // change signal.
        QTRY_COMPARE_WITH_TIMEOUT(model.sizeText(listed(model, folder)), "2.0 KB", 5000);
        QVERIFY(!model.isCalculatingSize(folder));
        QCOMPARE(changed.count(), 2);
        // Shown again once measured.
        model.ensureFolderSize(listed(model, folder));
        QVERIFY(!model.isCalculatingSize(folder));
        QCOMPARE(du.probe.probesOf(folder), 1);
        QCOMPARE(du.probe.calls().value(0).context, DiskService::ProbeContext::Generic);

        // A new listing measures again, once.
        model.refresh();
        // A refresh drops the sizes measured so far: the dash is back, and two requests start only
        // one new probe, two in all.
        QCOMPARE(model.sizeText(listed(model, folder)), "\u2014");
        model.ensureFolderSize(listed(model, folder));
        model.ensureFolderSize(listed(model, folder));
        du.gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(model.folderSize(folder), 5000);
        QCOMPARE(du.probe.probesOf(folder), 2);
    }

    void twoFoldersMeasureSideBySide()
    {
        TestSettings settings;
        QSemaphore firstMayAnswer;
        FakeSizeProbe probe;
        // Only the probe for "first" waits for a release, so "second" answers first; first gives
        // 1024 bytes and second gives 3072.
        probe.setHandler([&firstMayAnswer](const QString &path) {
            if (path.endsWith("/first"))
                firstMayAnswer.acquire();
            return qint64(path.endsWith("/first") ? 1024 : 3072);
        });
        FixtureTree tree;
        const QString first = tree.folder("first");
        const QString second = tree.folder("second");
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        // Sorting by size makes each answer that arrives move rows, which orderChanged counts.
        model.sortByColumn(FileBrowserModel::SortKey::Size);
        QSignalSpy order(&model, &FileBrowserModel::orderChanged);

        model.ensureFolderSize(listed(model, first));
        model.ensureFolderSize(listed(model, second));
        // Both probes are running at once.
        QCOMPARE(model.calculatingSizes(), QSet<QString>({first, second}));

        // The second answers first.
        QTRY_COMPARE_WITH_TIMEOUT(model.sizeText(listed(model, second)), "3.0 KB", 5000);
        QCOMPARE(model.sizeText(listed(model, first)), "\u2026");
        QCOMPARE(model.calculatingSizes(), QSet<QString>{first});
        // Sorted by size, second with 3072 bytes comes before first, whose size is still unknown.
        QCOMPARE(model.itemAt(0).path, second);
        QCOMPARE(order.count(), 1);

        firstMayAnswer.release();
        QTRY_VERIFY_WITH_TIMEOUT(model.calculatingSizes().isEmpty(), 5000);
        QCOMPARE(model.folderSize(first), 1024);
        QCOMPARE(order.count(), 2);
        // The handler holds firstMayAnswer by reference, so the workers must be done before that
        // semaphore leaves scope.
        JobPools::blocking().waitForDone(5000);
    }

    void failedProbeMeasuresZeroOnce()
    {
        TestSettings settings;
        FakeSizeProbe probe;
        FixtureTree tree;
        const QString folder = tree.folder("unreadable");
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        // This probe has no handler. The folder still ends at 0 B, counts as measured so a second
        // request starts no probe, and raises no alert.
        model.ensureFolderSize(listed(model, folder));
        QTRY_COMPARE_WITH_TIMEOUT(model.sizeText(listed(model, folder)), "0 B", 5000);
        model.ensureFolderSize(listed(model, folder));
        QCOMPARE(int(probe.calls().size()), 1);
        QVERIFY(!model.alertMessage());
    }

    // A result that was on its way before the navigation counts only for a folder the new listing
    // shows as well.
    void lateResultShowsOnlyInAListingThatHoldsItsPath_data()
    {
        // True refreshes the same folder, so its path is listed again; false opens a folder that
        // does not hold it.
        QTest::addColumn<bool>("refresh");
        QTest::addColumn<bool>("shown");
        QTest::newRow("refresh of the same folder") << true << true;
        QTest::newRow("another folder") << false << false;
    }
    void lateResultShowsOnlyInAListingThatHoldsItsPath()
    {
        QFETCH(bool, refresh);
        QFETCH(bool, shown);
        TestSettings settings;
        FakeSizeProbe probe;
        probe.setHandler([](const QString &) { return qint64(5120); });
        FixtureTree tree;
        const QString folder = tree.folder("one/folder");
        tree.folder("two/other");
        FileBrowserModel model;
        model.navigate(tree.path("one"), true);
        model.ensureFolderSize(listed(model, folder));
        // The answer is queued for the GUI thread but not yet delivered.
        QVERIFY(JobPools::blocking().waitForDone(5000));

        if (refresh)
            model.refresh();
        else
            model.navigate(tree.path("two"), true);
        // Changing the listing empties the measuring set at once, even though an answer is still
        // queued.
        QVERIFY(model.calculatingSizes().isEmpty());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // The queued answer is delivered by now, and it is kept only when the new listing holds
        // the folder's path.
        QCOMPARE(model.folderSize(folder).has_value(), shown);
        if (shown)
            QCOMPARE(model.sizeText(listed(model, folder)), "5.0 KB");
        QVERIFY(model.calculatingSizes().isEmpty());
        // Neither the refresh nor the late answer started a second probe.
        QCOMPARE(int(probe.calls().size()), 1);
    }

    // Leaving a listing ends its own probes, which publish nothing; other browsers' probes run on.
    void navigationEndsOnlyThisListingsProbes()
    {
        TestSettings settings;
        FixtureTree tree;
        const QString folder = tree.folder("folder");
        FakeSizeProbe du;
        // The probe for this folder does not return by itself, so both models' probes stay
        // running.
        du.setBlocking(folder);
        FileBrowserModel leaving;
        FileBrowserModel staying;
        leaving.navigate(tree.root(), true);
        staying.navigate(tree.root(), true);
        leaving.ensureFolderSize(listed(leaving, folder));
        staying.ensureFolderSize(listed(staying, folder));
        // Each model runs its own probe for the same folder: two are running.
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 2, 5000);

        leaving.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 1, 5000);
        QVERIFY(staying.isCalculatingSize(folder));
        // Once the ended probe's worker is done, whatever it would publish is queued: deliver it.
        QTRY_COMPARE_WITH_TIMEOUT(JobPools::blocking().activeThreadCount(), 1, 5000);
        QCoreApplication::processEvents();
        // The ended probe published nothing to the model that left, while the other model is still
        // measuring with no size yet.
        QVERIFY(leaving.folderSizes().isEmpty());
        QVERIFY(leaving.calculatingSizes().isEmpty());
        QVERIFY(!staying.folderSize(folder));
        // Ends the one still blocked probe, so that the pool can empty before the test ends.
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic);
        QVERIFY(JobPools::blocking().waitForDone(5000));
    }

    void folderMeasuresAsDu()
    {
        TestSettings settings;
        FixtureTree tree;
        const QString folder = tree.folder("folder");
        tree.file("folder/a", 300000);
        tree.file("folder/deep/b", 5000);
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        model.ensureFolderSize(listed(model, folder));
        QTRY_VERIFY_WITH_TIMEOUT(model.folderSize(folder), 5000);
        // The result equals what DuReference gives for the same folder with its nested file.
        QCOMPARE(*model.folderSize(folder), DuReference::size(folder));
    }

    // A folder past PATH_MAX is listed, and measured as du measures the same folder at a short path.
    void aFolderPastPathMaxIsListedAndMeasured()
    {
        TestSettings settings;
        FixtureTree tree;
        // An empty path means the deep folder could not be made.
        const QString deep = tree.deepFolder(QStringLiteral("top"), QStringLiteral("twin"));
        QVERIFY(!deep.isEmpty());
        FileBrowserModel model;
        model.navigate(deep, true);
        QTRY_COMPARE_WITH_TIMEOUT(model.items().size(), 2, 5000);
        // The parent is found by cutting at the last slash, so the deep folder shows up as a row
        // there.
        model.navigate(deep.left(deep.lastIndexOf(u'/')), true);
        QTRY_VERIFY_WITH_TIMEOUT(model.indexOfPath(deep) >= 0, 5000);
        model.ensureFolderSize(listed(model, deep));
        QTRY_VERIFY_WITH_TIMEOUT(model.folderSize(deep), 5000);
        // Compared with du on the "twin" folder at a short path, since du is not run on the deep
        // path itself.
        QCOMPARE(*model.folderSize(deep), DuReference::size(tree.path("twin")));
    }

    void destroyedModelEndsItsProbes()
    {
        TestSettings settings;
        FixtureTree tree;
        const QString folder = tree.folder("folder");
        FakeSizeProbe du;
        du.setBlocking(folder);
        auto model = std::make_unique<FileBrowserModel>();
        model->navigate(tree.root(), true);
        model->ensureFolderSize(listed(*model, folder));
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 1, 5000);
        // Destroying the model ends its running probe: the count drops from 1 to 0.
        model.reset();
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 0, 5000);
        QVERIFY(JobPools::blocking().waitForDone(5000));
        // Answers queued before the destruction are delivered here, after the model is gone.
        QCoreApplication::processEvents();
    }
};

QUILLMERE_TEST(FileBrowserSizesTest)
#include "tst_FileBrowserSizes.moc"
