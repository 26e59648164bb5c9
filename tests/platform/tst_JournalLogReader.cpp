/*
 * Tests the journal-backed log reader through a FakeProcessRunner, which returns canned output
 * from its handler and records each call the reader makes while the fake exists. The tests pin the
 * exact journalctl command line, check that large output arrives whole, that invalid UTF-8 becomes
 * replacement characters without losing the text around it, and that a launch error is passed
 * through with no text. The last test checks that a FakeLogReader stands in for
 * LogReader::instance() only while it lives.
 */
#include "TestRegistry.h"

#include "FakeLogReader.h"
#include "FakeProcessRunner.h"
#include "platform/JournalLogReader.h"

#include <QTest>

class JournalLogReaderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The requested hours become a relative --since argument, so 24 gives --since=-24h and 1 gives
    // --since=-1h.
    void runsJournalctlForTheProgramsLines_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("since");
        QTest::newRow("a day") << 24 << "--since=-24h";
        QTest::newRow("an hour") << 1 << "--since=-1h";
    }
    void runsJournalctlForTheProgramsLines()
    {
        QFETCH(int, hours);
        QFETCH(QString, since);
        FakeProcessRunner runner;
        runner.setHandler([](const FakeProcessRunner::Call &) {
            return FakeProcessRunner::output("2024-05-01T10:00:00+0200 host com.quillmere.app[42]: [Shell] Started\n");
        });

        const LogReadResult result = JournalLogReader().readRecent(hours);

        QCOMPARE(runner.calls().size(), 1);
        const FakeProcessRunner::Call call = runner.calls().constFirst();
        QCOMPARE(call.program, "/usr/bin/journalctl");
        QCOMPARE(call.arguments, QStringList({"--quiet", "--no-pager", "--identifier=com.quillmere.app", since,
                                              "--output=short-iso"}));
        // The command must run attached, not detached, and the result must report it as launched.
        QVERIFY(!call.detached);
        QVERIFY(result.launched);
        QCOMPARE(result.text, "2024-05-01T10:00:00+0200 host com.quillmere.app[42]: [Shell] Started\n");
    }

    void largeOutputIsReturnedWhole()
    {
        QByteArray output;
        // Lines are appended until the output passes 500 KiB, each ending in a two-byte UTF-8
        // character, so a cut in the output would show as a mismatch or a broken final character.
        for (int i = 0; output.size() < 500 * 1024; ++i)
            output += "2024-05-01T10:00:00+0200 host com.quillmere.app[42]: [Cleanup] Moved item "
                      + QByteArray::number(i) + " caf\xc3\xa9\n";
        FakeProcessRunner runner;
        runner.setHandler([&output](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(output); });

        const LogReadResult result = JournalLogReader().readRecent(24);

        QVERIFY(result.launched);
        QCOMPARE(result.text, QString::fromUtf8(output));
        QVERIFY(result.text.endsWith(" caf\u00e9\n"));
    }

    void invalidUtf8KeepsTheTextAround_data()
    {
        QTest::addColumn<QByteArray>("bad");
        QTest::newRow("latin-1 byte") << QByteArray("caf\xe9");
        QTest::newRow("stray continuation byte") << QByteArray("\x80");
        QTest::newRow("truncated sequence") << QByteArray("\xe2\x82");
        QTest::newRow("0xff") << QByteArray("\xff\xfe");
    }
    void invalidUtf8KeepsTheTextAround()
    {
        QFETCH(QByteArray, bad);
        const QByteArray before("line one [Shell] Started\nline two [Cleanup] ");
        const QByteArray after(" moved\nline three [Duplicates] caf\xc3\xa9 kept\n");
        FakeProcessRunner runner;
        runner.setHandler(
            [&](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(before + bad + after); });

        const LogReadResult result = JournalLogReader().readRecent(24);

        QVERIFY(result.launched);
        QVERIFY(result.text.startsWith(QString::fromUtf8(before)));
        QVERIFY(result.text.endsWith(QString::fromUtf8(after)));
        // Each bad sequence must turn into at least one U+FFFD replacement character, while the
        // valid text on both sides, including a correct é, is kept.
        QVERIFY(result.text.contains(QChar::ReplacementCharacter));
    }

    void launchFailureIsReported()
    {
        FakeProcessRunner runner;
        runner.setHandler([](const FakeProcessRunner::Call &) {
            // A result with only an error set stands for journalctl failing to start.
            ProcessResult result;
            result.error = "No such file or directory";
            return result;
        });

        const LogReadResult result = JournalLogReader().readRecent(24);

        QVERIFY(!result.launched);
        QCOMPARE(result.error, "No such file or directory");
        QVERIFY(result.text.isEmpty());
    }

    void replacementIsUsedUntilRemoved()
    {
        // By default the shared instance is the journal reader.
        QVERIFY(dynamic_cast<JournalLogReader *>(&LogReader::instance()));
        {
            FakeLogReader reader;
            reader.setResult({true, "[Shell] Started\n", {}});
            QCOMPARE(&LogReader::instance(), &reader);
            QCOMPARE(LogReader::instance().readRecent(24).text, "[Shell] Started\n");
            // The fake records the hours each read asked for.
            QCOMPARE(reader.requestedHours(), QList<int>{24});
        }
        // Once the fake is destroyed, the instance reverts to the journal reader.
        QVERIFY(dynamic_cast<JournalLogReader *>(&LogReader::instance()));
    }
};

QUILLMERE_TEST(JournalLogReaderTest)
#include "tst_JournalLogReader.moc"
