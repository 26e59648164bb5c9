// What the history does when it cannot write: another copy keeping the lock, a process that ends meanwhile, a full
// disk, a folder that cannot be written. No entry is lost: each waits for the next write, or beside the file.

#include "TestRegistry.h"

#include "FileSizeLimit.h"
#include "HistoryTestCase.h"
#include "MemoryLogSink.h"
#include "TestMounts.h"
#include "Unprivileged.h"
#include "foundation/HistoryService.h"
#include "platform/FileLock.h"
#include "platform/SpaceReserve.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

class HistoryFailuresTest : public HistoryTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void aLockKeptPastTheWaitPutsTheWriteOffAndLosesNoEntry()
    {
        // Another copy of the program stalls while it holds the lock (a hung network home): this one neither
        // hangs its window nor writes without the lock, and the other's late write drops nothing of this one's.
        MemoryLogSink log;
        const HistoryEntry theirs = numbered(1);
        const HistoryEntry ours = numbered(2);
        QVERIFY(QDir().mkpath(m_files->folder()));
        auto held = std::make_unique<FileLock>(m_files->folder() + "/history.json.lock");
        QCOMPARE(held->lock(0), FileLock::State::Locked);
        HistoryService service(m_files->folder());
        QSignalSpy changed(&service, &HistoryService::entriesChanged);
        QElapsedTimer shown;
        shown.start();
        service.record(ours);
        QVERIFY(changed.wait(5000));
        QVERIFY2(shown.elapsed() < HistoryService::LockWaitMs, qPrintable(QString::number(shown.elapsed())));
        QCOMPARE(service.entries(), QList<HistoryEntry>{ours});

        const QString waited = QStringLiteral("[General] History: %1/history.json.lock stayed locked for %2 ms; the "
                                              "entries wait for the next write")
                                   .arg(m_files->folder())
                                   .arg(HistoryService::LockWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(log.contains(waited), 3 * HistoryService::LockWaitMs);
        QVERIFY(!QFile::exists(m_files->historyPath()));
        QVERIFY(!service.isSettled());
        // The stalled writer read the file before anyone wrote and writes only its own entry.
        QVERIFY(writeAll(m_files->historyPath(), encoded({theirs})));
        held.reset();

        QTRY_VERIFY_WITH_TIMEOUT(service.isSettled(), 3 * (HistoryService::LockWaitMs + HistoryService::RetryMs));
        QCOMPARE(HistoryService(m_files->folder()).entries(), (QList<HistoryEntry>{ours, theirs}));
        QCOMPARE(service.entries(), (QList<HistoryEntry>{ours, theirs}));
    }

    void anEndWhileTheLockIsKeptLeavesTheEntriesForTheNextStart()
    {
        // The process ends while another copy still stalls on the lock: its entries wait beside the file.
        MemoryLogSink log;
        seed(encoded({numbered(1)}));
        auto held = std::make_unique<FileLock>(m_files->folder() + "/history.json.lock");
        QCOMPARE(held->lock(0), FileLock::State::Locked);
        {
            HistoryService ending(m_files->folder());
            ending.record(numbered(2));
            QCOMPARE(ending.writeNow(), HistoryService::Write::Kept);
        }
        QCOMPARE(readAll(m_files->historyPath()), encoded({numbered(1)}));
        const QStringList names = m_files->fileNames();
        QCOMPARE(names.size(), 2);
        QVERIFY(names.at(1).startsWith("history.json.pending-"));

        // The next start shows them at once and writes them in once the lock is free.
        held.reset();
        HistoryService next(m_files->folder());
        QCOMPARE(next.entries(), (QList<HistoryEntry>{numbered(2), numbered(1)}));
        QTRY_VERIFY(next.isSettled());
        QCOMPARE(HistoryService(m_files->folder()).entries(), (QList<HistoryEntry>{numbered(2), numbered(1)}));
        QCOMPARE(m_files->fileNames(), QStringList{"history.json"});
    }

    void aFullDiskKeepsTheFileAndTheEntry()
    {
        MemoryLogSink log;
        const QByteArray before = encoded(numberedList(1));
        QVERIFY(before.size() > 200);
        seed(before);
        HistoryService service(m_files->folder());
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
        QVERIFY2(failed.first().first().toString().contains("history.json"),
                 qPrintable(failed.first().first().toString()));
        QCOMPARE(readAll(m_files->historyPath()), before);
        QCOMPARE(m_files->fileNames(), QStringList{"history.json"});
        QCOMPARE(service.entries(), (QList<HistoryEntry>{numbered(2), numbered(1), numbered(0)}));
        QVERIFY(!service.isSettled());

        // With room again, the next write takes the kept entries along.
        recordAndWait(service, numbered(3));
        QCOMPARE(HistoryService(m_files->folder()).entries(), numberedList(4));
        for (const MemoryLogSink::Line &line : log.lines())
            QVERIFY2(line.text.startsWith("Failed to save history: "), qPrintable(line.text));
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
            QVERIFY(QDir().mkpath(QFileInfo(m_files->folder()).path()));
            QVERIFY(writeAll(m_files->folder(), "in the way"));
        } else {
            QVERIFY(QDir().mkpath(m_files->folder()));
            QVERIFY(QFile::setPermissions(m_files->folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            if (::geteuid() == 0)
                QSKIP("root writes into read-only folders");
        }
        HistoryService service(m_files->folder());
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
            QVERIFY(QFile::setPermissions(m_files->folder(),
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    }

    // A lock file that can never be locked (left by hand, by another program, by a broken copy) is set aside as an
    // unreadable history is, and a lock file of the program's own takes its place: three copies writing at once
    // keep every entry of each, and nothing is written without the lock.
    void anUnusableLockIsSetAsideAndNeverWrittenPast_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link") << "link";
        QTest::newRow("a FIFO") << "fifo";
    }
    void anUnusableLockIsSetAsideAndNeverWrittenPast()
    {
        QFETCH(QString, what);
        QVERIFY(QDir().mkpath(m_files->folder()));
        const QByteArray lock = QFile::encodeName(m_files->folder() + "/history.json.lock");
        const QString elsewhere = m_files->root() + "/elsewhere";
        QVERIFY(writeAll(elsewhere, "not a lock"));
        if (what == "folder")
            QVERIFY(QDir().mkpath(QFile::decodeName(lock) + "/inside"));
        else if (what == "link")
            QCOMPARE(::symlink(QFile::encodeName(elsewhere).constData(), lock.constData()), 0);
        else
            QCOMPARE(::mkfifo(lock.constData(), 0600), 0);

        constexpr int Count = 50;
        const QStringList names{QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("six")};
        const QString fault = m_files->runWriters(names, Count);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QSet<QString> expected;
        for (const QString &name : names) {
            for (int i = 0; i < Count; ++i)
                expected.insert(name + u' ' + QString::number(i));
        }
        QCOMPARE(m_files->titlesOnDisk(), expected);

        // Set aside once, whole; the lock is a plain file of its own now.
        const QStringList aside =
            QDir(m_files->folder()).entryList({"history.json.lock.unusable-*"}, QDir::AllEntries | QDir::System);
        QCOMPARE(aside.size(), 1);
        const QFileInfo kept(m_files->folder() + u'/' + aside.first());
        QCOMPARE(kept.isDir(), what == "folder");
        QCOMPARE(kept.isSymLink(), what == "link");
        QCOMPARE(readAll(elsewhere), QByteArray("not a lock"));
        const QFileInfo now(QFile::decodeName(lock));
        QVERIFY(now.isFile() && !now.isSymLink());

        // A copy that finds it so says it in the log.
        MemoryLogSink log;
        QVERIFY(QFile::remove(QFile::decodeName(lock)));
        QVERIFY(QDir().mkpath(QFile::decodeName(lock)));
        HistoryService service(m_files->folder());
        recordAndWait(service, numbered(1));
        QVERIFY(log.contains("[General] Kept the unusable history.json.lock as history.json.lock.unusable-"));
    }

    // A lock file the user may not open (left by a run as the administrator with this home, of mode 0600) can never
    // be locked: it is set aside once, kept whole, and each write goes into the history itself, never into one more
    // file beside it.
    void aLockTheUserCannotOpenIsSetAsideAndNothingPilesUp()
    {
        if (::geteuid() != 0)
            QSKIP("a lock file of another user needs the tests to run as root");
        QVERIFY(QDir().mkpath(m_files->folder()));
        QVERIFY(Unprivileged::handOver(QFile::encodeName(m_files->root())));
        const QString lock = m_files->folder() + QStringLiteral("/history.json.lock");
        QVERIFY(writeAll(lock, ""));
        QVERIFY(QFile::setPermissions(lock, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        struct stat before
        {
        };
        QVERIFY(::lstat(QFile::encodeName(lock).constData(), &before) == 0);
        const QString folder = m_files->folder();
        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            HistoryService service(folder);
            for (int n = 1; n <= 3; ++n) {
                service.record(numbered(n));
                QString failure;
                if (const HistoryService::Write written = service.writeNow(&failure);
                    written != HistoryService::Write::Written)
                    return QByteArray("write ") + QByteArray::number(n) + " not written: " + failure.toUtf8();
            }
            return {};
        });
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
        QCOMPARE(m_files->titlesOnDisk().size(), 3);
        QCOMPARE(QDir(folder).entryList({QStringLiteral("history.json.pending-*")}, QDir::Files), QStringList());
        const QStringList aside = QDir(folder).entryList({QStringLiteral("history.json.lock.unusable-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        struct stat kept
        {
        };
        QVERIFY(::lstat(QFile::encodeName(folder + u'/' + aside.first()).constData(), &kept) == 0);
        QCOMPARE(kept.st_ino, before.st_ino);
        QCOMPARE(kept.st_uid, uid_t(0));
    }

    // At its end the process writes what it can: what the file cannot take goes to a file of its own beside it
    // (once), which the next start reads back; what nothing can take is said, with the reason.
    void anEndKeepsWhatTheFileCannotTakeBesideIt_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<HistoryService::Write>("result");
        QTest::newRow("room for the entry, not for the file") << 4096 << HistoryService::Write::Kept;
        QTest::newRow("no room at all") << 16 << HistoryService::Write::Failed;
    }
    void anEndKeepsWhatTheFileCannotTakeBesideIt()
    {
        QFETCH(int, limit);
        QFETCH(HistoryService::Write, result);
        MemoryLogSink log;
        const QByteArray before = encoded(numberedList(40));
        QVERIFY(before.size() > 8192);
        seed(before);
        {
            HistoryService ending(m_files->folder());
            ending.record(numbered(40));
            const FileSizeLimit full(limit);
            QVERIFY(full.isSet());
            QString failure;
            QCOMPARE(ending.writeNow(&failure), result);
            QCOMPARE(failure.contains("history.json"), result == HistoryService::Write::Failed);
            QCOMPARE(ending.writeNow(),
                     result == HistoryService::Write::Kept ? HistoryService::Write::Nothing
                                                           : HistoryService::Write::Failed);
            QCOMPARE(ending.unsavedCount(), 1);
        }
        QCOMPARE(readAll(m_files->historyPath()), before);
        const QStringList names = m_files->fileNames();
        QCOMPARE(names.size(), result == HistoryService::Write::Kept ? 2 : 1);
        if (result == HistoryService::Write::Kept) {
            QVERIFY(names.at(1).startsWith("history.json.pending-"));
            QCOMPARE(HistoryService(m_files->folder()).entries(), numberedList(41));
        }
    }

    // The disk fills to its last byte: the space the history keeps in reserve lets the entry be written, and the
    // reserve comes back once there is room again. A real full file system, so only where mounts can be made.
    void aFullDiskWritesInTheReservesRoom()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QVERIFY(QDir().mkpath(m_files->folder()));
        TestMounts mounts(QFile::encodeName(m_files->root()));
        if (const int error = mounts.tmpfs(QFile::encodeName(m_files->folder()), "size=16m"); error != 0)
            QSKIP(qPrintable(QStringLiteral("no tmpfs: %1").arg(qt_error_string(error))));
        MemoryLogSink log;
        seed(encoded(numberedList(2)));
        HistoryService service(m_files->folder());
        const SpaceReserve reserve(m_files->folder() + "/disk-space-reserve");
        QCOMPARE(reserve.size(), HistoryFiles::MinReserveBytes);

        const QString filler = m_files->folder() + "/filler";
        QVERIFY(fillToTheLastByte(filler));
        recordAndWait(service, numbered(2));
        QCOMPARE(HistoryService(m_files->folder()).entries(), numberedList(3));
        QCOMPARE(reserve.size(), 0);
        QVERIFY(log.contains("[General] History: the disk was full; history.json written in the room of "));

        QVERIFY(QFile::remove(filler));
        recordAndWait(service, numbered(3));
        QCOMPARE(reserve.size(), HistoryFiles::MinReserveBytes);
    }

    // A write that fails keeps its entries in a file beside the history when the disk takes that much (the room of
    // the space reserve serves), so that any end of the process, even one that writes nothing, keeps them; what
    // cannot be kept so is said again, as lost with the process.
    void aFailedWriteKeepsTheEntriesBesideTheFile()
    {
        MemoryLogSink log;
        const QByteArray before = encoded(numberedList(40));
        QVERIFY(before.size() > 8192);
        seed(before);
        HistoryService service(m_files->folder());
        QSignalSpy failed(&service, &HistoryService::saveFailed);
        {
            // Room for an entry beside the file, not for the whole file.
            const FileSizeLimit room(4096);
            QVERIFY(room.isSet());
            service.record(numbered(40));
            QVERIFY(failed.wait(5000));
        }
        QCOMPARE(failed.last().at(2).toBool(), true);
        QCOMPARE(service.unkeptCount(), 0);
        QCOMPARE(readAll(m_files->historyPath()), before);
        QCOMPARE(m_files->fileNames().size(), 2);
        QCOMPARE(HistoryService(m_files->folder()).entries().first(), numbered(40));
        {
            const FileSizeLimit full(16);
            service.record(numbered(41));
            QVERIFY(failed.wait(5000));
        }
        QCOMPARE(failed.size(), 2);
        QCOMPARE(failed.last().at(2).toBool(), false);
        QCOMPARE(service.unkeptCount(), 1);

        // With room, the next write takes everything in and leaves nothing beside the file.
        recordAndWait(service, numbered(42));
        QCOMPARE(m_files->fileNames(), QStringList{"history.json"});
        QCOMPARE(HistoryService(m_files->folder()).entries(), numberedList(43));
    }

    // The reserve is made again as soon as the disk has room for it and a little more, whether a write spent it or
    // the program started on a full disk, without waiting for a write. A real full file system, so only where
    // mounts can be made.
    void theReserveComesBackOnceThereIsRoom_data()
    {
        QTest::addColumn<bool>("spentByAWrite");
        QTest::newRow("spent by a write") << true;
        QTest::newRow("a start on a full disk") << false;
    }
    void theReserveComesBackOnceThereIsRoom()
    {
        QFETCH(bool, spentByAWrite);
        if (::geteuid() != 0)
            QSKIP("mounting a small file system needs root");
        QVERIFY(QDir().mkpath(m_files->folder()));
        TestMounts mounts(QFile::encodeName(m_files->root()));
        if (const int error = mounts.tmpfs(QFile::encodeName(m_files->folder()), "size=16m"); error != 0)
            QSKIP(qPrintable(QStringLiteral("no tmpfs: %1").arg(qt_error_string(error))));
        seed(encoded(numberedList(2)));
        const SpaceReserve reserve(m_files->folder() + "/disk-space-reserve");
        const QString filler = m_files->folder() + "/filler";
        std::unique_ptr<HistoryService> service;
        if (spentByAWrite) {
            service = std::make_unique<HistoryService>(m_files->folder());
            QCOMPARE(reserve.size(), HistoryFiles::MinReserveBytes);
            QVERIFY(fillToTheLastByte(filler));
            recordAndWait(*service, numbered(2));
        } else {
            QVERIFY(fillToTheLastByte(filler));
            service = std::make_unique<HistoryService>(m_files->folder());
        }
        QCOMPARE(reserve.size(), 0);

        // Room for the reserve and a little more, far from twice its size.
        QVERIFY(QFile::remove(filler));
        QVERIFY(fillLeaving(filler, HistoryFiles::MinReserveBytes + HistoryFiles::MinReserveBytes / 2));
        QTRY_VERIFY_WITH_TIMEOUT(reserve.size() == HistoryFiles::MinReserveBytes, 3 * HistoryService::RoomCheckMs);
    }

private:
    // Writes into path until the disk keeps only about bytes free.
    static bool fillLeaving(const QString &path, qint64 bytes)
    {
        struct statvfs space
        {
        };
        if (::statvfs(QFile::encodeName(QFileInfo(path).path()).constData(), &space) != 0)
            return false;
        qint64 left = qint64(space.f_bavail) * qint64(space.f_frsize) - bytes;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray chunk(64 * 1024, 'x');
        for (; left > 0; left -= chunk.size()) {
            if (file.write(chunk.left(qMin<qint64>(left, chunk.size()))) <= 0)
                return false;
        }
        return file.flush();
    }

    // Writes into path until the disk refuses even one more byte.
    static bool fillToTheLastByte(const QString &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        const QByteArray chunk(64 * 1024, 'x');
        while (file.write(chunk) == chunk.size() && file.flush()) { }
        file.close();
        QFile more(path);
        if (!more.open(QIODevice::Append))
            return false;
        while (more.write("x", 1) == 1 && more.flush()) { }
        return true;
    }
};

QUILLMERE_TEST(HistoryFailuresTest)
#include "tst_HistoryFailures.moc"
