#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/ProcRunningApplications.h"

#include <QFile>
#include <QProcess>
#include <QTest>

class RunningApplicationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bundleOfAnExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("bundle");
        QTest::newRow("main executable") << "/Applications/Tool.app/Contents/MacOS/Tool" << "/Applications/Tool.app";
        QTest::newRow("nested agent") << "/A/Outer.app/Contents/Library/Agent.app/Contents/MacOS/agent"
                                      << "/A/Outer.app/Contents/Library/Agent.app";
        QTest::newRow("no bundle") << "/usr/bin/sleep" << "";
        QTest::newRow("app in a file name only") << "/opt/x.application/run" << "";
    }
    void bundleOfAnExecutable()
    {
        QFETCH(QString, executable);
        QFETCH(QString, bundle);
        QCOMPARE(RunningApplications::bundlePathOf(executable), bundle);
    }

    void aProcessStartedFromABundleIsListed()
    {
        FixtureTree tree;
        const QString executable = tree.path(QStringLiteral("My App.app/Contents/MacOS/sleeper"));
        tree.folder(QStringLiteral("My App.app/Contents/MacOS"));
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executable));
        QVERIFY(QFile::setPermissions(executable, QFile::ReadOwner | QFile::ExeOwner));
        QProcess process;
        process.start(executable, {QStringLiteral("30")});
        QVERIFY(process.waitForStarted(5000));
        ProcRunningApplications running;
        const QStringList bundles = running.bundlePaths();
        process.kill();
        process.waitForFinished(5000);
        QVERIFY(bundles.contains(tree.path(QStringLiteral("My App.app"))));
    }
};

QUILLMERE_TEST(RunningApplicationsTest)
#include "tst_RunningApplications.moc"
