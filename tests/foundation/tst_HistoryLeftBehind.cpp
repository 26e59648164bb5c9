// What waits beside the history (entries kept while the file could not be written) is read back within bounds:
// a reading takes no more than a set number of bytes of such files, oldest first, and keeps no more entries than the
// history holds; a file that cannot be read is said once and never read again, and all that one reading could not read
// is said in one message.

#include "TestRegistry.h"

#include "FixtureTree.h"
#include "HistoryTestCase.h"
#include "MemoryLogSink.h"
#include "foundation/HistoryFiles.h"
#include "foundation/HistoryService.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

class HistoryLeftBehindTest : public HistoryTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void aReadingTakesTheOldestFilesWithinItsBounds()
    {
        QVERIFY(QDir().mkpath(m_files->folder()));
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        qint64 fileBytes = 0;
        for (int file = 0; file < 4; ++file) {
            const QString path = m_files->folder() + QStringLiteral("/history.json.pending-%1").arg(file);
            const QByteArray text =
                encoded({numbered(3 * file + 2), numbered(3 * file + 1), numbered(3 * file)}) + QByteArray(20, ' ');
            QVERIFY(writeAll(path, text));
            QVERIFY(FixtureTree::setModified(path, start.addSecs(60 * file)));
            fileBytes = text.size();
        }
        HistoryFiles::LeftBehindSeen seen;
        const HistoryFiles::LeftBehindRead read =
            HistoryFiles(m_files->folder()).readLeftBehind(4, &seen, 2 * fileBytes + fileBytes / 2);

        QCOMPARE(read.files.size(), 2);
        QCOMPARE(read.files.at(0).name, QStringLiteral("history.json.pending-0"));
        QCOMPARE(read.files.at(1).name, QStringLiteral("history.json.pending-1"));
        // The four newest of what was read; the history would keep no more.
        QList<HistoryEntry> kept = read.files.at(0).entries + read.files.at(1).entries;
        std::sort(kept.begin(), kept.end(),
                  [](const HistoryEntry &a, const HistoryEntry &b) { return a.timestamp > b.timestamp; });
        QCOMPARE(kept, (QList<HistoryEntry>{numbered(5), numbered(4), numbered(3), numbered(2)}));
        QCOMPARE(read.later, (QStringList{"history.json.pending-2", "history.json.pending-3"}));
        QVERIFY(read.undecodable.isEmpty());

        // The next reading lists what was taken in without reading it again, and reads on.
        const HistoryFiles::LeftBehindRead next =
            HistoryFiles(m_files->folder()).readLeftBehind(4, &seen, 2 * fileBytes + fileBytes / 2);
        QStringList names;
        for (const HistoryFiles::LeftBehind &file : next.files)
            names.append(file.name);
        QCOMPARE(names,
                 (QStringList{"history.json.pending-0", "history.json.pending-1", "history.json.pending-2",
                              "history.json.pending-3"}));
        QVERIFY(next.files.at(0).entries.isEmpty() && next.files.at(1).entries.isEmpty());
        QCOMPARE(next.files.at(3).entries.first(), numbered(11));
        QVERIFY(next.later.isEmpty());
    }

    // A pending file with one entry that cannot be read is not read at all, stays as it is, is said once and is not
    // read again at the next writes.
    void anUndecodableFileIsSaidOnceAndNotReadAgain()
    {
        QVERIFY(QDir().mkpath(m_files->folder()));
        const QString bad = m_files->folder() + QStringLiteral("/history.json.pending-bad");
        QByteArray text = encoded({numbered(2), numbered(1)});
        const qsizetype second = text.lastIndexOf("\"organize\"");
        text.replace(second, 10, "\"nonsense\"");
        QVERIFY(writeAll(bad, text));

        MemoryLogSink log;
        HistoryService service(m_files->folder(), nullptr, HistoryService::Loading::Later);
        QSignalSpy unread(&service, &HistoryService::leftBehindUnread);
        service.startLoading();
        QTRY_VERIFY(service.isLoaded());
        QTRY_COMPARE(unread.count(), 1);
        const QString said = unread.first().first().toString();
        QVERIFY2(said.startsWith(QStringLiteral("Couldn't read ") + bad + QStringLiteral(": entry 1: unknown kind")),
                 qPrintable(said));
        QVERIFY(service.entries().isEmpty());

        recordAndWait(service, numbered(5));
        recordAndWait(service, numbered(6));
        QCOMPARE(unread.count(), 1);
        qsizetype read = 0;
        for (const MemoryLogSink::Line &line : log.lines())
            read += line.text.contains(QStringLiteral("history.json.pending-bad")) ? 1 : 0;
        QCOMPARE(read, 1);
        QCOMPARE(readAll(bad), text);
        QCOMPARE(HistoryService(m_files->folder()).entries(), (QList<HistoryEntry>{numbered(6), numbered(5)}));
    }

    // Whatever one reading finds that cannot be read now, unreadable files and files left for a later reading, is
    // said in one message, each count in its own number.
    void oneReadingSaysAllItCouldNotReadAtOnce_data()
    {
        QTest::addColumn<int>("unreadable");
        QTest::addColumn<int>("later");
        QTest::addColumn<QStringList>("sentences");
        QTest::newRow("one unreadable") << 1 << 0
                                        << QStringList{"That file is kept as it is; the actions it records are not "
                                                       "in the activity history."};
        QTest::newRow("three unreadable")
            << 3 << 0
            << QStringList{"Those files are kept as they are; the actions they record are not in the activity "
                           "history."};
        QTest::newRow("two unreadable, one for later")
            << 2 << 1
            << QStringList{"Those files are kept as they are;",
                           "1 more file of recorded actions waits in %1, more than Quillmere reads at once. It is "
                           "read the next time the activity history is written."};
        QTest::newRow("one unreadable, two for later")
            << 1 << 2
            << QStringList{"That file is kept as it is;",
                           "2 more files of recorded actions wait in %1, more than "
                           "Quillmere reads at once. They are read a part at a time"};
    }
    void oneReadingSaysAllItCouldNotReadAtOnce()
    {
        QFETCH(int, unreadable);
        QFETCH(int, later);
        QFETCH(QStringList, sentences);
        QVERIFY(QDir().mkpath(m_files->folder()));
        const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
        QByteArray bad = encoded({numbered(1)});
        bad.replace("\"organize\"", "\"nonsense\"");
        QStringList badPaths;
        for (int file = 0; file < unreadable + later; ++file) {
            const QString path = m_files->folder() + QStringLiteral("/history.json.pending-%1").arg(file);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            if (file < unreadable) {
                QVERIFY(out.write(bad) == bad.size());
                badPaths.append(path);
            } else {
                // Past what one reading takes: left for a later one, never read now. Sparse, so it takes no room.
                QVERIFY(out.resize(HistoryFiles::MaxLeftBehindBytes + 1));
            }
            out.close();
            QVERIFY(FixtureTree::setModified(path, start.addSecs(60 * file)));
        }

        HistoryService service(m_files->folder(), nullptr, HistoryService::Loading::Later);
        QSignalSpy unread(&service, &HistoryService::leftBehindUnread);
        service.startLoading();
        QTRY_VERIFY(service.isLoaded());
        QTRY_COMPARE(unread.count(), 1);
        QCoreApplication::processEvents();
        QCOMPARE(unread.count(), 1);
        const QString said = unread.first().first().toString();
        for (const QString &path : std::as_const(badPaths))
            QVERIFY2(said.contains(QStringLiteral("Couldn't read ") + path + QStringLiteral(": entry 0: unknown kind")),
                     qPrintable(said));
        for (const QString &sentence : std::as_const(sentences))
            QVERIFY2(
                said.contains(sentence.contains(QStringLiteral("%1")) ? sentence.arg(m_files->folder()) : sentence),
                qPrintable(said));
        QVERIFY2(!said.contains(QStringLiteral("1 more files")), qPrintable(said));
    }
};

QUILLMERE_TEST(HistoryLeftBehindTest)
#include "tst_HistoryLeftBehind.moc"
