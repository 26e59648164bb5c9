#include "TestRegistry.h"

#include "FileSizeLimit.h"
#include "HelperProgram.h"
#include "MemoryLogSink.h"
#include "foundation/HistoryJson.h"
#include "foundation/HistoryService.h"
#include "platform/FileLock.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <array>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

QDateTime utc(const QString &text)
{
    return QDateTime::fromString(text, Qt::ISODateWithMs);
}

HistoryEntry numbered(int n)
{
    HistoryEntry entry;
    entry.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    entry.timestamp = utc("2024-01-01T00:00:00Z").addSecs(n);
    entry.kind = HistoryEntry::Kind::Organize;
    entry.title = QStringLiteral("Organized %1 files").arg(n);
    entry.paths = {QStringLiteral("/home/ann/Downloads/file %1.pdf").arg(n)};
    entry.bytesAffected = n;
    entry.success = true;
    return entry;
}

// Entries newest first, as the file holds them: n-1 down to 0.
QList<HistoryEntry> numberedList(int count)
{
    QList<HistoryEntry> entries;
    for (int n = count - 1; n >= 0; --n)
        entries.append(numbered(n));
    return entries;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray encoded(const QList<HistoryEntry> &entries)
{
    QByteArray text;
    QString error;
    if (!HistoryJson::encode(entries, &text, &error))
        qFatal("encode failed: %s", qPrintable(error));
    return text;
}

// A valid entry in a compact spelling; a test row replaces one member of it.
const QByteArray ValidObject = "{\"bytesAffected\":10,\"id\":\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\",\"kind\":\"cleanup\","
                               "\"paths\":[\"/a\"],\"success\":true,\"timestamp\":\"2024-05-01T10:00:00Z\",\"title\":\"t\"}";

// What the folder holds besides the lock file the writers share.
QStringList fileNames(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                                               QDir::Name);
    names.removeOne(QStringLiteral("history.json.lock"));
    return names;
}

} // namespace

class HistoryServiceTest : public QObject
{
    Q_OBJECT

private:
    QString m_folder;
    std::unique_ptr<QTemporaryDir> m_dir;

    QString historyPath() const { return m_folder + "/history.json"; }

    void seed(const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(m_folder));
        QVERIFY(writeAll(historyPath(), bytes));
    }

    static void recordAndWait(HistoryService &service, const HistoryEntry &entry)
    {
        QSignalSpy changed(&service, &HistoryService::entriesChanged);
        service.record(entry);
        QVERIFY(changed.wait(5000));
        // Written on a worker once shown.
        QTRY_VERIFY(service.isSettled());
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_folder = m_dir->path() + "/data/Quillmere";
    }

    void cleanup()
    {
        // Let a test's pending queued calls die with their service, not reach the next test.
        QCoreApplication::processEvents();
        m_dir.reset();
    }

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
        newer.timestamp = QDateTime(QDate(2024, 5, 1), QTime(12, 5, 0), QTimeZone(7200));
        newer.kind = HistoryEntry::Kind::Cleanup;
        newer.title = QString("Smart Cleanup: 3 categories") + QChar(1);
        newer.bytesAffected = std::numeric_limits<qint64>::max();
        newer.success = false;
        newer.detail = QStringLiteral("1 failed: /tmp/x\nnext\ttab é 📁");

        MemoryLogSink log;
        HistoryService service(m_folder);
        recordAndWait(service, older);
        recordAndWait(service, newer);

        const QByteArray expected = QByteArray(
            "[\n"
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
        QCOMPARE(readAll(historyPath()), expected);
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
        emptyDetail.detail = QString("");
        QTest::newRow("empty detail is a detail") << emptyDetail;
        HistoryEntry odd = numbered(4);
        odd.kind = HistoryEntry::Kind::Undo;
        odd.title = "quotes \" back\\slash / tab\t nul" + QString(QChar(0)) + " 📁 é";
        odd.paths = {FileName::decode(QByteArray("/home/ann/\xff\xfe name")), "", "/home/ann/日本"};
        odd.bytesAffected = std::numeric_limits<qint64>::min();
        odd.success = false;
        QTest::newRow("odd texts, undecodable path bytes, most negative size") << odd;
        HistoryEntry many = numbered(5);
        many.paths.clear();
        for (int i = 0; i < 350; ++i)
            many.paths.append(QStringLiteral("/home/ann/p%1").arg(i));
        QTest::newRow("350 paths are all kept") << many;
    }
    void restartShowsTheSameList()
    {
        QFETCH(HistoryEntry, entry);
        MemoryLogSink log;
        {
            HistoryService service(m_folder);
            QVERIFY(service.entries().isEmpty());
            recordAndWait(service, numbered(0));
            recordAndWait(service, entry);
            QCOMPARE(service.entries(), QList<HistoryEntry>({entry, numbered(0)}));
        }
        HistoryService restarted(m_folder);
        QCOMPARE(restarted.entries(), QList<HistoryEntry>({entry, numbered(0)}));
        QVERIFY(log.lines().isEmpty());
    }

    void recordTakesEffectOnTheNextTurn()
    {
        HistoryService service(m_folder);
        service.record(numbered(1));
        QVERIFY(service.entries().isEmpty());
        QVERIFY(!QFile::exists(historyPath()));

        QTRY_COMPARE(service.entries().size(), 1);
        QTRY_VERIFY(service.isSettled());
        QCOMPARE(HistoryService(m_folder).entries(), QList<HistoryEntry>{numbered(1)});
    }

    void recordAllWritesOnceInOrder()
    {
        HistoryService service(m_folder);
        QSignalSpy changed(&service, &HistoryService::entriesChanged);
        service.recordAll({numbered(1), numbered(2), numbered(3)});
        QVERIFY(changed.wait(5000));
        QTRY_VERIFY(service.isSettled());
        QCOMPARE(changed.size(), 1);
        QCOMPARE(service.entries(), (QList<HistoryEntry>{numbered(3), numbered(2), numbered(1)}));
        QCOMPARE(HistoryService(m_folder).entries(), service.entries());
    }

    void clearLeavesAnEmptyArray()
    {
        HistoryService service(m_folder);
        recordAndWait(service, numbered(1));
        QSignalSpy changed(&service, &HistoryService::entriesChanged);
        service.clear();
        QVERIFY(service.entries().size() == 1);
        QVERIFY(changed.wait(5000));
        QTRY_VERIFY(service.isSettled());
        QVERIFY(service.entries().isEmpty());
        QCOMPARE(readAll(historyPath()), QByteArray("[]"));
        QVERIFY(HistoryService(m_folder).entries().isEmpty());
    }

    void keepsTheNewest500_data()
    {
        QTest::addColumn<int>("inFile");
        QTest::newRow("500 in the file, the 501st record drops the oldest") << 500;
        QTest::newRow("600 in the file load whole, the next record leaves 500") << 600;
    }
    void keepsTheNewest500()
    {
        QFETCH(int, inFile);
        const QList<HistoryEntry> old = numberedList(inFile);
        seed(encoded(old));
        HistoryService service(m_folder);
        QCOMPARE(service.entries(), old);

        const HistoryEntry fresh = HistoryEntry::make(HistoryEntry::Kind::Uninstall, "Uninstalled Foo", {}, 1, true);
        recordAndWait(service, fresh);

        const QList<HistoryEntry> expected = QList<HistoryEntry>{fresh} + old.mid(0, 499);
        QCOMPARE(service.entries().size(), 500);
        QCOMPARE(service.entries().constFirst(), fresh);
        QCOMPARE(service.entries().mid(1), old.mid(0, 499));
        QList<HistoryEntry> inFileNow;
        QString error;
        QVERIFY(HistoryJson::decode(readAll(historyPath()), &inFileNow, &error));
        QCOMPARE(inFileNow.size(), 500);
        QCOMPARE(inFileNow.mid(1), expected.mid(1));
        QCOMPARE(inFileNow.constFirst().id, fresh.id);
    }

    void readsAnyValidSpelling_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("timestampSecs");
        const qint64 tenOClock = utc("2024-05-01T10:00:00Z").toSecsSinceEpoch();
        QTest::newRow("compact, plain slash, no detail")
            << "[" + ValidObject + "]" << std::optional<QString>() << "/a" << tenOClock;
        QByteArray nullDetail = ValidObject;
        nullDetail.replace("\"kind\"", "\"detail\":null,\"kind\"");
        QTest::newRow("detail null reads as none") << "[" + nullDetail + "]" << std::optional<QString>() << "/a" << tenOClock;
        QByteArray withDetail = ValidObject;
        withDetail.replace("\"kind\"", "\"detail\":\"x\\/y\",\"kind\"");
        QTest::newRow("detail with escaped slash") << "[" + withDetail + "]" << std::optional<QString>("x/y") << "/a"
                                                   << tenOClock;
        QByteArray extra = ValidObject;
        extra.replace("\"kind\"", "\"colour\":{\"r\":1},\"7\":[null],\"kind\"");
        QTest::newRow("extra keys are ignored") << "[" + extra + "]" << std::optional<QString>() << "/a" << tenOClock;
        QByteArray spaced = ValidObject;
        spaced.replace(",", " ,\r\n\t ").replace("\":", "\" :  ").replace("[\"/a\"]", "[ \"\\/a\" ]");
        QTest::newRow("other spacing, escaped slash") << "\n [ " + spaced + " ] \n" << std::optional<QString>()
                                                      << "/a" << tenOClock;
        QByteArray offset = ValidObject;
        offset.replace("10:00:00Z", "12:00:00+02:00");
        QTest::newRow("numeric offset") << "[" + offset + "]" << std::optional<QString>() << "/a" << tenOClock;
        QByteArray lowerId = ValidObject;
        lowerId.replace("6F9619FF-8B86-D011-B42D-00CF4FC964FF", "6f9619ff-8b86-d011-b42d-00cf4fc964ff");
        QTest::newRow("lower-case id") << "[" + lowerId + "]" << std::optional<QString>() << "/a" << tenOClock;
    }
    void readsAnyValidSpelling()
    {
        QFETCH(QByteArray, text);
        QFETCH(std::optional<QString>, detail);
        QFETCH(QString, path);
        QFETCH(qint64, timestampSecs);
        MemoryLogSink log;
        seed(text);
        HistoryService service(m_folder);

        QCOMPARE(service.entries().size(), 1);
        const HistoryEntry entry = service.entries().constFirst();
        QCOMPARE(entry.detail, detail);
        QCOMPARE(entry.paths, QStringList{path});
        QCOMPARE(entry.timestamp.toSecsSinceEpoch(), timestampSecs);
        QCOMPARE(entry.id, QUuid("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
        QCOMPARE(entry.kind, HistoryEntry::Kind::Cleanup);
        QVERIFY(log.lines().isEmpty());
    }

    void badFileLoadsNothingAndIsKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        const auto broken = [](const char *from, const char *to) {
            QByteArray second = ValidObject;
            second.replace(from, to);
            return "[" + ValidObject + "," + second + "]";
        };
        QTest::newRow("unknown kind") << broken("\"cleanup\"", "\"vacuum\"")
            << "entry 1: unknown kind \"vacuum\"";
        QTest::newRow("missing success") << broken("\"success\":true,", "")
            << "entry 1: missing \"success\"";
        QTest::newRow("id not a UUID") << broken("6F9619FF-8B86-D011-B42D-00CF4FC964FF", "not-a-uuid")
            << "entry 1: \"id\" is not a UUID";
        QTest::newRow("id in braces") << broken("6F9619FF-8B86-D011-B42D-00CF4FC964FF",
                                                "{6F9619FF-8B86-D011-B42D-00CF4FC964FF}")
            << "entry 1: \"id\" is not a UUID";
        QTest::newRow("nil id") << broken("6F9619FF-8B86-D011-B42D-00CF4FC964FF", "00000000-0000-0000-0000-000000000000")
            << "entry 1: \"id\" is the nil UUID";
        QTest::newRow("time before year 1 in UTC") << broken("2024-05-01T10:00:00Z", "0001-01-01T00:30:00+01:00")
            << "entry 1: \"timestamp\" lies outside the years 1 to 9999";
        QTest::newRow("time past year 9999 in UTC") << broken("2024-05-01T10:00:00Z", "9999-12-31T23:30:00-01:00")
            << "entry 1: \"timestamp\" lies outside the years 1 to 9999";
        QTest::newRow("timestamp with a fraction") << broken("10:00:00Z", "10:00:00.5Z")
            << "entry 1: \"timestamp\" is not a date-time in whole seconds";
        QTest::newRow("timestamp without zone") << broken("10:00:00Z", "10:00:00")
            << "entry 1: \"timestamp\" is not";
        QTest::newRow("impossible date") << broken("2024-05-01", "2023-02-29")
            << "entry 1: \"timestamp\" is not";
        QTest::newRow("bytes as text") << broken("\"bytesAffected\":10", "\"bytesAffected\":\"10\"")
            << "entry 1: \"bytesAffected\" is not";
        QTest::newRow("bytes with a fraction") << broken("\"bytesAffected\":10", "\"bytesAffected\":10.5")
            << "entry 1: \"bytesAffected\" is not";
        QTest::newRow("bytes beyond 64 bits") << broken("\"bytesAffected\":10", "\"bytesAffected\":1e300")
            << "entry 1: \"bytesAffected\" is not";
        QTest::newRow("success as number") << broken("\"success\":true", "\"success\":1")
            << "entry 1: \"success\" is not";
        QTest::newRow("title null") << broken("\"title\":\"t\"", "\"title\":null")
            << "entry 1: \"title\" is not";
        QTest::newRow("missing paths") << broken("\"paths\":[\"/a\"],", "")
            << "entry 1: missing \"paths\"";
        QTest::newRow("path not a string") << broken("[\"/a\"]", "[\"/a\",7]")
            << "entry 1: \"paths\" is not";
        QTest::newRow("detail a number") << broken("\"kind\"", "\"detail\":3,\"kind\"")
            << "entry 1: \"detail\" is not";
        QTest::newRow("entry not an object") << "[" + ValidObject + ",\"x\"]"
            << "entry 1 is not an object";
        QTest::newRow("top level an object") << ValidObject
            << "the top level is not an array";
        QTest::newRow("truncated") << ("[" + ValidObject).chopped(5)
            << "not valid JSON";
        QTest::newRow("trailing text") << "[" + ValidObject + "] x"
            << "not valid JSON";
        QTest::newRow("empty file") << QByteArray()
            << "not valid JSON";
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n")
            << "not valid JSON";
    }
    void badFileLoadsNothingAndIsKept()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        MemoryLogSink log;
        seed(text);
        HistoryService service(m_folder);

        QVERIFY(service.entries().isEmpty());
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().constFirst().level, LogLevel::Error);
        QCOMPARE(log.lines().constFirst().category, "General");
        QVERIFY2(log.lines().constFirst().text.startsWith("Failed to load history.json: "),
                 qPrintable(log.lines().constFirst().text));
        QVERIFY2(log.lines().constFirst().text.contains(reason), qPrintable(log.lines().constFirst().text));
        QCOMPARE(readAll(historyPath()), text);

        recordAndWait(service, numbered(1));

        const QStringList names = fileNames(m_folder);
        QCOMPARE(names.size(), 2);
        QCOMPARE(names.at(0), "history.json");
        QVERIFY2(QRegularExpression("^history\\.json\\.unreadable-\\d{8}T\\d{6}Z$").match(names.at(1)).hasMatch(),
                 qPrintable(names.at(1)));
        QCOMPARE(readAll(m_folder + "/" + names.at(1)), text);
        QCOMPARE(HistoryService(m_folder).entries(), QList<HistoryEntry>{numbered(1)});
        QVERIFY(log.contains("[General] Kept the unreadable history.json as " + names.at(1)));
    }

    void secondBadFileIsKeptBesideTheFirst()
    {
        MemoryLogSink log;
        for (int round = 0; round < 2; ++round) {
            seed("not json " + QByteArray::number(round));
            HistoryService service(m_folder);
            recordAndWait(service, numbered(round));
        }
        const QStringList names = fileNames(m_folder);
        QCOMPARE(names.size(), 3);
        QCOMPARE(readAll(m_folder + "/" + names.at(1)), "not json 0");
        QCOMPARE(readAll(m_folder + "/" + names.at(2)), "not json 1");
    }

    void unreadableFileIsKeptSilently_data()
    {
        QTest::addColumn<bool>("asFolder");
        QTest::newRow("history.json is a folder") << true;
        QTest::newRow("history.json has no read permission") << false;
    }
    void unreadableFileIsKeptSilently()
    {
        QFETCH(bool, asFolder);
        MemoryLogSink log;
        if (asFolder) {
            QVERIFY(QDir().mkpath(historyPath() + "/inside"));
        } else {
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            seed("[]");
            QVERIFY(QFile::setPermissions(historyPath(), QFileDevice::WriteOwner));
        }
        HistoryService service(m_folder);
        QVERIFY(service.entries().isEmpty());
        QVERIFY(log.lines().isEmpty());

        recordAndWait(service, numbered(1));

        const QStringList names = fileNames(m_folder);
        QCOMPARE(names.size(), 2);
        QVERIFY(names.at(1).startsWith("history.json.unreadable-"));
        QCOMPARE(QFileInfo(m_folder + "/" + names.at(1)).isDir(), asFolder);
        QCOMPARE(HistoryService(m_folder).entries(), QList<HistoryEntry>{numbered(1)});
        QVERIFY(log.contains("[General] Kept the unreadable history.json as "));
    }

    void fifoInPlaceOfTheFileIsSetAsideWithoutWaiting()
    {
        QVERIFY(QDir().mkpath(m_folder));
        const QByteArray fifo = QFile::encodeName(historyPath());
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Should the open block, a writer comes along after a while and lets it go, so the test fails
        // instead of hanging.
        QSemaphore done;
        std::thread rescue([&done, fifo] {
            if (done.tryAcquire(1, 3000))
                return;
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        QElapsedTimer timer;
        timer.start();
        HistoryService service(m_folder);
        const qint64 elapsed = timer.elapsed();
        done.release();
        rescue.join();
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        QVERIFY(service.entries().isEmpty());

        recordAndWait(service, numbered(1));
        const QStringList names = fileNames(m_folder);
        QCOMPARE(names.size(), 2);
        QVERIFY(names.at(1).startsWith("history.json.unreadable-"));
        struct stat status;
        QCOMPARE(::lstat(QFile::encodeName(m_folder + "/" + names.at(1)).constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        QCOMPARE(HistoryService(m_folder).entries(), QList<HistoryEntry>{numbered(1)});
    }

    void twoWritersMergeByIdInsteadOfReplacing()
    {
        // Two services on one file, as two running copies of the program would be.
        HistoryService first(m_folder);
        HistoryService second(m_folder);
        recordAndWait(first, numbered(1));
        recordAndWait(second, numbered(2));
        QCOMPARE(second.entries(), QList<HistoryEntry>({numbered(2), numbered(1)}));
        recordAndWait(first, numbered(3));
        QCOMPARE(first.entries(), QList<HistoryEntry>({numbered(3), numbered(2), numbered(1)}));
        QCOMPARE(HistoryService(m_folder).entries(), first.entries());

        // A clear removes what that writer had seen, not what the other wrote since.
        QSignalSpy cleared(&second, &HistoryService::entriesChanged);
        second.clear();
        QVERIFY(cleared.wait(5000));
        QTRY_VERIFY(second.isSettled());
        QCOMPARE(second.entries(), QList<HistoryEntry>{numbered(3)});
        QCOMPARE(HistoryService(m_folder).entries(), QList<HistoryEntry>{numbered(3)});
    }

    void twoProcessesWritingAtOnceKeepEveryEntryOfBoth()
    {
        // Two copies of the program on one home, each recording as fast as a run's items end.
        constexpr int Count = 200;
        // Names of one length: one writer's file often has the size of the other's, and only its bytes differ.
        const QStringList names{QStringLiteral("one"), QStringLiteral("two")};
        QVERIFY(QDir().mkpath(m_folder));
        std::array<QProcess, 2> writers;
        for (int w = 0; w < 2; ++w) {
            writers[w].start(HelperProgram::path(QStringLiteral("history-writer")),
                             {m_folder, QString::number(Count), names.at(w)});
            QVERIFY2(writers[w].waitForStarted(10000), qPrintable(writers[w].errorString()));
        }
        for (QProcess &writer : writers) {
            while (!writer.canReadLine())
                QVERIFY(writer.waitForReadyRead(10000));
            QCOMPARE(writer.readLine(), QByteArray("ready\n"));
        }
        // Sent at once, not when each one's turn to be waited for comes.
        for (QProcess &writer : writers) {
            writer.write("go\n");
            QVERIFY(writer.waitForBytesWritten(10000));
        }
        for (QProcess &writer : writers) {
            QVERIFY(writer.waitForFinished(60000));
            QCOMPARE(writer.exitStatus(), QProcess::NormalExit);
            QCOMPARE(writer.exitCode(), 0);
            // Neither lost any of its own entries from its list.
            QCOMPARE(writer.readAllStandardOutput().trimmed(), QByteArray("kept ") + QByteArray::number(Count));
        }

        QSet<QString> expected;
        for (const QString &name : names) {
            for (int i = 0; i < Count; ++i)
                expected.insert(name + u' ' + QString::number(i));
        }
        QSet<QString> onDisk;
        for (const HistoryEntry &entry : HistoryService(m_folder).entries())
            onDisk.insert(entry.title);
        QCOMPARE(onDisk.size(), 2 * Count);
        QCOMPARE(onDisk, expected);
    }

    void aLockKeptPastTheWaitPutsTheWriteOffAndLosesNoEntry()
    {
        // Another copy of the program stalls while it holds the lock (a hung network home): this one neither
        // hangs its window nor writes without the lock, and the other's late write drops nothing of this one's.
        MemoryLogSink log;
        const HistoryEntry theirs = numbered(1);
        const HistoryEntry ours = numbered(2);
        QVERIFY(QDir().mkpath(m_folder));
        auto held = std::make_unique<FileLock>(m_folder + "/history.json.lock");
        QCOMPARE(held->lock(0), FileLock::State::Locked);
        HistoryService service(m_folder);
        QSignalSpy changed(&service, &HistoryService::entriesChanged);
        QElapsedTimer shown;
        shown.start();
        service.record(ours);
        QVERIFY(changed.wait(5000));
        QVERIFY2(shown.elapsed() < HistoryService::LockWaitMs, qPrintable(QString::number(shown.elapsed())));
        QCOMPARE(service.entries(), QList<HistoryEntry>{ours});

        const QString waited = QStringLiteral("[General] History: %1/history.json.lock stayed locked for %2 ms; the "
                                              "entries wait for the next write")
                                   .arg(m_folder)
                                   .arg(HistoryService::LockWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(waited), 3 * HistoryService::LockWaitMs);
        QVERIFY(!QFile::exists(historyPath()));
        QVERIFY(!service.isSettled());
        // The stalled writer read the file before anyone wrote and writes only its own entry.
        QVERIFY(writeAll(historyPath(), encoded({theirs})));
        held.reset();

        QTRY_VERIFY_WITH_TIMEOUT(service.isSettled(), 3 * (HistoryService::LockWaitMs + HistoryService::RetryMs));
        QCOMPARE(HistoryService(m_folder).entries(), (QList<HistoryEntry>{ours, theirs}));
        QCOMPARE(service.entries(), (QList<HistoryEntry>{ours, theirs}));
    }

    void anEndWhileTheLockIsKeptLeavesTheEntriesForTheNextStart()
    {
        // The process ends while another copy still stalls on the lock: its entries wait beside the file.
        MemoryLogSink log;
        seed(encoded({numbered(1)}));
        auto held = std::make_unique<FileLock>(m_folder + "/history.json.lock");
        QCOMPARE(held->lock(0), FileLock::State::Locked);
        {
            HistoryService ending(m_folder);
            ending.record(numbered(2));
            QCOMPARE(ending.writeNow(), HistoryService::Write::Kept);
        }
        QCOMPARE(readAll(historyPath()), encoded({numbered(1)}));
        const QStringList names = fileNames(m_folder);
        QCOMPARE(names.size(), 2);
        QVERIFY(names.at(1).startsWith("history.json.pending-"));

        // The next start shows them at once and writes them in once the lock is free.
        held.reset();
        HistoryService next(m_folder);
        QCOMPARE(next.entries(), (QList<HistoryEntry>{numbered(2), numbered(1)}));
        QTRY_VERIFY(next.isSettled());
        QCOMPARE(HistoryService(m_folder).entries(), (QList<HistoryEntry>{numbered(2), numbered(1)}));
        QCOMPARE(fileNames(m_folder), QStringList{"history.json"});
    }

    void aFullDiskKeepsTheFileAndTheEntry()
    {
        MemoryLogSink log;
        const QByteArray before = encoded(numberedList(1));
        QVERIFY(before.size() > 200);
        seed(before);
        HistoryService service(m_folder);
        QSignalSpy failed(&service, &HistoryService::saveFailed);
        {
            // The disk fills up: no file may grow past a few bytes.
            const FileSizeLimit full(16);
            QVERIFY(full.isSet());
            service.record(numbered(1));
            QVERIFY(failed.wait(5000));
            service.record(numbered(2));
            QTRY_VERIFY(log.lines().size() >= 2);
        }
        QCOMPARE(failed.size(), 1);
        QVERIFY2(failed.first().first().toString().contains("history.json"), qPrintable(failed.first().first().toString()));
        QCOMPARE(readAll(historyPath()), before);
        QCOMPARE(fileNames(m_folder), QStringList{"history.json"});
        QCOMPARE(service.entries(), (QList<HistoryEntry>{numbered(2), numbered(1), numbered(0)}));
        QVERIFY(!service.isSettled());

        // With room again, the next write takes the kept entries along.
        recordAndWait(service, numbered(3));
        QCOMPARE(HistoryService(m_folder).entries(), numberedList(4));
        for (const MemoryLogSink::Line &line : log.lines())
            QVERIFY2(line.text.startsWith("Failed to save history: "), qPrintable(line.text));
    }

    void hugeFileIsRefusedUnreadAndKept()
    {
        MemoryLogSink log;
        seed(ValidObject);
        QFile file(historyPath());
        // Sparse: costs no disk space.
        QVERIFY(file.resize(HistoryService::MaxFileBytes + 1));
        HistoryService service(m_folder);
        QVERIFY(service.entries().isEmpty());
        QVERIFY(log.contains("[General] Failed to load history.json: the file is larger than"));

        recordAndWait(service, numbered(1));
        const QStringList names = fileNames(m_folder);
        QCOMPARE(names.size(), 2);
        QCOMPARE(QFileInfo(m_folder + "/" + names.at(1)).size(), HistoryService::MaxFileBytes + 1);
    }

    void failedWriteKeepsMemory_data()
    {
        QTest::addColumn<bool>("folderIsAFile");
        QTest::newRow("folder is read-only") << false;
        QTest::newRow("folder is a file") << true;
    }
    void failedWriteKeepsMemory()
    {
        QFETCH(bool, folderIsAFile);
        MemoryLogSink log;
        if (folderIsAFile) {
            QVERIFY(QDir().mkpath(QFileInfo(m_folder).path()));
            QVERIFY(writeAll(m_folder, "in the way"));
        } else {
            QVERIFY(QDir().mkpath(m_folder));
            QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
        }
        HistoryService service(m_folder);
        // Each write fails and says so; the entries stay.
        service.record(numbered(1));
        QTRY_COMPARE(log.lines().size(), 1);
        service.record(numbered(2));
        QTRY_COMPARE(log.lines().size(), 2);

        QCOMPARE(service.entries(), QList<HistoryEntry>({numbered(2), numbered(1)}));
        const QList<MemoryLogSink::Line> lines = log.lines();
        QCOMPARE(lines.size(), 2);
        for (const MemoryLogSink::Line &line : lines) {
            QCOMPARE(line.level, LogLevel::Error);
            QCOMPARE(line.category, "General");
            QVERIFY2(line.text.startsWith("Failed to save history: "), qPrintable(line.text));
        }
        if (!folderIsAFile)
            QVERIFY(QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                        | QFileDevice::ExeOwner));
    }

    void entryTheFileCannotHoldIsRefused()
    {
        MemoryLogSink log;
        HistoryService service(m_folder);
        recordAndWait(service, numbered(1));
        HistoryEntry timeless = numbered(2);
        timeless.timestamp = QDateTime();
        service.record(timeless);
        recordAndWait(service, numbered(3));

        QCOMPARE(service.entries(), QList<HistoryEntry>({numbered(3), numbered(1)}));
        QCOMPARE(HistoryService(m_folder).entries(), service.entries());
        QVERIFY(log.contains("[General] Failed to save history: "));
    }

    void createdOnAWorkerKeepsLoadedEntriesBelowNewOnes()
    {
        seed(encoded(numberedList(3)));
        const QString folder = m_folder;
        const HistoryEntry fresh = numbered(10);
        HistoryService *service = QtConcurrent::run(&JobPools::blocking(), [folder, fresh] {
                                      auto *created = new HistoryService(folder);
                                      created->record(fresh);
                                      return created;
                                  }).result();
        std::unique_ptr<HistoryService> owner(service);
        QCOMPARE(service->thread(), qApp->thread());

        QTRY_COMPARE(service->entries().size(), 4);
        QCOMPARE(service->entries(), QList<HistoryEntry>{fresh} + numberedList(3));
    }

    void defaultFolderFollowsXdgDataHome()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir->path() + "/xdg"));
        const QString withXdg = HistoryService::defaultFolder();
        qunsetenv("XDG_DATA_HOME");
        const QString withoutXdg = HistoryService::defaultFolder();
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);

        QCOMPARE(withXdg, m_dir->path() + "/xdg/Quillmere");
        QCOMPARE(withoutXdg, QDir::homePath() + "/.local/share/Quillmere");
    }
};

QUILLMERE_TEST(HistoryServiceTest)
#include "tst_HistoryService.moc"
