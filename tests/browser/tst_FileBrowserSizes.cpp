#include "FakeProcessRunner.h"
#include "FixtureTree.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "browser/FileBrowserModel.h"
#include "foundation/DiskService.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/LinuxProcessRunner.h"
#include "platform/ProcessRegistry.h"

#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

int runningProbes()
{
    return ProcessRegistry::instance().runningCount(DiskService::probeContextName(DiskService::ProbeContext::Generic));
}

// `du` answers that wait at a gate, one release per answer; every answer is 2 KB.
struct GatedDu {
    FakeProcessRunner runner;
    std::shared_ptr<QSemaphore> gate = std::make_shared<QSemaphore>();
    GatedDu()
    {
        runner.setHandler([gate = gate](const FakeProcessRunner::Call &call) {
            gate->acquire();
            return FakeProcessRunner::output("2\t" + FileName::encode(call.arguments.value(1)) + '\n');
        });
    }
    ~GatedDu()
    {
        gate->release(1000);
        JobPools::blocking().waitForDone(5000);
    }
    int probesOf(const QString &path) const
    {
        int count = 0;
        for (const FakeProcessRunner::Call &call : runner.calls())
            count += call.arguments.value(1) == path ? 1 : 0;
        return count;
    }
};

// Every probe is a real, long `sleep` under the probe's own tag, so terminating it can be seen.
struct SleepingDu {
    FakeProcessRunner fake;
    LinuxProcessRunner real;
    SleepingDu()
    {
        fake.setHandler([this](const FakeProcessRunner::Call &call) { return real.run("/bin/sleep", {"30"}, call.tag); });
    }
    ~SleepingDu()
    {
        DiskService::shared().cancelProbes(DiskService::ProbeContext::Generic);
        JobPools::blocking().waitForDone(5000);
    }
};

FileItem listed(const FileBrowserModel &model, const QString &path)
{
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
        GatedDu du;
        FixtureTree tree;
        const QString folder = tree.folder("folder");
        const QString file = tree.file("file.bin", 1536);
        FileBrowserModel model;
        model.navigate(tree.root(), true);

        model.ensureFolderSize(listed(model, file));
        QCOMPARE(model.sizeText(listed(model, file)), "1.5 KB");
        QVERIFY(model.calculatingSizes().isEmpty());

        QCOMPARE(model.sizeText(listed(model, folder)), "\u2014");
        QSignalSpy changed(&model, &FileBrowserModel::folderSizeChanged);
        model.ensureFolderSize(listed(model, folder));
        QCOMPARE(model.sizeText(listed(model, folder)), "\u2026");
        QCOMPARE(changed.count(), 1);
        // Scrolled out of view and back while measuring.
        model.ensureFolderSize(listed(model, folder));
        model.calculateFolderSize(folder);

        du.gate->release();
        QTRY_COMPARE_WITH_TIMEOUT(model.sizeText(listed(model, folder)), "2.0 KB", 5000);
        QVERIFY(!model.isCalculatingSize(folder));
        QCOMPARE(changed.count(), 2);
        // Shown again once measured.
        model.ensureFolderSize(listed(model, folder));
        QVERIFY(!model.isCalculatingSize(folder));
        QCOMPARE(du.probesOf(folder), 1);
        QCOMPARE(du.runner.calls().value(0).program, "/usr/bin/du");
        QCOMPARE(du.runner.calls().value(0).tag.context,
                 DiskService::probeContextName(DiskService::ProbeContext::Generic));

        // A new listing measures again, once.
        model.refresh();
        QCOMPARE(model.sizeText(listed(model, folder)), "\u2014");
        model.ensureFolderSize(listed(model, folder));
        model.ensureFolderSize(listed(model, folder));
        du.gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(model.folderSize(folder), 5000);
        QCOMPARE(du.probesOf(folder), 2);
    }

    void twoFoldersMeasureSideBySide()
    {
        TestSettings settings;
        FakeProcessRunner runner;
        QSemaphore firstMayAnswer;
        runner.setHandler([&firstMayAnswer](const FakeProcessRunner::Call &call) {
            const QString path = call.arguments.value(1);
            if (path.endsWith("/first"))
                firstMayAnswer.acquire();
            return FakeProcessRunner::output(path.endsWith("/first") ? "1\t-\n" : "3\t-\n");
        });
        FixtureTree tree;
        const QString first = tree.folder("first");
        const QString second = tree.folder("second");
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        model.sortByColumn(FileBrowserModel::SortKey::Size);
        QSignalSpy order(&model, &FileBrowserModel::orderChanged);

        model.ensureFolderSize(listed(model, first));
        model.ensureFolderSize(listed(model, second));
        QCOMPARE(model.calculatingSizes(), QSet<QString>({first, second}));

        // The second answers first.
        QTRY_COMPARE_WITH_TIMEOUT(model.sizeText(listed(model, second)), "3.0 KB", 5000);
        QCOMPARE(model.sizeText(listed(model, first)), "\u2026");
        QCOMPARE(model.calculatingSizes(), QSet<QString>{first});
        QCOMPARE(model.itemAt(0).path, second);
        QCOMPARE(order.count(), 1);

        firstMayAnswer.release();
        QTRY_VERIFY_WITH_TIMEOUT(model.calculatingSizes().isEmpty(), 5000);
        QCOMPARE(model.folderSize(first), 1024);
        QCOMPARE(order.count(), 2);
        JobPools::blocking().waitForDone(5000);
    }

    void failedProbeMeasuresZeroOnce()
    {
        TestSettings settings;
        FakeProcessRunner runner;
        runner.setHandler([](const FakeProcessRunner::Call &) { return ProcessResult{}; });
        FixtureTree tree;
        const QString folder = tree.folder("unreadable");
        FileBrowserModel model;
        model.navigate(tree.root(), true);
        model.ensureFolderSize(listed(model, folder));
        QTRY_COMPARE_WITH_TIMEOUT(model.sizeText(listed(model, folder)), "0 B", 5000);
        model.ensureFolderSize(listed(model, folder));
        QCOMPARE(runner.calls().size(), 1);
        QVERIFY(!model.alertMessage());
    }

    // A result that was on its way before the navigation counts only for a folder the new listing
    // shows as well.
    void lateResultShowsOnlyInAListingThatHoldsItsPath_data()
    {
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
        FakeProcessRunner runner;
        runner.setHandler([](const FakeProcessRunner::Call &) { return FakeProcessRunner::output("5\t-\n"); });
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
        QVERIFY(model.calculatingSizes().isEmpty());
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(model.folderSize(folder).has_value(), shown);
        if (shown)
            QCOMPARE(model.sizeText(listed(model, folder)), "5.0 KB");
        QVERIFY(model.calculatingSizes().isEmpty());
        QCOMPARE(runner.calls().size(), 1);
    }

    // Leaving a listing ends its own probes, which publish nothing; other browsers' probes run on.
    void navigationEndsOnlyThisListingsProbes()
    {
        TestSettings settings;
        SleepingDu du;
        FixtureTree tree;
        const QString folder = tree.folder("folder");
        FileBrowserModel leaving;
        FileBrowserModel staying;
        leaving.navigate(tree.root(), true);
        staying.navigate(tree.root(), true);
        leaving.ensureFolderSize(listed(leaving, folder));
        staying.ensureFolderSize(listed(staying, folder));
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 2, 5000);

        leaving.refresh();
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 1, 5000);
        QVERIFY(staying.isCalculatingSize(folder));
        // Once the ended probe's worker is done, whatever it would publish is queued: deliver it.
        QTRY_COMPARE_WITH_TIMEOUT(JobPools::blocking().activeThreadCount(), 1, 5000);
        QCoreApplication::processEvents();
        QVERIFY(leaving.folderSizes().isEmpty());
        QVERIFY(leaving.calculatingSizes().isEmpty());
        QVERIFY(!staying.folderSize(folder));
    }

    void destroyedModelEndsItsProbes()
    {
        TestSettings settings;
        SleepingDu du;
        FixtureTree tree;
        const QString folder = tree.folder("folder");
        auto model = std::make_unique<FileBrowserModel>();
        model->navigate(tree.root(), true);
        model->ensureFolderSize(listed(*model, folder));
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 1, 5000);
        model.reset();
        QTRY_COMPARE_WITH_TIMEOUT(runningProbes(), 0, 5000);
        QVERIFY(JobPools::blocking().waitForDone(5000));
        QCoreApplication::processEvents();
    }
};

QUILLMERE_TEST(FileBrowserSizesTest)
#include "tst_FileBrowserSizes.moc"
