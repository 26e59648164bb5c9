// A file size limit (RLIMIT_FSIZE) is a failed write, said like a full disk, never the end of the program: the
// start-up ignores SIGXFSZ, in a process of its own here, and the programs it starts get the default back.

#include "FixtureTree.h"
#include "HelperProgram.h"
#include "TestRegistry.h"

#include <QProcess>
#include <QTest>

class FileSizeLimitSignalTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWritePastTheLimitFailsAndTheProcessLives_data()
    {
        QTest::addColumn<QString>("handling");
        QTest::addColumn<bool>("lives");
        QTest::newRow("after the start-up's handling") << QStringLiteral("ignoring") << true;
        QTest::newRow("without it, the signal ends the process") << QStringLiteral("default") << false;
    }
    void aWritePastTheLimitFailsAndTheProcessLives()
    {
        QFETCH(QString, handling);
        QFETCH(bool, lives);
        FixtureTree tree;
        QProcess program;
        program.start(HelperProgram::path(QStringLiteral("write-past-limit")),
                      {handling, tree.root() + QStringLiteral("/big")});
        QVERIFY(program.waitForFinished(10000));
        const QByteArray said = program.readAllStandardOutput();
        if (!lives) {
            QCOMPARE(program.exitStatus(), QProcess::CrashExit);
            QVERIFY2(!said.contains("write:"), said.constData());
            return;
        }
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(said, QByteArray("write: EFBIG\nspawned: default\nforked: default\n"));
        QCOMPARE(QFileInfo(tree.root() + QStringLiteral("/big")).size(), 4096);
    }
};

QUILLMERE_TEST(FileSizeLimitSignalTest)
#include "tst_FileSizeLimitSignal.moc"
