/*
 * Checks how SyslogSink builds its messages and priorities, how LogSink::instance is replaced
 * while a MemoryLogSink exists, and that MemoryLogSink keeps every line written from many threads.
 * Messages are compared as bytes, so encoding and format characters are checked exactly. The
 * replacement test relies on the scope of the memory sink: while it lives it is the instance, and
 * afterwards the syslog sink is again.
 */
#include "TestRegistry.h"

#include "MemoryLogSink.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/SyslogSink.h"

#include <QStringDecoder>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include <syslog.h>

class LogSinkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void syslogMessageIsCategoryThenText_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("message");
        // A message is the category in square brackets, a space, then the text.
        QTest::newRow("plain") << "Cleanup" << "Moved 3 items" << QByteArray("[Cleanup] Moved 3 items");
        // Percent signs in the text stay plain characters in the built message.
        QTest::newRow("format directives kept as text")
            << "Rename" << "100% of %s %n done" << QByteArray("[Rename] 100% of %s %n done");
        // The message is UTF-8: é becomes two bytes and the folder symbol four.
        QTest::newRow("unicode") << "Duplicates" << QStringLiteral("café 📁")
                                 << QByteArray("[Duplicates] caf\xc3\xa9 \xf0\x9f\x93\x81");
        // Empty text still gives the bracketed category followed by a space.
        QTest::newRow("empty text") << "Shell" << "" << QByteArray("[Shell] ");
    }
    void syslogMessageIsCategoryThenText()
    {
        QFETCH(QString, category);
        QFETCH(QString, text);
        QFETCH(QByteArray, message);
        QCOMPARE(SyslogSink::message(category, text), message);
    }

    void syslogMessageIsValidUtf8ForUndecodableNames()
    {
        // The journal shows a message that is not UTF-8 as a blob, hiding the whole line.
        const QString name = FileName::decode(QByteArray("/home/a/caf\xe9.txt"));
        const QByteArray message = SyslogSink::message("Cleanup", "Moved " + name);
        QStringDecoder decoder(QStringDecoder::Utf8);
        const QString decoded = decoder(message);
        QVERIFY(!decoder.hasError());
        QVERIFY(decoded.startsWith("[Cleanup] Moved /home/a/caf"));
        QVERIFY(decoded.endsWith(".txt"));
    }

    void levelsMapToSyslogPriorities()
    {
        QCOMPARE(SyslogSink::priority(LogLevel::Info), LOG_INFO);
        QCOMPARE(SyslogSink::priority(LogLevel::Error), LOG_ERR);
    }

    void replacementIsUsedUntilRemoved()
    {
        // With no replacement in place the instance is a SyslogSink.
        QVERIFY(dynamic_cast<SyslogSink *>(&LogSink::instance()));
        {
            // Creating the memory sink makes it the instance for as long as it lives.
            MemoryLogSink sink;
            QCOMPARE(&LogSink::instance(), &sink);
            LogSink::instance().write(LogLevel::Error, "History", "history.json unreadable");
            const QList<MemoryLogSink::Line> expected{{LogLevel::Error, "History", "history.json unreadable"}};
            QCOMPARE(sink.lines(), expected);
            // contains matches against the "[category] text" form of each line.
            QVERIFY(sink.contains("[History] history.json"));
            QVERIFY(!sink.contains("[Cleanup]"));
            sink.clear();
            QVERIFY(sink.lines().isEmpty());
        }
        QVERIFY(dynamic_cast<SyslogSink *>(&LogSink::instance()));
    }

    void memorySinkKeepsConcurrentLines()
    {
        MemoryLogSink sink;
        // Eight writers of 500 lines each must give 4000 lines in all.
        constexpr int Writers = 8;
        constexpr int LinesEach = 500;
        QList<QFuture<void>> writers;
        for (int w = 0; w < Writers; ++w) {
            // The blocking pool lets the writers run at the same time, so writes really overlap.
            writers.append(QtConcurrent::run(&JobPools::blocking(), [w] {
                for (int i = 0; i < LinesEach; ++i)
                    LogSink::instance().write(LogLevel::Info, QString::number(w), QString::number(i));
            }));
        }
        for (QFuture<void> &writer : writers)
            writer.waitForFinished();

        // Every line arrives once and each writer's lines keep their order.
        QList<int> next(Writers, 0);
        const QList<MemoryLogSink::Line> lines = sink.lines();
        QCOMPARE(lines.size(), Writers * LinesEach);
        for (const MemoryLogSink::Line &line : lines) {
            // The category holds the writer's index and the text its line number; next[w] is the
            // number expected next from that writer, so a lost, doubled or reordered line fails
            // the comparison.
            const int w = line.category.toInt();
            QCOMPARE(line.text.toInt(), next[w]++);
        }
    }
};

QUILLMERE_TEST(LogSinkTest)
#include "tst_LogSink.moc"
