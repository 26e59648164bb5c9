// Reading the history: every valid spelling, a file that cannot be read or decoded kept aside, a FIFO or a huge file
// never waited for or read, a service made on a worker, and where what was read goes among newer records.

#include "TestRegistry.h"

#include "HistoryTestCase.h"
#include "MemoryLogSink.h"
#include "foundation/HistoryJson.h"
#include "foundation/HistoryService.h"
#include "platform/JobPools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// Each test builds a history folder through the fixture's m_files and seed, makes a HistoryService
// over it, and checks what it holds in memory. A second HistoryService made afterwards over the
// same folder shows what actually reached the disk, since it reads only the file and whatever
// waits beside it. numberedList(n) holds numbered(n-1) down to numbered(0), newest first, so
// numberedList(3) is {2, 1, 0}.
class HistoryLoadingTest : public HistoryTestCase
{
    Q_OBJECT

private:
    // Parses ISO text with optional milliseconds. A "Z" or a numeric offset fixes the instant, so
    // "2024-05-01T12:00:00+02:00" and "2024-05-01T10:00:00Z" give the same toSecsSinceEpoch.
    static QDateTime utc(const QString &text) { return QDateTime::fromString(text, Qt::ISODateWithMs); }
    // An entry made under a clock that ran ahead: stamped later than anything recorded now.
    static HistoryEntry stampedAhead()
    {
        HistoryEntry entry = numbered(90);
        // Only the stamp changes; id, kind and title stay those of numbered(90). Year 2099 is
        // later than any record made while the test runs, so ordering by time alone would put this
        // entry on top.
        entry.timestamp = utc(QStringLiteral("2099-01-01T00:00:00Z"));
        return entry;
    }
    // A valid entry in a compact spelling; a test row replaces one member of it.
    static inline const QByteArray ValidObject =
        "{\"bytesAffected\":10,\"id\":\"6F9619FF-8B86-D011-B42D-00CF4FC964FF\",\"kind\":\"cleanup\","
        "\"paths\":[\"/a\"],\"success\":true,\"timestamp\":\"2024-05-01T10:00:00Z\",\"title\":\"t\"}";

private Q_SLOTS:
    // Every row wraps one object in an array and expects the same id, kind, path "/a" and instant.
    // Only the spelling varies, so a failure points at one parser rule.
    void readsAnyValidSpelling_data()
    {
        QTest::addColumn<QByteArray>("text");
        // The optional tells "no detail" (nullopt) apart from a detail string. This lets the
        // null-detail row prove that JSON null reads as absent, not as an empty string.
        QTest::addColumn<std::optional<QString>>("detail");
        QTest::addColumn<QString>("path");
        QTest::addColumn<qint64>("timestampSecs");
        const qint64 tenOClock = utc("2024-05-01T10:00:00Z").toSecsSinceEpoch();
        QTest::newRow("compact, plain slash, no detail")
            << "[" + ValidObject + "]" << std::optional<QString>() << "/a" << tenOClock;
        QByteArray nullDetail = ValidObject;
        // "kind" occurs once in ValidObject, so putting the new member in front of it keeps the
        // object well formed, with a comma on each side.
        nullDetail.replace("\"kind\"", "\"detail\":null,\"kind\"");
        QTest::newRow("detail null reads as none")
            << "[" + nullDetail + "]" << std::optional<QString>() << "/a" << tenOClock;
        QByteArray withDetail = ValidObject;
        withDetail.replace("\"kind\"", "\"detail\":\"x\\/y\",\"kind\"");
        QTest::newRow("detail with escaped slash")
            << "[" + withDetail + "]" << std::optional<QString>("x/y") << "/a" << tenOClock;
        QByteArray extra = ValidObject;
        // Unknown keys carry a nested object, an array holding null, and a key that looks like a
        // number. None of them may make the entry fail.
        extra.replace("\"kind\"", "\"colour\":{\"r\":1},\"7\":[null],\"kind\"");
        QTest::newRow("extra keys are ignored") << "[" + extra + "]" << std::optional<QString>() << "/a" << tenOClock;
        QByteArray spaced = ValidObject;
        // The order of replacements matters. Commas and key colons get odd whitespace first; only
        // then is the still-intact ["/a"] rewritten with inner spaces and an escaped slash, which
        // must still decode to "/a".
        spaced.replace(",", " ,\r\n\t ").replace("\":", "\" :  ").replace("[\"/a\"]", "[ \"\\/a\" ]");
        QTest::newRow("other spacing, escaped slash") << "\n [ " + spaced + " ] \n"
                                                      << std::optional<QString>() << "/a" << tenOClock;
        QByteArray offset = ValidObject;
        // 12:00 at +02:00 is 10:00 UTC, so this row expects the same tenOClock seconds as the
        // rest.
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
        // The sink collects log lines while it lives. A valid file of any spelling must log
        // nothing.
        MemoryLogSink log;
        seed(text);
        // Entries are checked right after construction with no waiting, so with default loading
        // the file is read before the constructor returns.
        HistoryService service(m_files->folder());

        QCOMPARE(service.entries().size(), 1);
        const HistoryEntry entry = service.entries().constFirst();
        QCOMPARE(entry.detail, detail);
        QCOMPARE(entry.paths, QStringList{path});
        QCOMPARE(entry.timestamp.toSecsSinceEpoch(), timestampSecs);
        // QUuid compares values, not text, which is why the lower-case row matches this upper-case
        // id.
        QCOMPARE(entry.id, QUuid("6F9619FF-8B86-D011-B42D-00CF4FC964FF"));
        QCOMPARE(entry.kind, HistoryEntry::Kind::Cleanup);
        QVERIFY(log.lines().isEmpty());
    }

    void badFileLoadsNothingAndIsKept_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // The first entry stays valid and only the second is broken. Every reason therefore names
        // "entry 1", counting from zero, and the empty result below shows that one bad entry
        // rejects the whole file.
        const auto broken = [](const char *from, const char *to) {
            QByteArray second = ValidObject;
            second.replace(from, to);
            return "[" + ValidObject + "," + second + "]";
        };
        QTest::newRow("unknown kind") << broken("\"cleanup\"", "\"vacuum\"") << "entry 1: unknown kind \"vacuum\"";
        QTest::newRow("missing success") << broken("\"success\":true,", "") << "entry 1: missing \"success\"";
        QTest::newRow("id not a UUID") << broken("6F9619FF-8B86-D011-B42D-00CF4FC964FF", "not-a-uuid")
                                       << "entry 1: \"id\" is not a UUID";
        QTest::newRow("id in braces") << broken("6F9619FF-8B86-D011-B42D-00CF4FC964FF",
                                                "{6F9619FF-8B86-D011-B42D-00CF4FC964FF}")
                                      << "entry 1: \"id\" is not a UUID";
        QTest::newRow("nil id") << broken("6F9619FF-8B86-D011-B42D-00CF4FC964FF",
                                          "00000000-0000-0000-0000-000000000000")
                                << "entry 1: \"id\" is the nil UUID";
        // 0001-01-01T00:30+01:00 is 0000-12-31T23:30 UTC, half an hour before year 1. Likewise
        // 9999-12-31T23:30-01:00 is 10000-01-01T00:30 UTC. Both are valid local texts whose UTC
        // instants fall outside the range.
        QTest::newRow("time before year 1 in UTC") << broken("2024-05-01T10:00:00Z", "0001-01-01T00:30:00+01:00")
                                                   << "entry 1: \"timestamp\" lies outside the years 1 to 9999";
        QTest::newRow("time past year 9999 in UTC") << broken("2024-05-01T10:00:00Z", "9999-12-31T23:30:00-01:00")
                                                    << "entry 1: \"timestamp\" lies outside the years 1 to 9999";
        QTest::newRow("timestamp with a fraction")
            << broken("10:00:00Z", "10:00:00.5Z") << "entry 1: \"timestamp\" is not a date-time in whole seconds";
        QTest::newRow("timestamp without zone") << broken("10:00:00Z", "10:00:00") << "entry 1: \"timestamp\" is not";
        // 2023 is not a leap year, so February 29 does not exist.
        QTest::newRow("impossible date") << broken("2024-05-01", "2023-02-29") << "entry 1: \"timestamp\" is not";
        QTest::newRow("bytes as text") << broken("\"bytesAffected\":10", "\"bytesAffected\":\"10\"")
                                       << "entry 1: \"bytesAffected\" is not";
        QTest::newRow("bytes with a fraction")
            << broken("\"bytesAffected\":10", "\"bytesAffected\":10.5") << "entry 1: \"bytesAffected\" is not";
        // 1e300 is a JSON number far outside the range of a 64-bit integer.
        QTest::newRow("bytes beyond 64 bits")
            << broken("\"bytesAffected\":10", "\"bytesAffected\":1e300") << "entry 1: \"bytesAffected\" is not";
        QTest::newRow("success as number")
            << broken("\"success\":true", "\"success\":1") << "entry 1: \"success\" is not";
        QTest::newRow("title null") << broken("\"title\":\"t\"", "\"title\":null") << "entry 1: \"title\" is not";
        QTest::newRow("missing paths") << broken("\"paths\":[\"/a\"],", "") << "entry 1: missing \"paths\"";
        QTest::newRow("path not a string") << broken("[\"/a\"]", "[\"/a\",7]") << "entry 1: \"paths\" is not";
        QTest::newRow("detail a number") << broken("\"kind\"", "\"detail\":3,\"kind\"") << "entry 1: \"detail\" is not";
        QTest::newRow("entry not an object") << "[" + ValidObject + ",\"x\"]"
                                             << "entry 1 is not an object";
        QTest::newRow("top level an object") << ValidObject << "the top level is not an array";
        // chopped(5) drops the object's final five bytes and the array is never closed, so the
        // text ends inside the object.
        QTest::newRow("truncated") << ("[" + ValidObject).chopped(5) << "not valid JSON";
        QTest::newRow("trailing text") << "[" + ValidObject + "] x"
                                       << "not valid JSON";
        // An empty file is not taken as an empty history; it fails like any other text that is not
        // JSON.
        QTest::newRow("empty file") << QByteArray() << "not valid JSON";
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n") << "not valid JSON";
    }

    void badFileLoadsNothingAndIsKept()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        MemoryLogSink log;
        seed(text);
        HistoryService service(m_files->folder());

        QVERIFY(service.entries().isEmpty());
        // Exactly one error line is logged, prefixed and carrying the specific reason from the
        // row.
        QCOMPARE(log.lines().size(), 1);
        QCOMPARE(log.lines().constFirst().level, LogLevel::Error);
        QCOMPARE(log.lines().constFirst().category, "General");
        QVERIFY2(log.lines().constFirst().text.startsWith("Failed to load history.json: "),
                 qPrintable(log.lines().constFirst().text));
        QVERIFY2(log.lines().constFirst().text.contains(reason), qPrintable(log.lines().constFirst().text));
        // Loading leaves the bad bytes in place; the file is only moved aside by the first write
        // below.
        QCOMPARE(readAll(m_files->historyPath()), text);

        recordAndWait(service, numbered(1));

        const QStringList names = m_files->fileNames();
        QCOMPARE(names.size(), 2);
        QCOMPARE(names.at(0), "history.json");
        // The set-aside name is "history.json.unreadable-" followed by 8 digits, "T", 6 digits and
        // "Z", for example history.json.unreadable-20240501T100000Z, and the file keeps the exact
        // original bytes.
        QVERIFY2(QRegularExpression("^history\\.json\\.unreadable-\\d{8}T\\d{6}Z$").match(names.at(1)).hasMatch(),
                 qPrintable(names.at(1)));
        QCOMPARE(readAll(m_files->folder() + "/" + names.at(1)), text);
        QCOMPARE(HistoryService(m_files->folder()).entries(), QList<HistoryEntry>{numbered(1)});
        QVERIFY(log.contains("[General] Kept the unreadable history.json as " + names.at(1)));
    }

    void secondBadFileIsKeptBesideTheFirst()
    {
        MemoryLogSink log;
        for (int round = 0; round < 2; ++round) {
            // Each round overwrites history.json with new bad text. The second set-aside must not
            // replace the first, even when both happen within one second, so three files remain.
            seed("not json " + QByteArray::number(round));
            HistoryService service(m_files->folder());
            recordAndWait(service, numbered(round));
        }
        const QStringList names = m_files->fileNames();
        QCOMPARE(names.size(), 3);
        QCOMPARE(readAll(m_files->folder() + "/" + names.at(1)), "not json 0");
        QCOMPARE(readAll(m_files->folder() + "/" + names.at(2)), "not json 1");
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
            QVERIFY(QDir().mkpath(m_files->historyPath() + "/inside"));
        } else {
            // Permission bits do not stop root from reading, so this row cannot make an unreadable
            // file there.
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            seed("[]");
            QVERIFY(QFile::setPermissions(m_files->historyPath(), QFileDevice::WriteOwner));
        }
        HistoryService service(m_files->folder());
        QVERIFY(service.entries().isEmpty());
        // Unlike a corrupt file, one that cannot be read at all logs nothing at load. It is only
        // reported when it is set aside at the first write.
        QVERIFY(log.lines().isEmpty());

        recordAndWait(service, numbered(1));

        const QStringList names = m_files->fileNames();
        QCOMPARE(names.size(), 2);
        QVERIFY(names.at(1).startsWith("history.json.unreadable-"));
        QCOMPARE(QFileInfo(m_files->folder() + "/" + names.at(1)).isDir(), asFolder);
        QCOMPARE(HistoryService(m_files->folder()).entries(), QList<HistoryEntry>{numbered(1)});
        QVERIFY(log.contains("[General] Kept the unreadable history.json as "));
    }

    void fifoInPlaceOfTheFileIsSetAsideWithoutWaiting()
    {
        QVERIFY(QDir().mkpath(m_files->folder()));
        const QByteArray fifo = QFile::encodeName(m_files->historyPath());
        // A FIFO stands where the file should be. Opening it to read in blocking mode would wait
        // for a writer that never comes.
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Should the open block, a writer comes along after a while and lets it go, so the test fails
        // instead of hanging.
        QSemaphore done;
        // If done is not released within 3 s, the thread opens the write end without blocking,
        // which lets a reader stuck in open go on, and then closes it. The limit checked below is
        // 2 s, below this 3 s, so a rescued open still fails the test instead of passing.
        std::thread rescue([&done, fifo] {
            if (done.tryAcquire(1, 3000))
                return;
            const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        QElapsedTimer timer;
        timer.start();
        HistoryService service(m_files->folder());
        const qint64 elapsed = timer.elapsed();
        done.release();
        rescue.join();
        QVERIFY2(elapsed < 2000, qPrintable(QString::number(elapsed)));
        QVERIFY(service.entries().isEmpty());

        recordAndWait(service, numbered(1));
        const QStringList names = m_files->fileNames();
        QCOMPARE(names.size(), 2);
        QVERIFY(names.at(1).startsWith("history.json.unreadable-"));
        struct stat status;
        QCOMPARE(::lstat(QFile::encodeName(m_files->folder() + "/" + names.at(1)).constData(), &status), 0);
        // lstat shows that the set-aside entry is still a FIFO, so it was renamed and never opened
        // or copied.
        QVERIFY(S_ISFIFO(status.st_mode));
        QCOMPARE(HistoryService(m_files->folder()).entries(), QList<HistoryEntry>{numbered(1)});
    }

    void hugeFileIsRefusedUnreadAndKept()
    {
        MemoryLogSink log;
        // The file starts with valid JSON and is then extended with zero bytes past the limit. It
        // must be refused by its size before any byte is parsed.
        seed(ValidObject);
        QFile file(m_files->historyPath());
        // Sparse: costs no disk space.
        QVERIFY(file.resize(HistoryService::MaxFileBytes + 1));
        HistoryService service(m_files->folder());
        QVERIFY(service.entries().isEmpty());
        QVERIFY(log.contains("[General] Failed to load history.json: the file is larger than"));

        recordAndWait(service, numbered(1));
        const QStringList names = m_files->fileNames();
        QCOMPARE(names.size(), 2);
        // The set-aside file keeps its full size, which shows it was moved as it is and not
        // rewritten.
        QCOMPARE(QFileInfo(m_files->folder() + "/" + names.at(1)).size(), HistoryService::MaxFileBytes + 1);
    }

    void createdOnAWorkerKeepsLoadedEntriesBelowNewOnes()
    {
        seed(encoded(numberedList(3)));
        const QString folder = m_files->folder();
        const HistoryEntry fresh = numbered(10);
        // result() blocks until the lambda returns, so both the construction and the first record
        // happen on a pool thread. The check that follows requires the service to end up on the
        // application thread anyway, so owner can delete it from here.
        HistoryService *service = QtConcurrent::run(&JobPools::blocking(), [folder, fresh] {
                                      auto *created = new HistoryService(folder);
                                      created->record(fresh);
                                      return created;
                                  }).result();
        std::unique_ptr<HistoryService> owner(service);
        QCOMPARE(service->thread(), qApp->thread());

        // The merge of loaded and recorded entries finishes only once events run, hence the wait.
        // The fresh record stays above the three loaded ones.
        QTRY_COMPARE(service->entries().size(), 4);
        QCOMPARE(service->entries(), QList<HistoryEntry>{fresh} + numberedList(3));
    }

    // The shared service reads nothing when it is made: the file is read on the blocking pool when asked (after the
    // window's first frame), and published when read. Records made meanwhile are newer than what it read: they stay
    // on top, in their order, whatever the file's stamps say.
    void aLaterLoadReadsOffTheCallingThreadAndKeepsEarlierRecordsOnTop()
    {
        seed(encoded({numbered(4), numbered(2), numbered(0)}));
        QSemaphore reading;
        QSemaphore release;
        std::atomic<bool> onAnotherThread{false};
        // The hook runs inside the read. It records whether it is off the application thread,
        // tells the test the read has begun, and then holds the read until release is given, so
        // the test can record while the load is still in progress.
        HistoryService::setLoadHook([&] {
            onAnotherThread = QThread::currentThread() != qApp->thread();
            reading.release();
            release.acquire();
        });
        HistoryService service(m_files->folder(), nullptr, HistoryService::Loading::Later);
        // A failed check must not leave the read held: the service waits for it as it goes.
        const auto unhook = qScopeGuard([&release] {
            HistoryService::setLoadHook({});
            release.release();
        });
        QVERIFY(!service.isLoaded());
        QVERIFY(service.entries().isEmpty());

        QSignalSpy loaded(&service, &HistoryService::loaded);
        service.startLoading();
        QVERIFY(reading.tryAcquire(1, 5000));
        QVERIFY(onAnotherThread);
        service.record(numbered(3));
        service.record(numbered(1));
        // Records show up before the load finishes, newest first, even though the file is still
        // being read.
        QTRY_COMPARE(service.entries(), (QList<HistoryEntry>{numbered(1), numbered(3)}));
        QVERIFY(!service.isLoaded());

        release.release();
        QVERIFY(loaded.wait(5000));
        // The hook is removed before another service is made below; otherwise that service's read
        // would block on a release nobody gives.
        HistoryService::setLoadHook({});
        QVERIFY(service.isLoaded());
        const QList<HistoryEntry> expected{numbered(1), numbered(3), numbered(4), numbered(2), numbered(0)};
        QCOMPARE(service.entries(), expected);
        QTRY_VERIFY(service.isSettled());
        QCOMPARE(HistoryService(m_files->folder()).entries(), expected);
    }

    // A clock set back: an entry read at the load stamped later than now (in the file, or left by another copy) never
    // goes above a record made before the load, nor above one made after it when another copy's write is merged.
    void anEntryStampedAheadStaysBelowNewerRecords_data()
    {
        QTest::addColumn<QList<HistoryEntry>>("file");
        QTest::addColumn<QList<HistoryEntry>>("pending");
        // In one row the far-ahead entry comes from history.json itself; in the other it comes
        // from a pending file beside it, as another copy would leave it.
        const HistoryEntry ahead = stampedAhead();
        QTest::newRow("in the file") << QList<HistoryEntry>{ahead, numbered(0)} << QList<HistoryEntry>{};
        QTest::newRow("left by another copy") << QList<HistoryEntry>{numbered(0)} << QList<HistoryEntry>{ahead};
    }
    void anEntryStampedAheadStaysBelowNewerRecords()
    {
        QFETCH(QList<HistoryEntry>, file);
        QFETCH(QList<HistoryEntry>, pending);
        seed(encoded(file));
        if (!pending.isEmpty()) {
            QString path;
            QString error;
            int code = 0;
            // keepPending writes the entries into a pending file beside the history and reports
            // its path, or an error text and code.
            QVERIFY2(HistoryFiles(m_files->folder()).keepPending(pending, &path, &error, &code), qPrintable(error));
        }
        const HistoryEntry ahead = stampedAhead();
        HistoryService service(m_files->folder(), nullptr, HistoryService::Loading::Later);
        service.record(numbered(1));
        QSignalSpy loaded(&service, &HistoryService::loaded);
        service.startLoading();
        QVERIFY(loaded.wait(5000));
        // numbered(1) was recorded before the load finished, so it stays above the 2099 entry
        // despite its earlier stamp.
        QCOMPARE(service.entries(), (QList<HistoryEntry>{numbered(1), ahead, numbered(0)}));
        QTRY_VERIFY(service.isSettled());

        // Another copy records, then this one: its entry goes in by its time among the rest, which keep their order.
        {
            HistoryService other(m_files->folder());
            recordAndWait(other, numbered(2));
        }
        recordAndWait(service, numbered(3));
        // The other copy's numbered(2) is placed by its time, under 3 and above 1. The entry
        // stamped ahead keeps its place under 1 instead of rising to the top.
        const QList<HistoryEntry> expected{numbered(3), numbered(2), numbered(1), ahead, numbered(0)};
        QCOMPARE(service.entries(), expected);
        QCOMPARE(HistoryService(m_files->folder()).entries(), expected);
    }

    // A write before the file was read (a run's end, or the process's) merges what the file holds, never writes over
    // it; a clear asked for meanwhile clears it.
    void aWriteBeforeTheLoadKeepsOrClearsTheFile_data()
    {
        QTest::addColumn<bool>("clear");
        QTest::addColumn<QList<HistoryEntry>>("expected");
        QTest::newRow("a record") << false << numberedList(3);
        QTest::newRow("a clear, then a record") << true << QList<HistoryEntry>{numbered(2)};
    }
    void aWriteBeforeTheLoadKeepsOrClearsTheFile()
    {
        QFETCH(bool, clear);
        QFETCH(QList<HistoryEntry>, expected);
        seed(encoded(numberedList(2)));
        HistoryService service(m_files->folder(), nullptr, HistoryService::Loading::Later);
        // A clear asked for before the file is read makes the later write drop the file's entries
        // instead of merging them.
        if (clear)
            service.clear();
        service.record(numbered(2));
        // writeNow writes synchronously. Without the clear, the record merges with the file's {1,
        // 0} and gives numberedList(3).
        QCOMPARE(service.writeNow(), HistoryService::Write::Written);
        QCOMPARE(HistoryService(m_files->folder()).entries(), expected);
    }

    // An end with nothing recorded reads nothing, however long the file.
    void anEndWithNothingToWriteReadsNothing()
    {
        seed(encoded(numberedList(2)));
        std::atomic<int> reads{0};
        // The hook only counts reads here and never blocks; the scope guard removes it even when a
        // check fails.
        HistoryService::setLoadHook([&reads] { ++reads; });
        const auto unhook = qScopeGuard([] { HistoryService::setLoadHook({}); });
        HistoryService service(m_files->folder(), nullptr, HistoryService::Loading::Later);
        QCOMPARE(service.writeNow(), HistoryService::Write::Nothing);
        QCOMPARE(reads.load(), 0);
        QVERIFY(!service.isLoaded());
    }

    // A write cut short (the process killed while it wrote) leaves the new file beside the old one: the next start
    // takes in what it holds that the file does not, and the next write removes it. What is not a whole file goes.
    void aCutWriteIsReadBackOrRemoved_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QList<HistoryEntry>>("expected");
        QTest::addColumn<bool>("stays");
        // The rows cover three cases. The dot-prefixed ".new" name holds a finished or cut-off
        // write of history.json. A whole one adds numbered(5) and is then removed; a cut one is
        // not valid JSON and is dropped and removed. The pending-file ".new" may belong to a copy
        // still writing, so it is neither read nor removed.
        QTest::newRow("whole, with an entry the file lacks")
            << QByteArray(".history.json.k3x9q1.new") << encoded({numbered(5), numbered(3)})
            << QList<HistoryEntry>{numbered(5), numbered(4), numbered(3)} << false;
        QTest::newRow("cut mid-way") << QByteArray(".history.json.k3x9q1.new")
                                     << encoded({numbered(5), numbered(3)}).chopped(40)
                                     << QList<HistoryEntry>{numbered(4), numbered(3)} << false;
        // Another copy may be writing it right now, without the lock.
        QTest::newRow("a pending file being written")
            << QByteArray(".history.json.pending-0b5e.k3x9q1.new") << encoded({numbered(5)})
            << QList<HistoryEntry>{numbered(4), numbered(3)} << true;
    }
    void aCutWriteIsReadBackOrRemoved()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QList<HistoryEntry>, expected);
        QFETCH(bool, stays);
        seed(encoded({numbered(4), numbered(3)}));
        const QString cut = m_files->folder() + u'/' + QString::fromUtf8(name);
        QVERIFY(writeAll(cut, bytes));

        HistoryService service(m_files->folder());
        QCOMPARE(service.entries(), expected);
        // It is this first write after the start that removes a leftover ".new" file of the
        // history, while one belonging to a pending file stays.
        recordAndWait(service, numbered(6));
        QCOMPARE(QFileInfo::exists(cut), stays);
        // Disk now holds the new record on top of exactly what the start took in.
        QCOMPARE(HistoryService(m_files->folder()).entries(), QList<HistoryEntry>{numbered(6)} + expected);
    }
};

QUILLMERE_TEST(HistoryLoadingTest)
#include "tst_HistoryLoading.moc"
