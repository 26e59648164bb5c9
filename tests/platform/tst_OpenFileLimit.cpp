/*
 * Tests OpenFileLimit, which raises the soft open-file limit to the hard one and remembers the
 * soft limit it found. It also checks which kinds of child process get that found limit back.
 * DescriptorLimit lowers the soft limit to 200 so that a raise is visible, and a case is skipped
 * where that cannot be done.
 */
#include "DescriptorLimit.h"
#include "FixtureTree.h"
#include "TestRegistry.h"

#include "platform/LinuxProcessRunner.h"
#include "platform/OpenFileLimit.h"

#include <QProcess>
#include <QTest>

#include <sys/resource.h>

namespace {

// Returns the current soft limit, or 0 when getrlimit fails.
rlim_t softLimit()
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_cur : 0;
}

rlim_t hardLimit()
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? limit.rlim_max : 0;
}

} // namespace

class OpenFileLimitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The test process takes every descriptor it may, as the program does at start, so the children below see the
    // soft limit the program found.
    void cleanup() { OpenFileLimit::raise(); }

    void raisesTheSoftLimitToTheHardOne()
    {
        const DescriptorLimit lowered(200);
        if (!lowered.isSet())
            QSKIP("cannot lower the descriptor limit here");
        const rlim_t found = softLimit();
        QVERIFY(OpenFileLimit::raise());
        // Equality with the hard limit is checked only when that limit is finite; growth above the
        // found value is checked either way.
        if (hardLimit() != RLIM_INFINITY)
            QCOMPARE(softLimit(), hardLimit());
        QVERIFY(softLimit() > found);
        // usualSoftLimit must report the soft limit seen before the raise.
        QCOMPARE(OpenFileLimit::usualSoftLimit(), found);
    }

    void childrenGetTheUsualLimitBack_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("usual");
        QTest::newRow("a program started detached (a terminal)") << "detached" << true;
        QTest::newRow("a program Qt starts detached (a file or link opened)") << "qt" << true;
        QTest::newRow("a tool the program waits for") << "run" << false;
    }

    // A program started to live on its own may watch descriptors with select(): it gets the limit the program found.
    void childrenGetTheUsualLimitBack()
    {
        QFETCH(QString, start);
        QFETCH(bool, usual);
        FixtureTree tree;
        const QString written = tree.path("limit");
        // sh -c runs the script with sh as $0 and the file path as $1, so the child writes its own
        // soft limit into that file.
        const QStringList arguments{"-c", "ulimit -Sn > \"$1\"", "sh", written};
        rlim_t found = 0;
        rlim_t raised = 0;
        {
            const DescriptorLimit lowered(200);
            if (!lowered.isSet())
                QSKIP("cannot lower the descriptor limit here");
            found = softLimit();
            QVERIFY(OpenFileLimit::raise());
            raised = softLimit();
            LinuxProcessRunner runner;
            if (start == "detached")
                QVERIFY(runner.startDetached(QStringLiteral("/bin/sh"), arguments));
            else if (start == "qt")
                QVERIFY(QProcess::startDetached(QStringLiteral("/bin/sh"), arguments));
            else
                QCOMPARE(runner.run(QStringLiteral("/bin/sh"), arguments).exitCode, 0);
            // Detached children finish on their own, so the file is polled for up to 10 seconds
            // until its line ends with a newline.
            QTRY_VERIFY_WITH_TIMEOUT(FixtureTree::contents(written).endsWith('\n'), 10000);
        }
        QVERIFY(raised > found);
        // Children started detached must report the limit found before the raise, while a tool
        // that is run and waited for keeps the raised one.
        QCOMPARE(FixtureTree::contents(written).trimmed().toULongLong(), quint64(usual ? found : raised));
    }
};

QUILLMERE_TEST(OpenFileLimitTest)
#include "tst_OpenFileLimit.moc"
