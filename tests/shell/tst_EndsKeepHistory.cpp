// Every way the program ends keeps what it recorded, in processes of their own: an entry still waiting for the lock
// (another copy holds it) or for room (the disk was full and has room again) is in history.json, or beside it for
// the next start, however the process ends. On a full disk a quit the user asks for says what cannot be written and
// waits for an answer. The history is read after the window is shown.

#include "FixtureTree.h"
#include "QuitRunProgram.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "HistoryFixture.h"
#include "foundation/HistoryService.h"
#include "platform/FileLock.h"
#include "platform/TerminationSignals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr int PictureCount = 20;

// A home whose Downloads hold pictures the Organizer moves into its Pictures folder.
class EndingHome
{
public:
    explicit EndingHome(const QString &root = {})
        : m_root(root.isEmpty() ? m_tree.root() : root)
    {
        write(QStringLiteral(".config/user-dirs.dirs"),
              "XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n");
        for (int i = 0; i < PictureCount; ++i)
            write(QStringLiteral("Dl/p%1.png").arg(i, 2, 10, QLatin1Char('0')), "png");
        // Files of two apps no longer installed, for the App Manager's ghost removal.
        for (const char *ghost : {".cache/com.gone.aa/data", ".config/com.gone.aa/data", ".cache/com.gone.bb/data"})
            write(QLatin1String(ghost), "data");
        QDir().mkpath(m_root + QStringLiteral("/Pics"));
        QDir().mkpath(runtime());
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(historyFolder());
    }

    QString root() const { return m_root; }
    QString runtime() const { return m_root + QStringLiteral("/runtime"); }
    QString historyFolder() const { return m_root + QStringLiteral("/.local/share/Quillmere"); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_root);
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        return environment;
    }

    // The titles a start would show: the file and what waits beside it.
    QStringList titles() const
    {
        QStringList titles;
        for (const HistoryEntry &entry : HistoryService(historyFolder()).entries())
            titles.append(entry.title);
        return titles;
    }

    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = m_root + u'/' + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

private:
    FixtureTree m_tree;
    QString m_root;
};

// Lowers the file size limit of another process (its writes past it fail, as on a full disk); 0 lifts it.
bool limitFileSize(qint64 processId, rlim_t bytes)
{
    rlimit limit{};
    // A pid of 0 would limit the test itself.
    if (processId <= 0 || ::prlimit(pid_t(processId), RLIMIT_FSIZE, nullptr, &limit) != 0)
        return false;
    limit.rlim_cur = bytes == 0 ? limit.rlim_max : bytes;
    return ::prlimit(pid_t(processId), RLIMIT_FSIZE, &limit, nullptr) == 0;
}

// Writes into path until the disk refuses even one more byte.
bool fillToTheLastByte(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::Append))
        return false;
    for (const int size : {1024 * 1024, 4096, 1}) {
        const QByteArray chunk(size, 'x');
        while (file.write(chunk) == chunk.size() && file.flush()) { }
        file.unsetError();
    }
    return true;
}

} // namespace

class EndsKeepHistoryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyEndKeepsTheEntriesThatWait_data()
    {
        QTest::addColumn<QByteArray>("end");
        QTest::addColumn<bool>("waitsForRoom");
        const QList<std::pair<const char *, QByteArray>> ends{
            {"window close", "close"},
            {"SIGTERM", "SIGTERM"},
            {"SIGHUP", "SIGHUP"},
            {"Ctrl+Q", "ctrl-q"},
            {"exit() on a worker", "exit-thread"},
            {"exit() on the run's own worker", "organize-exit 3"},
            {"exit() on a ghost removal's own worker", "ghosts-exit 2"},
            {"two exit() at once", "exit-two"},
        };
        for (const auto &[name, end] : ends) {
            QTest::addRow("%s, waiting for the lock", name) << end << false;
            QTest::addRow("%s, waiting for room", name) << end << true;
        }
    }
    void everyEndKeepsTheEntriesThatWait()
    {
        QFETCH(QByteArray, end);
        QFETCH(bool, waitsForRoom);
        EndingHome home;
        QuitRunProgram program(home.environment(), QStringLiteral("idle"), 0);
        QVERIFY(program.waitForLine("ready", 20000));

        // Another copy of the program keeps the lock, or the disk is full.
        std::unique_ptr<FileLock> held;
        if (waitsForRoom) {
            QVERIFY(limitFileSize(program.processId(), 16));
        } else {
            held = std::make_unique<FileLock>(home.historyFolder() + QStringLiteral("/history.json.lock"));
            QCOMPARE(held->lock(0), FileLock::State::Locked);
        }
        program.tell("record");
        QVERIFY(program.waitForLine("recorded", 5000));
        if (waitsForRoom) {
            QVERIFY(program.waitForLine("history not saved", 5000));
            // The user freed some space.
            QVERIFY(limitFileSize(program.processId(), 0));
        }

        if (end.startsWith("SIG"))
            QVERIFY(program.signal(end == "SIGTERM" ? SIGTERM : SIGHUP));
        else
            program.tell(end);
        QVERIFY(program.waitForEnd(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), end.startsWith("exit") || end.contains("-exit") ? 1 : 0);

        held.reset();
        const QStringList titles = home.titles();
        QVERIFY2(titles.contains(QStringLiteral("Recorded by the test")), qPrintable(titles.join(", ")));
        // The run that ended the process from its own worker recorded the two files it had moved.
        if (end.startsWith("organize-exit"))
            QVERIFY2(titles.contains(QStringLiteral("Organized 2 of %1 files").arg(PictureCount)),
                     qPrintable(titles.join(", ")));
        // The ghost removal that ended it recorded the one file it had moved, once.
        if (end.startsWith("ghosts-exit")) {
            QCOMPARE(titles.count(QStringLiteral("Removed ghost files of Aa")), 1);
            QCOMPARE(titles.size(), 2);
        }
    }

    // A full home: an organize (renames need no room) cannot record its entry, and the reserve is spent. Closing the
    // window says so and waits: Try Again asks again while the disk is full; once room came back, Quit Anyway
    // ends with the entry written.
    void aFullHomeSaysWhatItCannotWriteBeforeTheEnd()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small home needs root");
        FixtureTree outside;
        const QString root = outside.folder(QStringLiteral("home"));
        TestMounts mounts(QFile::encodeName(outside.root()));
        if (const int error = mounts.tmpfs(QFile::encodeName(root), "size=24m"); error != 0)
            QSKIP(qPrintable(QStringLiteral("no tmpfs: %1").arg(qt_error_string(error))));
        EndingHome home(root);
        QuitRunProgram program(home.environment(), QStringLiteral("idle"), 0);
        QVERIFY(program.waitForLine("ready", 20000));

        const QString filler = root + QStringLiteral("/filler");
        QVERIFY(fillToTheLastByte(filler));
        // A reserve spent earlier: its room is taken too.
        QFile::remove(home.historyFolder() + QStringLiteral("/disk-space-reserve"));
        QVERIFY(fillToTheLastByte(filler));

        program.tell("organize");
        QVERIFY(program.waitForLine("history not saved", 20000));
        // Nothing beside the file either: the alert promises nothing an end would break.
        QVERIFY(program.waitForLine("history kept in memory", 5000));
        program.tell("close");
        const QByteArray asks = program.waitForLineStarting("asks: ", 10000);
        QVERIFY2(asks.startsWith("asks: 1 activity history entry couldn't be saved. | Couldn't write "),
                 asks.constData());
        QVERIFY2(asks.contains("history.json: No space left on device"), asks.constData());
        QVERIFY(program.isRunning());

        program.tell("choose Try Again");
        const QByteArray again = program.waitForLineStarting("asks: ", 10000);
        QVERIFY(!again.isEmpty());
        QVERIFY(program.isRunning());

        QVERIFY(QFile::remove(filler));
        program.tell("choose Quit Anyway");
        QVERIFY(program.waitForEnd(20000));
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(home.titles(), QStringList{QStringLiteral("Organized %1 files").arg(PictureCount)});
    }

    // A home with blocks free but no inode left, an organize in progress (renames need no inode), then SIGTERM: the
    // run's entry cannot go into a new file, so the space reserve's own inode holds it, and the next start has it.
    void anEndWithNoInodeLeftKeepsTheRunsEntry()
    {
        if (::geteuid() != 0)
            QSKIP("mounting a small home needs root");
        FixtureTree outside;
        const QString root = outside.folder(QStringLiteral("home"));
        TestMounts mounts(QFile::encodeName(outside.root()));
        if (const int error = mounts.tmpfs(QFile::encodeName(root), "size=24m,nr_inodes=400"); error != 0)
            QSKIP(qPrintable(QStringLiteral("no tmpfs: %1").arg(qt_error_string(error))));
        EndingHome home(root);
        QuitRunProgram program(home.environment(), QStringLiteral("idle"), 200);
        QVERIFY(program.waitForLine("ready", 20000));
        QVERIFY(program.waitForLine("history loaded", 20000));
        // Made as the history was read.
        QVERIFY(QFileInfo::exists(home.historyFolder() + QStringLiteral("/disk-space-reserve")));

        const QString filler = root + QStringLiteral("/filler");
        QVERIFY(QDir().mkpath(filler));
        for (int n = 0; QFile(filler + u'/' + QString::number(n)).open(QIODevice::WriteOnly); ++n) { }
        struct statvfs space
        {
        };
        QVERIFY(::statvfs(QFile::encodeName(root).constData(), &space) == 0);
        QCOMPARE(space.f_favail, fsfilcnt_t(0));
        QVERIFY(space.f_bavail > 0);

        program.tell("organize");
        QVERIFY(program.waitForLine("running", 20000));
        QVERIFY(program.signal(SIGTERM));
        QVERIFY(program.waitForEnd(20000));
        QCOMPARE(program.exitCode(), 0);

        QVERIFY(QDir(filler).removeRecursively());
        const QStringList titles = home.titles();
        QVERIFY2(titles.size() == 1 && titles.first().startsWith(QStringLiteral("Organized ")),
                 qPrintable(titles.join(", ")));
    }

    // A full home whose reserve stands: the entry an organize cannot write into the history goes beside it at once,
    // and the alert says so; even a kill, which writes nothing, then keeps it for the next start.
    void anEntryKeptBesideTheHistoryOutlivesAKill()
    {
        EndingHome home;
        home.write(QStringLiteral(".local/share/Quillmere/history.json"),
                   HistoryFixture::encoded(HistoryFixture::numberedList(40)));
        QuitRunProgram program(home.environment(), QStringLiteral("idle"), 0);
        QVERIFY(program.waitForLine("ready", 20000));
        QVERIFY(program.waitForLine("history loaded", 20000));
        // Room for the entry beside the file, not for the whole file.
        QVERIFY(limitFileSize(program.processId(), 4096));
        program.tell("record");
        QVERIFY(program.waitForLine("history not saved", 5000));
        QVERIFY(program.waitForLine("history kept beside", 5000));
        program.signal(SIGKILL);
        QVERIFY(program.waitForEnd(5000));
        QVERIFY2(home.titles().contains(QStringLiteral("Recorded by the test")), qPrintable(home.titles().join(", ")));
    }

    // The GUI thread waits in a call a signal does not cut short: a logout still ends the program, and what it
    // recorded is kept.
    void aSignalEndsAProgramWhoseWindowIsStuck_data()
    {
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM};
        QTest::newRow("logout") << QList<int>{SIGTERM, SIGHUP};
    }
    void aSignalEndsAProgramWhoseWindowIsStuck()
    {
        QFETCH(QList<int>, signalNumbers);
#ifdef QUILLMERE_SANITIZE_THREAD
        QSKIP("ThreadSanitizer holds a signal caught in a read() until that read returns, which a stalled one never "
              "does");
#endif
        EndingHome home;
        QuitRunProgram program(home.environment(), QStringLiteral("idle"), 0);
        QVERIFY(program.waitForLine("ready", 20000));
        program.tell("record");
        QVERIFY(program.waitForLine("recorded", 5000));
        program.tell("stall");
        QVERIFY(program.waitForLine("stalled", 5000));
        for (const int signalNumber : signalNumbers)
            program.signal(signalNumber);
        QVERIFY(program.waitForEnd(4 * TerminationSignals::GraceMs));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY2(home.titles().contains(QStringLiteral("Recorded by the test")), qPrintable(home.titles().join(", ")));
    }

    // A FIFO at any settings file QSettings reads holds nothing up: the start goes on, says which file it could not
    // read, and ends on a signal.
    void aFifoAtASettingsFileIsSaidAndTheStartGoesOn_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("the program's own") << ".config/Quillmere/Quillmere.ini";
        QTest::newRow("the organization's") << ".config/Quillmere.ini";
        QTest::newRow("the system's, of the program") << "xdg/Quillmere/Quillmere.ini";
        QTest::newRow("the system's, of the organization") << "xdg/Quillmere.ini";
    }
    void aFifoAtASettingsFileIsSaidAndTheStartGoesOn()
    {
        QFETCH(QString, file);
        EndingHome home;
        const QString fifo = home.root() + u'/' + file;
        QVERIFY(QDir().mkpath(QFileInfo(fifo).path()));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("QUILLMERE_TEST_USER_SETTINGS"), QStringLiteral("1"));
        environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), home.root() + QStringLiteral("/xdg"));
        QuitRunProgram program(environment, QStringLiteral("idle"), 0);
        QVERIFY(program.waitForLine("ready", 20000));
        const QByteArray said = program.waitForLineStarting("says: unreadableSettingsMessage | ", 10000);
        QVERIFY2(said.contains(("Couldn't read " + fifo + ": it isn't a regular file").toUtf8()), said.constData());
        program.signal(SIGTERM);
        QVERIFY(program.waitForEnd(10000));
        QCOMPARE(program.exitCode(), 0);
    }

    // However long the history takes to read, the window is there first: the read waits here until the window
    // is up, and it is shown as soon as it is read.
    void theWindowIsShownBeforeTheHistoryIsRead()
    {
        EndingHome home;
        home.write(QStringLiteral(".local/share/Quillmere/history.json"), "[]");
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("QUILLMERE_TEST_HOLD_HISTORY"), QStringLiteral("1"));
        QuitRunProgram program(environment, QStringLiteral("idle"), 0);
        QVERIFY(program.waitForLine("ready", 20000));
        QVERIFY(program.waitForLine("history loading", 5000));
        QTest::qWait(300);
        QVERIFY(!program.hasSaid("history loaded"));
        program.tell("release-history");
        QVERIFY(program.waitForLine("history loaded", 5000));
        QVERIFY(program.signal(SIGTERM));
        QVERIFY(program.waitForEnd(10000));
    }
};

QUILLMERE_TEST(EndsKeepHistoryTest)
#include "tst_EndsKeepHistory.moc"
