/*
 * Checks how FDAService decides whether Full Disk Access is granted by probing two folders under a
 * home path, first in fixture homes on disk and then through ScriptedProbe. Other tests cover
 * caching until a recheck, a recheck when the application becomes active, and grantedAfterPrompt,
 * which needs an earlier "no". They also cover denied and dismissed contexts, whose changes land
 * on a later event-loop turn. Grant polling is driven by an injected clock and a 1 ms interval, so
 * the time limit can be reached without waiting. The last tests cover opening the settings pane
 * through a fake UrlOpener and relaunching through /bin/sh with a fake or real ProcessRunner.
 */
#include "TestRegistry.h"

#include "FakeProcessRunner.h"
#include "FakeUrlOpener.h"
#include "TempFolder.h"
#include "foundation/FDAService.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

using State = FolderAccess::State;

namespace {

// A probe whose answers the test sets, recording every path asked.
struct ScriptedProbe {
    // Both answers default to Missing, which the service treats as granted.
    State safari = State::Missing;
    State mail = State::Missing;
    QStringList asked;

    FDAService::FolderProbe function()
    {
        return [this](const QString &path) {
            asked.append(path);
            // Only a path ending in Library/Safari gets the first answer; every other path,
            // including Library/Mail, gets the second.
            return path.endsWith("/Library/Safari") ? safari : mail;
        };
    }
    void grant() { safari = State::Listable; }
    void deny() { safari = State::Unlistable; }
};

// What a probe folder of a fixture home is.
enum class Fixture { Absent, Folder, File, LockedFolder };

// Folder makes a folder with a child, File puts a plain file at the path, and LockedFolder makes a
// folder with every permission bit removed so it cannot be listed.
void makeFixture(const QString &path, Fixture fixture)
{
    switch (fixture) {
    case Fixture::Absent:
        return;
    case Fixture::Folder:
        QVERIFY(QDir().mkpath(path + "/inside"));
        return;
    case Fixture::File: {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        return;
    }
    case Fixture::LockedFolder:
        QVERIFY(QDir().mkpath(path + "/inside"));
        // An empty Permissions value clears every bit, including the owner's.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        return;
    }
}

// Counts the service's child timers that are running; the polling tests use it to show that at
// most one timer runs and that none is left after polling stops.
int activeTimers(const QObject &owner)
{
    int active = 0;
    for (const QTimer *timer : owner.findChildren<QTimer *>())
        active += timer->isActive() ? 1 : 0;
    return active;
}

} // namespace

Q_DECLARE_METATYPE(State)
Q_DECLARE_METATYPE(Fixture)

class FDAServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Access counts as granted unless the first folder refuses (it is a file or locked) and the
    // second does not list; a missing second folder does not rescue a refusal.
    void probeOfFixtureHomes_data()
    {
        QTest::addColumn<Fixture>("safari");
        QTest::addColumn<Fixture>("mail");
        QTest::addColumn<bool>("granted");
        QTest::newRow("neither folder") << Fixture::Absent << Fixture::Absent << true;
        QTest::newRow("both list") << Fixture::Folder << Fixture::Folder << true;
        QTest::newRow("only Mail lists") << Fixture::Absent << Fixture::Folder << true;
        QTest::newRow("Safari a file, Mail missing") << Fixture::File << Fixture::Absent << false;
        QTest::newRow("Safari a file, Mail lists") << Fixture::File << Fixture::Folder << true;
        QTest::newRow("Safari locked, Mail missing") << Fixture::LockedFolder << Fixture::Absent << false;
        QTest::newRow("Safari locked, Mail lists") << Fixture::LockedFolder << Fixture::Folder << true;
    }
    void probeOfFixtureHomes()
    {
        QFETCH(Fixture, safari);
        QFETCH(Fixture, mail);
        QFETCH(bool, granted);
        // Root can list a folder without permission bits, so the locked rows would not hold and
        // are skipped.
        if ((safari == Fixture::LockedFolder || mail == Fixture::LockedFolder) && ::geteuid() == 0)
            QSKIP("root lists every folder");
        TempFolder home;
        QVERIFY(home.isValid());
        makeFixture(home.path() + "/Library/Safari", safari);
        makeFixture(home.path() + "/Library/Mail", mail);

        FDAService service(home.path(), &FolderAccess::probe);
        QCOMPARE(service.hasFullDiskAccess(), granted);
    }

    // When Library is a file, paths below it probe as Missing rather than as a refusal, so access
    // counts as granted.
    void libraryThatIsAFileHidesBothFolders()
    {
        TempFolder home;
        makeFixture(home.path() + "/Library", Fixture::File);
        QCOMPARE(FolderAccess::probe(home.path() + "/Library/Safari"), State::Missing);
        QVERIFY(FDAService(home.path(), &FolderAccess::probe).hasFullDiskAccess());
    }

    // A listable first folder settles the answer after one probe; in every other row the second
    // folder is asked too, and a refusal from either one with the other missing means no access.
    void probeTakesTheFoldersInOrder_data()
    {
        QTest::addColumn<State>("safari");
        QTest::addColumn<State>("mail");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("asked");
        QTest::newRow("Safari lists: Mail not tried") << State::Listable << State::Unlistable << true << 1;
        QTest::newRow("Safari refuses, Mail lists") << State::Unlistable << State::Listable << true << 2;
        QTest::newRow("Safari refuses, Mail missing") << State::Unlistable << State::Missing << false << 2;
        QTest::newRow("Safari missing, Mail refuses") << State::Missing << State::Unlistable << false << 2;
        QTest::newRow("both missing") << State::Missing << State::Missing << true << 2;
    }
    void probeTakesTheFoldersInOrder()
    {
        QFETCH(State, safari);
        QFETCH(State, mail);
        QFETCH(bool, granted);
        QFETCH(int, asked);
        ScriptedProbe probe{safari, mail, {}};
        FDAService service("/home/ann", probe.function());

        QCOMPARE(service.hasFullDiskAccess(), granted);
        QCOMPARE(probe.asked, QStringList({"/home/ann/Library/Safari", "/home/ann/Library/Mail"}).mid(0, asked));
    }

    // Access that is granted from the first probe is not a grant after a prompt, so a recheck
    // emits no changed signal.
    void firstProbeGrantedRaisesNothing()
    {
        ScriptedProbe probe;
        probe.grant();
        FDAService service("/home/ann", probe.function());
        QSignalSpy changed(&service, &FDAService::changed);
        QVERIFY(service.hasFullDiskAccess());
        service.recheckAccess();
        QCoreApplication::processEvents();
        QVERIFY(!service.grantedAfterPrompt());
        QCOMPARE(changed.count(), 0);
    }

    // The cached "no" survives a second call with no new probe; recheckAccess updates the answer
    // at once, but grantedAfterPrompt only turns true after the event loop runs.
    void cachedAnswerHoldsUntilDropped()
    {
        ScriptedProbe probe;
        probe.deny();
        FDAService service("/home/ann", probe.function());
        QVERIFY(!service.hasFullDiskAccess());
        probe.grant();
        const int asked = probe.asked.size();
        QVERIFY(!service.hasFullDiskAccess());
        QCOMPARE(probe.asked.size(), asked);

        service.recheckAccess();
        QVERIFY(service.hasFullDiskAccess());
        QVERIFY(!service.grantedAfterPrompt());
        QTRY_VERIFY(service.grantedAfterPrompt());
    }

    // Emitting applicationStateChanged with Active triggers a reprobe; unlike a poll that sees the
    // grant, this keeps the denied contexts.
    void activationReprobesAndKeepsDeniedContexts()
    {
        ScriptedProbe probe;
        probe.deny();
        FDAService service("/home/ann", probe.function());
        QVERIFY(!service.hasFullDiskAccess());
        service.markDenied("Smart Cleanup");
        QTRY_VERIFY(service.shouldShowBanner("Smart Cleanup"));

        probe.grant();
        auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
        QVERIFY(app);
        Q_EMIT app->applicationStateChanged(Qt::ApplicationActive);

        QTRY_VERIFY(service.grantedAfterPrompt());
        QCOMPARE(service.deniedContexts(), QSet<QString>{"Smart Cleanup"});
    }

    // markDenied, dismiss and clearDenied each take effect on a later event-loop turn; a dismissed
    // context stays hidden even after it is cleared and denied again, and an unknown context never
    // shows a banner.
    void bannerFollowsTheEventLoopTurn()
    {
        ScriptedProbe probe;
        FDAService service("/home/ann", probe.function());
        service.markDenied("Smart Cleanup");
        QVERIFY(!service.shouldShowBanner("Smart Cleanup"));
        QTRY_VERIFY(service.shouldShowBanner("Smart Cleanup"));

        service.dismiss("Smart Cleanup");
        QVERIFY(service.shouldShowBanner("Smart Cleanup"));
        QTRY_VERIFY(!service.shouldShowBanner("Smart Cleanup"));

        service.clearDenied("Smart Cleanup");
        service.markDenied("Smart Cleanup");
        QTRY_COMPARE(service.deniedContexts(), QSet<QString>{"Smart Cleanup"});
        QVERIFY(!service.shouldShowBanner("Smart Cleanup"));
        QVERIFY(!service.shouldShowBanner("Dashboard"));

        service.clearDenied("Smart Cleanup");
        QTRY_VERIFY(service.deniedContexts().isEmpty());
    }

    void pollWithoutGrantStopsPastTheLimit()
    {
        ScriptedProbe probe;
        probe.deny();
        // now stands in for the clock, so the test moves time by assignment; the 1 ms interval
        // makes ticks come almost at once.
        qint64 now = 0;
        FDAService service("/home/ann", probe.function());
        service.setClock([&now] { return now; });
        service.setGrantPollInterval(1);
        service.startGrantPolling();

        // Exactly 120 s after the start is not past the limit: that tick still probes.
        QTRY_VERIFY(!probe.asked.isEmpty());
        now = FDAService::GrantPollLimitMs;
        const int askedAtLimit = probe.asked.size();
        QTRY_VERIFY(probe.asked.size() > askedAtLimit);
        QVERIFY(service.isGrantPolling());

        // One millisecond past the limit, the next tick stops polling without probing and leaves
        // no timer running.
        now = FDAService::GrantPollLimitMs + 1;
        const int askedBeforeStop = probe.asked.size();
        QTRY_VERIFY(!service.isGrantPolling());
        QCOMPARE(probe.asked.size(), askedBeforeStop);
        QCOMPARE(activeTimers(service), 0);
        QVERIFY(!service.grantedAfterPrompt());
    }

    // The second start restarts the limit window: at 150000 ms, past 120 s from the first start
    // but only 50 s from the second, polling still runs, and it stops only after 100000 plus the
    // limit plus 1.
    void startingTwiceKeepsOneTimerAndRestartsTheLimit()
    {
        ScriptedProbe probe;
        probe.deny();
        qint64 now = 0;
        FDAService service("/home/ann", probe.function());
        service.setClock([&now] { return now; });
        service.setGrantPollInterval(1);
        service.startGrantPolling();
        now = 100000;
        service.startGrantPolling();
        // Starting again reuses the timer instead of adding a second one.
        QCOMPARE(activeTimers(service), 1);

        now = 150000;
        const int asked = probe.asked.size();
        QTRY_VERIFY(probe.asked.size() > asked);
        QVERIFY(service.isGrantPolling());

        now = 100000 + FDAService::GrantPollLimitMs + 1;
        QTRY_VERIFY(!service.isGrantPolling());
    }

    // A poll that sees the grant sets grantedAfterPrompt, clears every denied context and stops,
    // but keeps the dismissed ones.
    void pollThatSeesTheGrantClearsDeniedContexts()
    {
        ScriptedProbe probe;
        probe.deny();
        FDAService service("/home/ann", probe.function());
        service.setGrantPollInterval(1);
        QVERIFY(!service.hasFullDiskAccess());
        service.markDenied("Disk Analyzer");
        service.markDenied("Duplicate Finder");
        service.dismiss("Duplicate Finder");
        QTRY_COMPARE(service.deniedContexts().size(), 2);

        service.startGrantPolling();
        QTRY_VERIFY(!probe.asked.isEmpty());
        probe.grant();

        QTRY_VERIFY(service.grantedAfterPrompt());
        QTRY_VERIFY(service.deniedContexts().isEmpty());
        QVERIFY(!service.isGrantPolling());
        QCOMPARE(service.dismissedContexts(), QSet<QString>{"Duplicate Finder"});
    }

    // With no earlier "no", polling stops on its first "yes" without emitting changed and leaves
    // the denied contexts in place.
    void pollOverAccessGrantedFromTheStartRaisesNothing()
    {
        ScriptedProbe probe; // both folders missing: "yes" from the first probe on, as on most Linux homes
        FakeUrlOpener opener;
        UrlOpener::setInstance(&opener);
        FDAService service("/home/ann", probe.function());
        service.setGrantPollInterval(1);
        service.markDenied("Duplicate Finder");
        QTRY_COMPARE(service.deniedContexts().size(), 1);
        QSignalSpy changed(&service, &FDAService::changed);

        service.openFullDiskAccessSettings();
        // Resets the global opener right after the call so it does not keep pointing at this local
        // object.
        UrlOpener::setInstance(nullptr);
        QTRY_VERIFY(!service.isGrantPolling());
        QCoreApplication::processEvents();
        QVERIFY(!service.grantedAfterPrompt());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(service.deniedContexts(), QSet<QString>{"Duplicate Finder"});
    }

    // Opening the pane reprobes at once, so hasFullDiskAccess is already true; it also opens the
    // settings URL and starts polling.
    void openingSettingsReprobesOpensThePaneAndPolls()
    {
        ScriptedProbe probe;
        probe.deny();
        FakeUrlOpener opener;
        UrlOpener::setInstance(&opener);
        FDAService service("/home/ann", probe.function());
        QVERIFY(!service.hasFullDiskAccess());
        probe.grant();

        service.openFullDiskAccessSettings();
        UrlOpener::setInstance(nullptr);

        QCOMPARE(opener.openedUrls(),
                 QList<QUrl>{QUrl("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles")});
        QVERIFY(service.isGrantPolling());
        QVERIFY(service.hasFullDiskAccess());
        QTRY_VERIFY(service.grantedAfterPrompt());
    }

    // The quit follows whether or not the shell starts.
    void relaunchStartsTheShellThenQuits_data()
    {
        QTest::addColumn<bool>("starts");
        QTest::newRow("shell started") << true;
        QTest::newRow("shell missing") << false;
    }
    void relaunchStartsTheShellThenQuits()
    {
        QFETCH(bool, starts);
        FakeProcessRunner runner;
        runner.setHandler([starts](const FakeProcessRunner::Call &) {
            ProcessResult result;
            result.started = starts;
            return result;
        });
        ScriptedProbe probe;
        FDAService service("/home/ann", probe.function());
        int quits = 0;
        service.setQuitHandler([&quits] { ++quits; });

        // The quit is deferred to the event loop: none right after the call, one after a turn.
        service.relaunchApp();
        QCOMPARE(quits, 0);
        QTRY_COMPARE(quits, 1);

        QCOMPARE(runner.calls().size(), 1);
        const FakeProcessRunner::Call call = runner.calls().constFirst();
        QVERIFY(call.detached);
        QCOMPARE(call.program, "/bin/sh");
        // With sh -c, the argument after the script becomes $0 and the application path becomes
        // $1, so the script receives the path as data.
        QCOMPARE(call.arguments, QStringList({"-c", FDAService::relaunchScript(), "quillmere-relaunch",
                                              QCoreApplication::applicationFilePath()}));
    }

    void relaunchScriptStartsThatVeryFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("blanks and double quotes") << "my \"quoted\" app";
        // Rows use names full of shell quoting and substitution characters.
        QTest::newRow("single quote, dollar, backtick, semicolon") << "it's $(touch pwned); `x` app";
    }
    void relaunchScriptStartsThatVeryFile()
    {
        QFETCH(QString, name);
        TempFolder folder;
        QVERIFY(folder.isValid());
        const QString marker = folder.path() + "/marker";
        const QString program = folder.path() + "/" + name;
        {
            QFile file(program);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The test program writes the $0 it was started with into the marker file.
            file.write("#!/bin/sh\nprintf '%s' \"$0\" > '" + marker.toUtf8() + "'\n");
        }
        QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ExeOwner));

        const QStringList arguments = FDAService::relaunchArguments(program);
        // The script argument must not contain the name, which shows the path is passed only as a
        // separate argument and never spliced into the script.
        QVERIFY(!arguments.at(1).contains(name));
        // Run, not start detached, so the test waits for the shell instead of racing it.
        const ProcessResult result = ProcessRunner::instance().run("/bin/sh", arguments);

        QVERIFY2(result.succeeded(), qPrintable(result.error));
        QFile written(marker);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The marker must hold exactly the program's path, and the missing pwned file shows that
        // no command substitution in the name was run.
        QCOMPARE(QString::fromUtf8(written.readAll()), program);
        QVERIFY(!QFile::exists(folder.path() + "/pwned"));
    }
};

QUILLMERE_TEST(FDAServiceTest)
#include "tst_FDAService.moc"
