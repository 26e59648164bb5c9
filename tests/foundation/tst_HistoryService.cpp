// The history's list and its file: the exact layout, what a restart reads back, the 500 limit, and two writers
// (two copies of the program) merging by id.

#include "TestRegistry.h"

#include "HistoryTestCase.h"
#include "MemoryLogSink.h"
#include "foundation/HistoryJson.h"
#include "foundation/HistoryService.h"
#include "platform/FileName.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <limits>
#include <memory>

class HistoryServiceTest : public HistoryTestCase
{
    Q_OBJECT

private:
    static QDateTime utc(const QString &text) { return QDateTime::fromString(text, Qt::ISODateWithMs); }

private Q_SLOTS:
    void writesTheExactLayout()
    {
        HistoryEntry older;
        older.id = QUuid("{6f9619ff-8b86-d011-b42d-00cf4fc964ff}");
        older.timestamp = utc("2024-05-01T10:00:00.750Z");
        older.kind = HistoryEntry::Kind::DuplicateDelete;
        older.title = "Deleted 2 duplicates";
        older.paths = {"/home/ann/a b.txt", "/home/ann/\"q\"\\x", FileName::decode(QByteArray("/home/ann/caf\xe9"))};
        older.bytesAffected = 2048;
        older.success = true;

        HistoryEntry newer;
        newer.id = QUuid("00000000-0000-4000-8000-00000000000b");
        // The offset of 7200 seconds is +02:00, so 12:05 local time is written as 10:05 UTC in the
        // expected bytes below.
        newer.timestamp = QDateTime(QDate(2024, 5, 1), QTime(12, 5, 0), QTimeZone(7200));
        newer.kind = HistoryEntry::Kind::Cleanup;
        newer.title = QString("Smart Cleanup: 3 categories") + QChar(1);
        // The largest qint64 must come out as its exact digits, 9223372036854775807, with no
        // rounding through a double.
        newer.bytesAffected = std::numeric_limits<qint64>::max();
        newer.success = false;
        newer.detail = QStringLiteral("1 failed: /tmp/x\nnext\ttab é 📁");

        // The sink gathers every log line written while it lives, so the check at the end proves
        // the two writes logged nothing.
        MemoryLogSink log;
        HistoryService service(m_files->folder());
        // Older is recorded first, so it comes last in the file, which lists the newest entry
        // first.
        recordAndWait(service, older);
        recordAndWait(service, newer);

        // Keys are in alphabetical order with two-space indents and " : " between key and value.
        // Slashes are escaped, while é and the emoji stay raw. Ids are upper-case with no braces,
        // and timestamps are UTC without milliseconds (.750 becomes :00Z). A missing detail has no
        // key at all, while empty paths are written as []. The file has no newline after the
        // closing bracket.
        const QByteArray expected = QByteArray("[\n"
                                               "  {\n"
                                               "    \"bytesAffected\" : 9223372036854775807,\n"
                                               "    \"detail\" : \"1 failed: \\/tmp\\/x\\nnext\\ttab é 📁\",\n"
                                               "    \"id\" : \"00000000-0000-4000-8000-00000000000B\",\n"
                                               "    \"kind\" : \"cleanup\",\n"
                                               "    \"paths\" : [],\n"
                                               "    \"success\" : false,\n"
                                               "    \"timestamp\" : \"2024-05-01T10:05:00Z\",\n"
                                               "    \"title\" : \"Smart Cleanup: 3 categories\\u0001\"\n"
                                               "  },\n"
                                               "  {\n"
                                               "    \"bytesAffected\" : 2048,\n"
                                               "    \"id\" : \"6F9619FF-8B86-D011-B42D-00CF4FC964FF\",\n"
                                               "    \"kind\" : \"duplicateDelete\",\n"
                                               "    \"paths\" : [\n"
                                               "      \"\\/home\\/ann\\/a b.txt\",\n"
                                               "      \"\\/home\\/ann\\/\\\"q\\\"\\\\x\",\n"
                                               "      \"\\/home\\/ann\\/caf\\udce9\"\n"
                                               "    ],\n"
                                               "    \"success\" : true,\n"
                                               "    \"timestamp\" : \"2024-05-01T10:00:00Z\",\n"
                                               "    \"title\" : \"Deleted 2 duplicates\"\n"
                                               "  }\n"
                                               "]");
        QCOMPARE(readAll(m_files->historyPath()), expected);
        QVERIFY(log.lines().isEmpty());
    }

    void restartShowsTheSameList_data()
    {
        QTest::addColumn<HistoryEntry>("entry");
        HistoryEntry plain = numbered(1);
        QTest::newRow("plain") << plain;
        HistoryEntry detail = numbered(2);
        detail.detail = "partial: 3 files failed";
        QTest::newRow("with detail") << detail;
        HistoryEntry emptyDetail = numbered(3);
        // QString("") is empty but not null, and the row expects it to survive a restart as a
        // detail distinct from having none.
        emptyDetail.detail = QString("");
        QTest::newRow("empty detail is a detail") << emptyDetail;
        HistoryEntry odd = numbered(4);
        odd.kind = HistoryEntry::Kind::Undo;
        odd.title = "quotes \" back\\slash / tab\t nul" + QString(QChar(0)) + " 📁 é";
        odd.paths = {FileName::decode(QByteArray("/home/ann/\xff\xfe name")), "", "/home/ann/日本"};
        // The most negative qint64 checks the sign and the full range of the size field.
        odd.bytesAffected = std::numeric_limits<qint64>::min();
        odd.success = false;
        QTest::newRow("odd texts, undecodable path bytes, most negative size") << odd;
        HistoryEntry many = numbered(5);
        many.paths.clear();
        for (int i = 0; i < 350; ++i)
            many.paths.append(QStringLiteral("/home/ann/p%1").arg(i));
        // 350 paths in one entry must all be kept, so no per-entry cap is applied to paths.
        QTest::newRow("350 paths are all kept") << many;
    }

    void restartShowsTheSameList()
    {
        QFETCH(HistoryEntry, entry);
        MemoryLogSink log;
        {
            HistoryService service(m_files->folder());
            QVERIFY(service.entries().isEmpty());
            recordAndWait(service, numbered(0));
            recordAndWait(service, entry);
            // The list is newest first: the row's entry is recorded after numbered(0), so it comes
            // before it.
            QCOMPARE(service.entries(), QList<HistoryEntry>({entry, numbered(0)}));
        }
        HistoryService restarted(m_files->folder());
        QCOMPARE(restarted.entries(), QList<HistoryEntry>({entry, numbered(0)}));
        QVERIFY(log.lines().isEmpty());
    }

    void recordTakesEffectOnTheNextTurn()
    {
        HistoryService service(m_files->folder());
        // record() only queues the work, so nothing changes until the event loop runs.
        service.record(numbered(1));
        QVERIFY(service.entries().isEmpty());
        // The file is not even created before the queued write runs.
        QVERIFY(!QFile::exists(m_files->historyPath()));

        // QTRY_ macros spin the event loop until the condition holds or they time out, which lets
        // the queued record run.
        QTRY_COMPARE(service.entries().size(), 1);
        QTRY_VERIFY(service.isSettled());
        // A temporary service reads the file back, proving the write reached disk and not just
        // memory.
        QCOMPARE(HistoryService(m_files->folder()).entries(), QList<HistoryEntry>{numbered(1)});
    }

    void recordAllWritesOnceInOrder()
    {
        HistoryService service(m_files->folder());
        QSignalSpy changed(&service, &HistoryService::entriesChanged);
        // The last item passed becomes the newest, so the list reads 3, 2, 1.
        service.recordAll({numbered(1), numbered(2), numbered(3)});
        QVERIFY(changed.wait(5000));
        QTRY_VERIFY(service.isSettled());
        // The three entries cause only one entriesChanged, not one per entry.
        QCOMPARE(changed.size(), 1);
        QCOMPARE(service.entries(), (QList<HistoryEntry>{numbered(3), numbered(2), numbered(1)}));
        QCOMPARE(HistoryService(m_files->folder()).entries(), service.entries());
    }

    void clearLeavesAnEmptyArray()
    {
        HistoryService service(m_files->folder());
        recordAndWait(service, numbered(1));
        QSignalSpy changed(&service, &HistoryService::entriesChanged);
        service.clear();
        // Like record(), clear() has not taken effect yet when it returns.
        QVERIFY(service.entries().size() == 1);
        QVERIFY(changed.wait(5000));
        QTRY_VERIFY(service.isSettled());
        QVERIFY(service.entries().isEmpty());
        // A clear leaves the file as an empty array instead of deleting it.
        QCOMPARE(readAll(m_files->historyPath()), QByteArray("[]"));
        QVERIFY(HistoryService(m_files->folder()).entries().isEmpty());
    }

    void keepsTheNewest500_data()
    {
        QTest::addColumn<int>("inFile");
        QTest::newRow("500 in the file, the 501st record drops the oldest") << 500;
        // A longer file is no list to keep whole in memory: the load keeps the newest 500, the next write drops the
        // rest.
        QTest::newRow("3,000 in the file load the newest 500") << 3000;
    }

    void keepsTheNewest500()
    {
        QFETCH(int, inFile);
        const QList<HistoryEntry> old = numberedList(inFile);
        // The file is newest first, so its first 500 entries are the newest 500.
        seed(encoded(old));
        HistoryService service(m_files->folder());
        QCOMPARE(service.entries(), old.mid(0, 500));

        const HistoryEntry fresh = HistoryEntry::make(HistoryEntry::Kind::Uninstall, "Uninstalled Foo", {}, 1, true);
        recordAndWait(service, fresh);

        // For example, 500 kept plus fresh makes 501, so the oldest kept entry drops: fresh
        // followed by old[0] through old[498].
        const QList<HistoryEntry> expected = QList<HistoryEntry>{fresh} + old.mid(0, 499);
        QCOMPARE(service.entries().size(), 500);
        QCOMPARE(service.entries().constFirst(), fresh);
        QCOMPARE(service.entries().mid(1), old.mid(0, 499));
        QList<HistoryEntry> inFileNow;
        QString error;
        QVERIFY(HistoryJson::decode(readAll(m_files->historyPath()), &inFileNow, &error));
        QCOMPARE(inFileNow.size(), 500);
        QCOMPARE(inFileNow.mid(1), expected.mid(1));
        // The new entry is checked in the file only by id, since the file stores timestamps to
        // whole seconds while fresh keeps the time it was made with.
        QCOMPARE(inFileNow.constFirst().id, fresh.id);
    }

    void twoWritersMergeByIdInsteadOfReplacing()
    {
        // Two services on one file, as two running copies of the program would be.
        HistoryService first(m_files->folder());
        HistoryService second(m_files->folder());
        recordAndWait(first, numbered(1));
        recordAndWait(second, numbered(2));
        // Second's write merged with the entry first had already saved, instead of replacing the
        // file with its own list.
        QCOMPARE(second.entries(), QList<HistoryEntry>({numbered(2), numbered(1)}));
        recordAndWait(first, numbered(3));
        QCOMPARE(first.entries(), QList<HistoryEntry>({numbered(3), numbered(2), numbered(1)}));
        QCOMPARE(HistoryService(m_files->folder()).entries(), first.entries());

        // A clear removes what that writer had seen, not what the other wrote since.
        QSignalSpy cleared(&second, &HistoryService::entriesChanged);
        // Second had seen entries 1 and 2, so the clear drops those, while entry 3, written by
        // first afterwards, stays.
        second.clear();
        QVERIFY(cleared.wait(5000));
        QTRY_VERIFY(second.isSettled());
        QCOMPARE(second.entries(), QList<HistoryEntry>{numbered(3)});
        QCOMPARE(HistoryService(m_files->folder()).entries(), QList<HistoryEntry>{numbered(3)});
    }

    void twoProcessesWritingAtOnceKeepEveryEntryOfBoth()
    {
        // Two copies of the program on one home, each recording as fast as a run's items end.
        constexpr int Count = 200;
        // Names of one length: one writer's file often has the size of the other's, and only its bytes differ.
        const QStringList names{QStringLiteral("one"), QStringLiteral("two")};
        // An empty fault string means both writers ran without error; anything else is shown as
        // the failure message.
        const QString fault = m_files->runWriters(names, Count);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));

        // The titles run from "one 0" to "two 199", 400 in all, which is under the 500 limit, so
        // every title must still be on disk.
        QSet<QString> expected;
        for (const QString &name : names) {
            for (int i = 0; i < Count; ++i)
                expected.insert(name + u' ' + QString::number(i));
        }
        QCOMPARE(m_files->titlesOnDisk(), expected);
    }

    void entryTheFileCannotHoldIsRefused()
    {
        MemoryLogSink log;
        HistoryService service(m_files->folder());
        recordAndWait(service, numbered(1));
        HistoryEntry timeless = numbered(2);
        // A default QDateTime is invalid, and the file format cannot store it, so this entry must
        // be refused.
        timeless.timestamp = QDateTime();
        service.record(timeless);
        // A record after the refused one still succeeds, so one failure does not block later
        // writes.
        recordAndWait(service, numbered(3));

        QCOMPARE(service.entries(), QList<HistoryEntry>({numbered(3), numbered(1)}));
        QCOMPARE(HistoryService(m_files->folder()).entries(), service.entries());
        // The refusal is reported through the log instead of being silently dropped.
        QVERIFY(log.contains("[General] Failed to save history: "));
    }

    void defaultFolderFollowsXdgDataHome()
    {
        // Both the value and whether the variable was set are saved, so a variable that was set
        // but empty is restored as set.
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_files->root() + "/xdg"));
        const QString withXdg = HistoryService::defaultFolder();
        qunsetenv("XDG_DATA_HOME");
        const QString withoutXdg = HistoryService::defaultFolder();
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);

        // With XDG_DATA_HOME set, the folder is the application's own name under it.
        QCOMPARE(withXdg, m_files->root() + "/xdg/Quillmere");
        // When the variable is unset, it falls back to ~/.local/share.
        QCOMPARE(withoutXdg, QDir::homePath() + "/.local/share/Quillmere");
    }
};

// The registration macro adds the class to the suite, and the .moc include is needed because a
// Q_OBJECT class is declared in this .cpp file.
QUILLMERE_TEST(HistoryServiceTest)
#include "tst_HistoryService.moc"
