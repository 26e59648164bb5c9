// The program as a desktop ends it, in processes of its own: a closed terminal, a logout, a display that goes
// away, and a second start while the first finishes. Each organize moves files to another file system, so the
// item in progress is a copy that must end whole.

#include "FixtureTree.h"
#include "QuitRunProgram.h"
#include "TempFolder.h"
#include "TestRegistry.h"
#include "XServer.h"

#include "foundation/HistoryJson.h"
#include "platform/FileName.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

constexpr int FileCount = 120;
constexpr qint64 FileSize = 256 * 1024;

qint64 movedInTitle(const QString &title)
{
    static const QRegularExpression organized(QStringLiteral("^Organized (\\d+)"));
    const QRegularExpressionMatch match = organized.match(title);
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

// A home whose Downloads hold pictures and whose Pictures folder lies on another file system.
class SplitHome
{
public:
    SplitHome()
        : m_pictures(TempFolder::onOtherFileSystem(m_home.root().toUtf8()))
    {
        if (!m_pictures)
            return;
        m_home.file(QStringLiteral(".config/user-dirs.dirs"),
                    QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_PICTURES_DIR=\"") + m_pictures->bytes() + "\"\n");
        for (int i = 0; i < FileCount; ++i)
            m_home.file(QStringLiteral("Dl/p%1.png").arg(i, 3, 10, QLatin1Char('0')), FileSize);
        m_runtime = m_home.folder(QStringLiteral("runtime"));
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool isValid() const { return m_pictures != nullptr; }
    QString pictures() const { return m_pictures->path(); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.root());
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
        // No desktop bus: the inhibitor holds nothing and the run goes on as on a bare X server.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        return environment;
    }

    // Where each picture is now: every one whole in exactly one place, nothing half copied beside them.
    QString checkEveryFileWhole(qint64 *moved) const
    {
        *moved = 0;
        for (int i = 0; i < FileCount; ++i) {
            const QString name = QStringLiteral("p%1.png").arg(i, 3, 10, QLatin1Char('0'));
            const QFileInfo source(m_home.path(QStringLiteral("Dl/") + name));
            const QFileInfo target(pictures() + u'/' + name);
            if (source.exists() == target.exists())
                return name + QStringLiteral(" is in both places or in neither");
            const QFileInfo &there = source.exists() ? source : target;
            if (there.size() != FileSize)
                return name + QStringLiteral(" is not whole");
            if (target.exists())
                ++*moved;
        }
        const QStringList left = QDir(pictures()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString &name : left) {
            if (name.startsWith(u'.'))
                return QStringLiteral("a hidden copy is left: ") + name;
        }
        return {};
    }

    // A run cut short: every file whole in one place, and one history entry that says how many moved and that
    // the organize did not finish.
    QString checkTheRunEndedWhole() const
    {
        qint64 moved = 0;
        if (const QString fault = checkEveryFileWhole(&moved); !fault.isEmpty())
            return fault;
        if (moved == 0 || moved == FileCount)
            return QStringLiteral("the run was not cut short: %1 moved").arg(moved);
        const QList<HistoryEntry> entries = history();
        if (entries.size() != 1)
            return QStringLiteral("%1 history entries").arg(entries.size());
        if (movedInTitle(entries.first().title) != moved || entries.first().success)
            return QStringLiteral("%1 moved, but the history says \"%2\"").arg(moved).arg(entries.first().title);
        return {};
    }

    QList<HistoryEntry> history() const
    {
        QList<HistoryEntry> entries;
        QString error;
        HistoryJson::decode(FixtureTree::contents(m_home.path(QStringLiteral(".local/share/Quillmere/history.json"))),
                            &entries, &error);
        return entries;
    }

private:
    FixtureTree m_home;
    std::unique_ptr<TempFolder> m_pictures;
    QString m_runtime;
};

} // namespace

class ProcessEndsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A closed terminal sends SIGHUP; a logout SIGTERM and then SIGHUP. Either way the copy in progress ends
    // whole, the history says what moved, and the process ends.
    void aSignalEndsAnOrganizeAcrossDisksWhole_data()
    {
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::newRow("closed terminal") << QList<int>{SIGHUP};
        QTest::newRow("logout") << QList<int>{SIGTERM, SIGHUP};
    }
    void aSignalEndsAnOrganizeAcrossDisksWhole()
    {
        QFETCH(QList<int>, signalNumbers);
        SplitHome home;
        if (!home.isValid())
            QSKIP("no second writable file system");
        QuitRunProgram program(home.environment(), QStringLiteral("organize"), 20);
        QVERIFY(program.waitForLine("running", 20000));
        for (const int signalNumber : signalNumbers)
            QVERIFY(program.signal(signalNumber));
        QVERIFY(program.waitForEnd(15000));

        const QString fault = home.checkTheRunEndedWhole();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // The X server goes away mid-run, as at most logouts: the platform ends the process, but only after the
    // copy in progress ended whole and the history was written.
    void aLostDisplayEndsAnOrganizeWhole()
    {
        SplitHome home;
        if (!home.isValid())
            QSKIP("no second writable file system");
        XServer server;
        QVERIFY2(!server.display().isEmpty(), qPrintable(server.error()));
        const QProcessEnvironment environment = server.environmentFor(home.environment());
        QuitRunProgram program(environment, QStringLiteral("organize"), 20);
        QVERIFY(program.waitForLine("running", 20000));
        server.kill();
        QVERIFY(program.waitForEnd(15000));

        const QString fault = home.checkTheRunEndedWhole();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Another library ends the process with exit() mid-run, on the GUI thread or on a thread of its own: the
    // process ends without a crash, with the status asked for, once the copy in progress ended whole and the
    // history says what moved.
    void anExitFromALibraryEndsAnOrganizeWhole_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("GUI thread") << QStringLiteral("gui");
        QTest::newRow("another thread") << QStringLiteral("thread");
    }
    void anExitFromALibraryEndsAnOrganizeWhole()
    {
        QFETCH(QString, where);
        SplitHome home;
        if (!home.isValid())
            QSKIP("no second writable file system");
        QProcessEnvironment environment = home.environment();
        environment.insert(QStringLiteral("QUILLMERE_TEST_EXIT"), where);
        QuitRunProgram program(environment, QStringLiteral("organize"), 20);
        QVERIFY(program.waitForLine("running", 20000));
        QVERIFY(program.waitForEnd(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);

        const QString fault = home.checkTheRunEndedWhole();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // Started again while "Finishing…" shows: the new start waits for the finishing copy to end, then runs.
    void aStartWhileFinishingRunsOnceTheFirstEnds()
    {
        SplitHome home;
        if (!home.isValid())
            QSKIP("no second writable file system");
        QuitRunProgram first(home.environment(), QStringLiteral("organize"), 1500);
        QVERIFY(first.waitForLine("running", 20000));
        QVERIFY(first.signal(SIGTERM));
        QTest::qWait(200);
        QVERIFY(first.isRunning());

        QuitRunProgram second(home.environment(), QStringLiteral("idle"), 0);
        while (first.isRunning()) {
            QVERIFY(!second.hasSaid("ready"));
            first.waitForEnd(50);
        }
        QVERIFY(second.waitForLine("ready", 15000));
        QVERIFY(second.signal(SIGTERM));
        QVERIFY(second.waitForEnd(5000));
        QCOMPARE(home.history().size(), 1);
    }

    // The finishing copy stalls (a hung disk or network home, stood in by SIGSTOP): a new start says in a window
    // what it waits for (the runs' progress while that copy answers, that it does not answer once it stalls),
    // and opens its main window once that copy goes on and ends.
    void aStartWaitingForAStalledCopySaysSoAndRunsOnceItEnds()
    {
        SplitHome home;
        if (!home.isValid())
            QSKIP("no second writable file system");
        QuitRunProgram first(home.environment(), QStringLiteral("organize"), 6000);
        QVERIFY(first.waitForLine("running", 20000));
        QVERIFY(first.signal(SIGTERM));

        QuitRunProgram second(home.environment(), QStringLiteral("idle"), 0);
        const QByteArray heading = "waiting: Quillmere is finishing the earlier run | ";
        const QByteArray note = " | Quillmere opens as soon as that run has ended.";
        const QByteArray progress = second.waitForLineStarting(heading + "Organizing", 5000);
        QVERIFY2(QRegularExpression(QStringLiteral("Organizing files · \\d+ of 120 \\|"))
                     .match(QString::fromUtf8(progress))
                     .hasMatch(),
                 progress.constData());
        QVERIFY(progress.endsWith(note));

        QVERIFY(first.signal(SIGSTOP));
        QVERIFY(second.waitForLine(
            heading + "It does not answer now: it may be waiting for a slow disk or network folder." + note, 10000));
        QTest::qWait(3000);
        QVERIFY(second.isRunning());
        QVERIFY(!second.hasSaid("ready"));

        QVERIFY(first.signal(SIGCONT));
        QVERIFY(first.waitForEnd(15000));
        QVERIFY(second.waitForLine("ready", 15000));
        QVERIFY(second.signal(SIGTERM));
        QVERIFY(second.waitForEnd(5000));
        const QString fault = home.checkTheRunEndedWhole();
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
};

QUILLMERE_TEST(ProcessEndsTest)
#include "tst_ProcessEnds.moc"
