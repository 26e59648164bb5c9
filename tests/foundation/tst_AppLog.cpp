/*
 * Checks three things in AppLog. First, that each category handle writes lines at their level
 * under its own category name, with the text kept exactly. Second, that reading the recent system
 * log runs journalctl once with fixed arguments and a "--since" built from the hours asked for.
 * Third, how that read and the diagnostic text turn a process outcome into text: the output whole,
 * a placeholder when nothing was logged, or a reason when the tool did not start. Each test makes
 * its MemoryLogSink or FakeProcessRunner before calling AppLog, and reads back what it caught.
 */
#include "TestRegistry.h"

#include "FakeProcessRunner.h"
#include "MemoryLogSink.h"
#include "foundation/AppLog.h"

#include <QTest>

#include <functional>

using Handle = std::function<const Logger &()>;
// Registering the std::function type lets a QTest data column hold a handle and QFETCH read it
// back.
Q_DECLARE_METATYPE(Handle)

class AppLogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void handlesWriteTheirCategory_data()
    {
        QTest::addColumn<Handle>("handle");
        QTest::addColumn<QString>("category");
        QTest::newRow("general") << Handle(&AppLog::general) << "General";
        QTest::newRow("appManager") << Handle(&AppLog::appManager) << "AppManager";
        QTest::newRow("duplicates") << Handle(&AppLog::duplicates) << "Duplicates";
        QTest::newRow("cleanup") << Handle(&AppLog::cleanup) << "Cleanup";
        QTest::newRow("organizer") << Handle(&AppLog::organizer) << "Organizer";
    }
    void handlesWriteTheirCategory()
    {
        QFETCH(Handle, handle);
        QFETCH(QString, category);
        MemoryLogSink sink;
        // These messages hold "%" and "%s", and the expected lines keep them unchanged, so the
        // text is written as given and never used as a format string.
        handle().info("Deleted 2 duplicate files (2048 bytes); 0 failures");
        handle().error("Uninstall /opt/Foo 100% failed: %s");

        const QList<MemoryLogSink::Line> expected{
            {LogLevel::Info, category, "Deleted 2 duplicate files (2048 bytes); 0 failures"},
            {LogLevel::Error, category, "Uninstall /opt/Foo 100% failed: %s"},
        };
        QCOMPARE(sink.lines(), expected);
    }

    void readsTheJournalForTheHours_data()
    {
        QTest::addColumn<int>("hours");
        QTest::addColumn<QString>("since");
        QTest::newRow("a day") << 24 << "--since=-24h";
        QTest::newRow("one hour") << 1 << "--since=-1h";
    }
    void readsTheJournalForTheHours()
    {
        QFETCH(int, hours);
        QFETCH(QString, since);
        FakeProcessRunner runner;
        // With hours 24 the argument list must carry "--since=-24h", and with 1 it must carry
        // "--since=-1h": the count goes straight into a negative relative time.
        AppLog::readRecentSystemLog(hours);

        QCOMPARE(runner.calls().size(), 1);
        QCOMPARE(runner.calls().constFirst().program, "/usr/bin/journalctl");
        QCOMPARE(runner.calls().constFirst().arguments,
                 QStringList({"--quiet", "--no-pager", "--identifier=com.quillmere.app", since, "--output=short-iso"}));
    }

    void diagnosticText_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("copied");
        const QString line = "2024-05-01T10:00:00+0200 host com.quillmere.app[42]: [General] Failed to save history: x\n";
        QTest::newRow("lines") << true << "" << line.toUtf8() << line << line;
        // Empty output gives an empty read result, but the diagnostic text gives a fixed line
        // naming the last 24h instead of nothing.
        QTest::newRow("nothing logged") << true << "" << QByteArray() << "" << "(no entries in the last 24h)";
        // The lone byte 0xE9 is not valid UTF-8. It becomes a single U+FFFD, and the rest of the
        // line survives in both texts.
        QTest::newRow("invalid UTF-8 costs one character")
            << true << "" << QByteArray("[Cleanup] caf\xe9 done\n") << QString("[Cleanup] caf\uFFFD done\n")
            << QString("[Cleanup] caf\uFFFD done\n");
        QTest::newRow("tool missing") << false << "No such file or directory" << QByteArray()
                                      << "Couldn't read system log: No such file or directory"
                                      << "Couldn't read system log: No such file or directory";
        // With no reason from the failed start, both texts fall back to a fixed phrase after the
        // same prefix.
        QTest::newRow("tool missing, no reason given")
            << false << "" << QByteArray() << "Couldn't read system log: the log tool could not be started"
            << "Couldn't read system log: the log tool could not be started";
    }
    void diagnosticText()
    {
        QFETCH(bool, started);
        QFETCH(QString, error);
        QFETCH(QByteArray, output);
        QFETCH(QString, text);
        QFETCH(QString, copied);
        FakeProcessRunner runner;
        // Every call gets the row's outcome. started set to false, together with the error text,
        // models a tool that could not be launched.
        runner.setHandler([&](const FakeProcessRunner::Call &) {
            ProcessResult result = FakeProcessRunner::output(output);
            result.started = started;
            result.error = error;
            return result;
        });

        // Both calls go through the same handler, so this row checks the two texts against one
        // process outcome.
        QCOMPARE(AppLog::readRecentSystemLog(24), text);
        QCOMPARE(AppLog::diagnosticLogText(), copied);
    }

    void largeOutputIsReturnedWhole()
    {
        QByteArray output;
        // The output grows one numbered line at a time until it reaches at least 600 KiB. The
        // whole of it must come back unchanged, with nothing cut.
        for (int i = 0; output.size() < 600 * 1024; ++i)
            output += "2024-05-01T10:00:00+0200 host com.quillmere.app[42]: [Cleanup] Smart Cleanup: "
                      + QByteArray::number(i) + " categories\n";
        FakeProcessRunner runner;
        runner.setHandler([&output](const FakeProcessRunner::Call &) { return FakeProcessRunner::output(output); });

        QCOMPARE(AppLog::diagnosticLogText(), QString::fromUtf8(output));
    }
};

QUILLMERE_TEST(AppLogTest)
#include "tst_AppLog.moc"
