#include "FakeProcessRunner.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "foundation/DiskService.h"
#include "platform/JobPools.h"
#include "platform/LinuxProcessRunner.h"
#include "platform/ProcessRegistry.h"

#include <QFuture>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

using Context = DiskService::ProbeContext;

class DiskServiceTest : public QObject
{
    Q_OBJECT

private:
    static int running(Context context)
    {
        return ProcessRegistry::instance().runningCount(DiskService::probeContextName(context));
    }

    // Every probe becomes a real, long `sleep` under the probe's own tag, so it can be terminated.
    struct SleepingProbes {
        FakeProcessRunner fake;
        LinuxProcessRunner real;
        SleepingProbes()
        {
            fake.setHandler([this](const FakeProcessRunner::Call &call) {
                return real.run("/bin/sleep", {"30"}, call.tag);
            });
        }
    };

    static QFuture<qint64> probe(Context context, quint64 job = 0)
    {
        return QtConcurrent::run(&JobPools::blocking(), [context, job] { return DiskService::shared().duSize("/x", context, job); });
    }

private Q_SLOTS:
    void readsTheSizeBeforeTheFirstTab_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<qint64>("size");
        QTest::newRow("kilobytes and path") << QByteArray("12\t/path\n") << qint64(12288);
        QTest::newRow("path not UTF-8") << QByteArray("7\t/caf\xe9\n") << qint64(7168);
        QTest::newRow("path holding a tab") << QByteArray("3\t/a\tb\n") << qint64(3072);
        QTest::newRow("zero") << QByteArray("0\t/empty\n") << qint64(0);
        QTest::newRow("empty") << QByteArray() << qint64(0);
        QTest::newRow("garbage") << QByteArray("du: cannot access\n") << qint64(0);
        QTest::newRow("number then garbage") << QByteArray("12k\t/path\n") << qint64(0);
        QTest::newRow("leading space") << QByteArray(" 12\t/path\n") << qint64(0);
        QTest::newRow("only a sign") << QByteArray("+\t/path\n") << qint64(0);
        QTest::newRow("overflowing") << QByteArray("99999999999999999999\t/p\n") << qint64(0);
        QTest::newRow("overflowing once scaled") << QByteArray("9007199254740993\t/p\n") << qint64(0);
    }
    void readsTheSizeBeforeTheFirstTab()
    {
        QFETCH(QByteArray, output);
        QFETCH(qint64, size);
        FakeProcessRunner runner;
        runner.setHandler([output](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(output); });
        QCOMPARE(DiskService::shared().duSize("/some/folder", Context::Storage, 9), size);
        const FakeProcessRunner::Call call = runner.calls().value(0);
        QCOMPARE(call.program, "/usr/bin/du");
        QCOMPARE(call.arguments, QStringList({"-sk", "/some/folder"}));
        QCOMPARE(call.tag.context, DiskService::probeContextName(Context::Storage));
        QCOMPARE(call.tag.job, quint64(9));
    }

    void probeThatCannotStartMeasuresZero()
    {
        FakeProcessRunner runner;
        runner.setHandler([](const FakeProcessRunner::Call &) { return ProcessResult{}; });
        QCOMPARE(DiskService::shared().duSize("/x", Context::Generic), 0);
    }

    void relativePathIsNeverHandedToDu()
    {
        FakeProcessRunner runner;
        QCOMPARE(DiskService::shared().duSize("--files0-from=/etc/passwd", Context::Generic), 0);
        QCOMPARE(DiskService::shared().duSize("relative/folder", Context::Generic), 0);
        QVERIFY(runner.calls().isEmpty());
    }

    void measuresWithTheRealDu_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<bool>("hasSize");
        QTest::newRow("folder") << "plain" << true;
        QTest::newRow("folder not UTF-8") << FixtureTree::rawName("caf\xe9") << true;
        QTest::newRow("plain file") << "plain/data" << true;
        QTest::newRow("missing") << "missing" << false;
    }
    void measuresWithTheRealDu()
    {
        QFETCH(QString, relative);
        QFETCH(bool, hasSize);
        FixtureTree tree;
        tree.file("plain/data", 200000);
        tree.file(FixtureTree::rawName("caf\xe9") + "/data", 200000);
        const qint64 size = DiskService::shared().duSize(tree.path(relative), Context::Generic);
        if (!hasSize) {
            QCOMPARE(size, 0);
            return;
        }
        QVERIFY2(size >= 200000, qPrintable(QString::number(size)));
        QCOMPARE(size % 1024, 0);
        QCOMPARE(running(Context::Generic), 0);
    }

    void cancellingAContextEndsOnlyItsProbes()
    {
        SleepingProbes probes;
        QFuture<qint64> storage = probe(Context::Storage);
        QFuture<qint64> generic = probe(Context::Generic);
        QFuture<qint64> largest = probe(Context::LargestDirs);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Storage), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 1, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::LargestDirs), 1, 5000);

        DiskService::shared().cancelProbes(Context::Storage);
        QCOMPARE(storage.result(), 0);
        QCOMPARE(running(Context::Generic), 1);
        QCOMPARE(running(Context::LargestDirs), 1);
        QVERIFY(!generic.isFinished());

        DiskService::shared().cancelProbes();
        QCOMPARE(generic.result(), 0);
        QCOMPARE(largest.result(), 0);
        QCOMPARE(ProcessRegistry::instance().runningCount(), 0);
    }

    void cancellingAJobEndsOnlyThatJob()
    {
        SleepingProbes probes;
        const quint64 stopped = ProcessRegistry::newJobToken();
        const quint64 other = ProcessRegistry::newJobToken();
        QFuture<qint64> first = probe(Context::Generic, stopped);
        QFuture<qint64> second = probe(Context::Generic, other);
        QTRY_COMPARE_WITH_TIMEOUT(running(Context::Generic), 2, 5000);

        DiskService::shared().cancelProbes(Context::Generic, stopped);
        QCOMPARE(first.result(), 0);
        QCOMPARE(running(Context::Generic), 1);
        QVERIFY(!second.isFinished());

        // A stopped job's later probes never start, so it cannot publish fresh zero sizes.
        const int callsBefore = int(probes.fake.calls().size());
        QCOMPARE(DiskService::shared().duSize("/x", Context::Generic, stopped), 0);
        QCOMPARE(probes.fake.calls().size(), callsBefore + 1);
        QCOMPARE(running(Context::Generic), 1);

        DiskService::shared().cancelProbes(Context::Generic);
        QCOMPARE(second.result(), 0);
        QCOMPARE(running(Context::Generic), 0);
    }

    void cancellingWhileNothingRunsIsHarmless()
    {
        DiskService::shared().cancelProbes(Context::Storage);
        DiskService::shared().cancelProbes();
        FixtureTree tree;
        tree.file("data", 5000);
        QVERIFY(DiskService::shared().duSize(tree.root(), Context::Storage) > 0);
    }

    void readsTheStartupVolume()
    {
        const DiskUsage usage = DiskService::currentDiskUsage();
        QVERIFY(usage.total > 0);
        QCOMPARE(usage.used + usage.available, usage.total);
        QVERIFY(!usage.name.isEmpty());
        QVERIFY(usage.name != "Unknown");
    }

    void unreadableVolumeGivesTheFallback()
    {
        const DiskUsage usage = DiskService::diskUsage("/nonexistent/volume");
        QCOMPARE(usage.total, 0);
        QCOMPARE(usage.used, 0);
        QCOMPARE(usage.available, 0);
        QCOMPARE(usage.name, "Unknown");
    }
};

QUILLMERE_TEST(DiskServiceTest)
#include "tst_DiskService.moc"
