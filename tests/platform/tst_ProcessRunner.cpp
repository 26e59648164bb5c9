/*
 * Runs real system programs through LinuxProcessRunner and checks what ProcessResult reports:
 * output drained while the child runs, standard error dropped or kept up to a limit, exit codes,
 * launch errors, and children reaped before their status is read. ProcessRegistry is a
 * process-wide singleton with which the runner registers each tagged child. The termination tests
 * run children on their own pools, poll the registry until the children are counted, then end them
 * by context and job and read each result. startDetached is checked for its working folder and its
 * failures.
 */
#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/LinuxProcessRunner.h"
#include "platform/ProcessRegistry.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <cerrno>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

class ProcessRunnerTest : public QObject
{
    Q_OBJECT

private:
    // Polls every 5 ms because children register from worker threads; it gives up after 5 seconds,
    // so a child that never starts fails the test instead of hanging it.
    static bool waitForRunning(const QString &context, int count)
    {
        QElapsedTimer timer;
        timer.start();
        while (ProcessRegistry::instance().runningCount(context) < count) {
            if (timer.elapsed() > 5000)
                return false;
            QThread::msleep(5);
        }
        return true;
    }

private Q_SLOTS:
    void readsLargeOutputBeforeWaiting()
    {
        // 1 MiB through a 64 KiB pipe: the child blocks unless the runner reads while it runs.
        LinuxProcessRunner runner;
        const ProcessResult result = runner.run("/usr/bin/head", {"-c", "1048576", "/dev/zero"});
        QVERIFY(result.succeeded());
        QCOMPARE(result.output.size(), 1048576);
    }

    void keepsTheStartOfStandardErrorWhenAsked_data()
    {
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QByteArray>("expected");
        // A limit of 0 leaves errorOutput empty. A limit of 4096 keeps the first 4096 bytes, the
        // zeros from /dev/zero, and drops the rest, including the later failed line.
        QTest::newRow("not asked: null device") << qsizetype(0) << QByteArray();
        QTest::newRow("bounded") << qsizetype(4096) << QByteArray(4096, '\0');
    }
    void keepsTheStartOfStandardErrorWhenAsked()
    {
        QFETCH(qsizetype, limit);
        QFETCH(QByteArray, expected);
        // 1 MiB on each stream: neither pipe may be left to fill while the other is read.
        LinuxProcessRunner runner;
        ProcessTag tag;
        tag.errorOutputLimit = limit;
        const ProcessResult result = runner.run(
                "/bin/sh", {"-c", "head -c 1048576 /dev/zero >&2; head -c 1048576 /dev/zero; echo failed >&2; exit 3"},
                tag);
        QVERIFY(result.started);
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.output.size(), 1048576);
        QCOMPARE(result.errorOutput, expected);
    }

    void childWithoutExitStatusIsNoSuccess()
    {
        // Started with SIGCHLD ignored, the system reaps children before their status can be read.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        struct sigaction previous {};
        QCOMPARE(::sigaction(SIGCHLD, &ignore, &previous), 0);
        LinuxProcessRunner runner;
        const ProcessResult ignored = runner.run("/bin/false", {});
        // Between the two runs: the first must report no success along with an error message, and
        // the second a normal exit code 1 from /bin/false.
        ProcessRunner::restoreChildSignal();
        const ProcessResult restored = runner.run("/bin/false", {});
        // Captures the handler restoreChildSignal left in place while putting the test's previous
        // one back; that captured handler must be SIG_DFL.
        struct sigaction now {};
        ::sigaction(SIGCHLD, &previous, &now);

        QVERIFY(!ignored.succeeded());
        QVERIFY(!ignored.error.isEmpty());
        QVERIFY(now.sa_handler == SIG_DFL);
        QVERIFY(restored.started);
        QCOMPARE(restored.exitCode, 1);
    }

    void passesArgumentsUnchangedWithoutShell()
    {
        LinuxProcessRunner runner;
        // Spaces, quotes, a variable, a command substitution, a backslash and an empty argument
        // would all change under a shell; printf prints each on its own line, the empty one as an
        // empty line.
        const QStringList arguments{"a b", "'single'", "\"double\"", "$HOME", "`id`", "back\\slash", ""};
        const ProcessResult result = runner.run("/usr/bin/printf", QStringList{"%s\\n"} + arguments);
        QVERIFY(result.succeeded());
        QCOMPARE(QString::fromUtf8(result.output), arguments.join('\n') + '\n');
    }

    void undecodableBytesReachTheChild()
    {
        LinuxProcessRunner runner;
        // 0xe9 alone is not valid UTF-8; the child must receive that original byte, so decoding
        // into QString and encoding back must lose nothing.
        const QByteArray raw("caf\xe9");
        const ProcessResult result = runner.run("/usr/bin/printf", {"%s", FileName::decode(raw)});
        QVERIFY(result.succeeded());
        QCOMPARE(result.output, raw);
    }

    void reportsExitCodeAndDropsStandardError()
    {
        LinuxProcessRunner runner;
        // Exit code 3 means started but not succeeded; only out reaches output, and err written to
        // standard error does not.
        const ProcessResult result = runner.run("/bin/sh", {"-c", "echo out; echo err >&2; exit 3"});
        QVERIFY(result.started);
        QCOMPARE(result.exitCode, 3);
        QCOMPARE(result.output, QByteArray("out\n"));
        QVERIFY(!result.succeeded());
    }

    void missingProgramIsNotStarted()
    {
        LinuxProcessRunner runner;
        const ProcessResult result = runner.run("/nonexistent/tool", {});
        QVERIFY(!result.started);
        // A missing program path gives ENOENT as the launch errno, and no child is counted as
        // started.
        QCOMPARE(result.launchError, ENOENT);
        QVERIFY(!result.error.isEmpty());
    }

    void terminatesOnlyTheChosenContextAndJob()
    {
        LinuxProcessRunner runner;
        // Its own threads: the global pool may have only two, and its tasks must end before runner goes.
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        // Two distinct job tokens under one context let terminate pick out a single child.
        const quint64 jobA = ProcessRegistry::newJobToken();
        const quint64 jobB = ProcessRegistry::newJobToken();
        auto sleeper = [&runner](const QString &context, quint64 job) {
            return runner.run("/bin/sleep", {"30"}, ProcessTag{context, job});
        };
        QFuture<ProcessResult> a = QtConcurrent::run(&pool, sleeper, QStringLiteral("test.probe"), jobA);
        QFuture<ProcessResult> b = QtConcurrent::run(&pool, sleeper, QStringLiteral("test.probe"), jobB);
        QFuture<ProcessResult> other = QtConcurrent::run(&pool, sleeper, QStringLiteral("test.other"), quint64(0));
        QVERIFY(waitForRunning("test.probe", 2));
        QVERIFY(waitForRunning("test.other", 1));

        // Terminated from this thread while workers wait on their children.
        QCOMPARE(ProcessRegistry::instance().terminate("test.probe", jobA), 1);
        // result blocks until the worker's run returns; a child ended by terminate is reported as
        // crashed.
        QVERIFY(a.result().crashed);
        QCOMPARE(ProcessRegistry::instance().runningCount("test.probe"), 1);
        QCOMPARE(ProcessRegistry::instance().runningCount("test.other"), 1);

        // Without a job, terminate ends every child of the context; only jobB's is left, so the
        // call returns 1.
        QCOMPARE(ProcessRegistry::instance().terminate("test.probe"), 1);
        QVERIFY(b.result().crashed);
        QCOMPARE(ProcessRegistry::instance().terminate("test.other"), 1);
        QVERIFY(other.result().crashed);
        QCOMPARE(ProcessRegistry::instance().runningCount(), 0);
    }

    void terminatingAShellEndsItsPipeline()
    {
        LinuxProcessRunner runner;
        QThreadPool pool;
        QElapsedTimer timer;
        timer.start();
        QFuture<ProcessResult> pipeline = QtConcurrent::run(&pool, [&runner] {
            return runner.run("/bin/sh", {"-c", "sleep 30 | cat"}, ProcessTag{"test.pipeline", 0});
        });
        QVERIFY(waitForRunning("test.pipeline", 1));
        ProcessRegistry::instance().terminate("test.pipeline");
        // The read only ends when every writer of the pipe is gone, so this returning proves it.
        QVERIFY(pipeline.result().crashed);
        // Well under the 30 seconds sleep would take, so the whole pipeline ended, not only the
        // shell.
        QVERIFY(timer.elapsed() < 20000);
    }

    void detachedStartRunsInTheGivenFolder()
    {
        // Removed by raw bytes: QTemporaryDir leaves a name that is not UTF-8 behind.
        TempFolder dir;
        QVERIFY(dir.isValid());
        // The folder name holds a byte that is not UTF-8 and a space, and the folder is made from
        // its encoded bytes.
        const QString folder = dir.path() + QStringLiteral("/caf") + FileName::decode(QByteArray("\xe9 x"));
        QVERIFY(::mkdir(FileName::encode(folder).constData(), 0700) == 0);
        LinuxProcessRunner runner;
        // pwd -P writes the shell's working folder into marker, a relative path, so the file
        // appearing there shows the folder was used; it is polled because startDetached does not
        // wait for the child.
        QVERIFY(runner.startDetached("/bin/sh", {"-c", "pwd -P > marker"}, folder));
        const QByteArray marker = FileName::encode(folder) + "/marker";
        QTRY_VERIFY_WITH_TIMEOUT(::access(marker.constData(), F_OK) == 0, 5000);
        QVERIFY(!runner.startDetached("/nonexistent/tool", {}, folder));
        QVERIFY(!runner.startDetached("/bin/true", {}, dir.path() + "/missing"));
    }

    void cancelledJobNeverStarts()
    {
        LinuxProcessRunner runner;
        const quint64 job = ProcessRegistry::newJobToken();
        // Terminating a job before anything runs under it marks the job, so a later run with that
        // tag is refused before it starts.
        ProcessRegistry::instance().terminate("test.cancelled", job);
        const ProcessResult result = runner.run("/bin/true", {}, ProcessTag{"test.cancelled", job});
        QVERIFY(!result.started);
    }
};

QUILLMERE_TEST(ProcessRunnerTest)
#include "tst_ProcessRunner.moc"
