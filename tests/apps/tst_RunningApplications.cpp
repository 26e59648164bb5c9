/*
 * Tests how running apps are found. bundlePathOf maps an executable's path to the innermost folder
 * ending in ".app", working on the path text alone. The live tests start real processes and read
 * them through ProcRunningApplications: one started from inside a bundle must show up in
 * bundlePaths. A bwrap sandbox must show up in flatpakIds through its /.flatpak-info, while a
 * chroot holding the same file must not.
 */
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/ProcRunningApplications.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <unistd.h>

class RunningApplicationsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bundleOfAnExecutable_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("bundle");
        QTest::newRow("main executable") << "/Applications/Tool.app/Contents/MacOS/Tool" << "/Applications/Tool.app";
        // The deepest bundle wins: the agent's own Agent.app is returned, not the Outer.app around
        // it.
        QTest::newRow("nested agent") << "/A/Outer.app/Contents/Library/Agent.app/Contents/MacOS/agent"
                                      << "/A/Outer.app/Contents/Library/Agent.app";
        QTest::newRow("no bundle") << "/usr/bin/sleep" << "";
        // ".app" has to end a folder name; "x.application" only contains it, so there is no
        // bundle.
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
        // A copy of sleep gives a process whose executable really lies inside the bundle; the
        // permissions make the copy runnable.
        QVERIFY(QFile::copy(QStringLiteral("/bin/sleep"), executable));
        QVERIFY(QFile::setPermissions(executable, QFile::ReadOwner | QFile::ExeOwner));
        QProcess process;
        process.start(executable, {QStringLiteral("30")});
        QVERIFY(process.waitForStarted(5000));
        ProcRunningApplications running;
        // The list is read while the process still runs; the kill comes after, so the 30 s sleeper
        // does not outlive the test.
        const QStringList bundles = running.bundlePaths();
        process.kill();
        process.waitForFinished(5000);
        QVERIFY(bundles.contains(tree.path(QStringLiteral("My App.app"))));
    }

    // A process in a sandbox of its own (bubblewrap, as Flatpak starts apps) is found by its /.flatpak-info; a
    // process that only sees another root folder in our own mount namespace (chroot) is no sandbox.
    void sandboxesAreFoundByTheirFlatpakInfo()
    {
        const QString bwrap = QStandardPaths::findExecutable(QStringLiteral("bwrap"));
        // busybox is the only file bound into the sandbox's root, so it has to run without any
        // libraries.
        if (bwrap.isEmpty() || !QFileInfo(QStringLiteral("/bin/busybox")).isExecutable())
            QSKIP("needs bwrap and a static busybox");
        FixtureTree tree;
        const QString info = tree.file(QStringLiteral("info"), QByteArray("[Application]\nname=io.example.Boxed\n"));
        QProcess sandbox;
        // The info file is bound at /.flatpak-info, and the sandbox gets its own PID namespace, as
        // Flatpak sets it up.
        sandbox.start(bwrap, {QStringLiteral("--ro-bind"), QStringLiteral("/bin/busybox"), QStringLiteral("/busybox"),
                              QStringLiteral("--ro-bind"), info, QStringLiteral("/.flatpak-info"),
                              QStringLiteral("--unshare-pid"), QStringLiteral("/busybox"), QStringLiteral("sleep"),
                              QStringLiteral("30")});
        QVERIFY(sandbox.waitForStarted(5000));
        QProcess chrooted;
        // chroot needs root, so without it only the sandbox half of the test runs.
        if (::geteuid() == 0) {
            tree.file(QStringLiteral("root/.flatpak-info"), QByteArray("[Application]\nname=io.example.Chrooted\n"));
            QVERIFY(QFile::copy(QStringLiteral("/bin/busybox"), tree.path(QStringLiteral("root/busybox"))));
            QVERIFY(QFile::setPermissions(tree.path(QStringLiteral("root/busybox")),
                                          QFile::ReadOwner | QFile::ExeOwner));
            chrooted.start(QStringLiteral("/usr/sbin/chroot"),
                           {tree.path(QStringLiteral("root")), QStringLiteral("/busybox"), QStringLiteral("sleep"),
                            QStringLiteral("30")});
            QVERIFY(chrooted.waitForStarted(5000));
            // Its root is the folder once chroot has run.
            QTRY_VERIFY(QFile::exists(QStringLiteral("/proc/%1/root/.flatpak-info").arg(chrooted.processId())));
        }
        ProcRunningApplications running;
        QStringList ids;
        // The sandbox's inner process appears once bwrap has set it up.
        QTRY_VERIFY_WITH_TIMEOUT((ids = running.flatpakIds()).contains(QStringLiteral("io.example.Boxed"))
                                     || sandbox.state() == QProcess::NotRunning,
                                 5000);
        // Both processes are killed before any verdict, so neither outlives the test.
        for (QProcess *process : {&sandbox, &chrooted}) {
            process->kill();
            process->waitForFinished(5000);
        }
        if (!ids.contains(QStringLiteral("io.example.Boxed")))
            QSKIP("bwrap cannot make a sandbox here");
        // The chroot's file can be seen through /proc, but the process shares our mount namespace,
        // so it must not be listed.
        QVERIFY(!ids.contains(QStringLiteral("io.example.Chrooted")));
    }
};

QUILLMERE_TEST(RunningApplicationsTest)
#include "tst_RunningApplications.moc"
