#include "FakeInhibitPortal.h"
#include "FakeLogind.h"
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "PrivateBus.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "foundation/FileRun.h"
#include "foundation/HistoryJson.h"
#include "foundation/HistoryService.h"
#include "foundation/RunTracker.h"
#include "platform/DesktopSessionInhibitor.h"
#include "shell/QuillmereAppDelegate.h"
#include "shell/UnsavedQuitPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <QThread>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

// The quit's delegate with its keys over a window of its own, the exits it asks for recorded instead of made.
struct QuittingApp
{
    QList<int> exits;
    QuillmereAppDelegate delegate;
    QWidget window;

    QuittingApp()
    {
        QuillmereAppDelegate::setExitFunction([this](int status) { exits.append(status); });
        delegate.applicationWillFinishLaunching();
        delegate.setMainWindow(&window);
    }
    ~QuittingApp() { qApp->removeEventFilter(&delegate); }
};

} // namespace

class QuillmereAppDelegateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup()
    {
        QuillmereAppDelegate::setExitFunction({});
        RunTracker::shared().resume();
    }

    void quitKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("quits");
        QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << true;
        QTest::newRow("ctrl+shift+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("ctrl+alt+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::AltModifier) << true;
        QTest::newRow("plain q") << int(Qt::Key_Q) << int(Qt::NoModifier) << false;
        QTest::newRow("ctrl+w") << int(Qt::Key_W) << int(Qt::ControlModifier) << false;
        QTest::newRow("ctrl+shift+y") << int(Qt::Key_Y) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    }
    void quitKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, quits);

        QList<int> exits;
        QuillmereAppDelegate::setExitFunction([&exits](int status) { exits.append(status); });
        QuillmereAppDelegate delegate;
        delegate.applicationWillFinishLaunching();

        // A modal dialog with a text field has focus: the quit key still ends at once.
        QDialog dialog;
        dialog.setModal(true);
        auto *field = new QLineEdit(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        field->setFocus();
        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // The real exit never returns; the fake sees every later delivery of the same key too.
        QCOMPARE(!exits.isEmpty(), quits);
        QVERIFY(!exits.contains(1));
        QCOMPARE(dialog.isVisible(), true);
        qApp->removeEventFilter(&delegate);
    }

    void terminationHidesDialogsAndExitsSoon()
    {
        QList<int> exits;
        QuillmereAppDelegate::setExitFunction([&exits](int status) { exits.append(status); });
        QuillmereAppDelegate delegate;
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QWidget window;
        window.show();

        delegate.requestTermination();
        QVERIFY(!dialog.isVisible());
        QVERIFY(window.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(exits, QList<int>{0}, 3000);
    }

    // With a run in flight every way of quitting stops it before its next item and ends the process only
    // once the run has ended and its finish was applied; a second request meanwhile changes nothing.
    void quitWaitsForTheRunInFlight_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Q") << "key";
        QTest::newRow("quit request") << "request";
        QTest::newRow("SIGTERM") << "SIGTERM";
        QTest::newRow("SIGINT") << "SIGINT";
        // A closed terminal.
        QTest::newRow("SIGHUP") << "SIGHUP";
        // A logout: the session's scope sends SIGTERM, then SIGHUP.
        QTest::newRow("SIGTERM then SIGHUP") << "SIGTERM SIGHUP";
    }
    void quitWaitsForTheRunInFlight()
    {
        QFETCH(QString, how);
        QList<int> exits;
        bool finishApplied = false;
        QuillmereAppDelegate::setExitFunction([&](int status) {
            // The run's end came first.
            QVERIFY(finishApplied);
            exits.append(status);
        });
        QuillmereAppDelegate delegate;
        delegate.applicationWillFinishLaunching();
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        FileRun run;
        QSemaphore permits;
        std::atomic<int> done{0};
        QVERIFY(run.start(0, QStringLiteral("Moving files"), 100, [&](RunControl &control) -> FileRun::Finish {
            while (done < 100 && !control.stopRequested()) {
                permits.acquire();
                control.setDone(++done);
            }
            return [&finishApplied] { finishApplied = true; };
        }));
        permits.release(3);
        QTRY_COMPARE(done.load(), 3);

        const auto quit = [&] {
            if (how == QLatin1String("key"))
                QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            else if (how == QLatin1String("request"))
                delegate.requestTermination();
            else
                for (const QString &name : how.split(u' ')) {
                    const int signalNumber = name == QLatin1String("SIGTERM") ? SIGTERM
                        : name == QLatin1String("SIGINT")                     ? SIGINT
                                                                              : SIGHUP;
                    ::raise(signalNumber);
                }
        };
        quit();
        QTRY_VERIFY(delegate.isFinishing());
        QVERIFY(run.isStopping());
        QTest::qWait(100);
        quit();
        QTest::qWait(50);
        QVERIFY(exits.isEmpty());
        QVERIFY(window.isVisible());

        permits.release(1);
        QTRY_COMPARE_WITH_TIMEOUT(exits, QList<int>{0}, 5000);
        // The item in progress ended; none after it began.
        QCOMPARE(done.load(), 4);
        QVERIFY(!run.isRunning());
        qApp->removeEventFilter(&delegate);
    }

    // While a run changes files the desktop is asked, in the run's words, not to end the session, shut down or
    // sleep; a shutdown the system announces anyway is a quit that waits for the item in progress, and the run's
    // end lets everything go.
    void theDesktopIsAskedToWaitWhileARunChangesFiles()
    {
        PrivateBus bus;
        if (!bus.isValid())
            QSKIP("dbus-daemon cannot be started");
        struct Buses
        {
            ~Buses()
            {
                SessionInhibitor::setInstance(nullptr);
                QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
                QDBusConnection::disconnectFromBus(QStringLiteral("program"));
            }
        } buses;
        const QDBusConnection services = QDBusConnection::connectToBus(bus.address(), QStringLiteral("stand-ins"));
        const QDBusConnection program = QDBusConnection::connectToBus(bus.address(), QStringLiteral("program"));
        FakeInhibitPortal portal;
        FakeLogind logind;
        QVERIFY(portal.publish(services));
        QVERIFY(logind.publish(services));
        DesktopSessionInhibitor inhibitor(program, program);
        SessionInhibitor::setInstance(&inhibitor);

        QList<int> exits;
        QuillmereAppDelegate::setExitFunction([&exits](int status) { exits.append(status); });
        QuillmereAppDelegate delegate;
        delegate.applicationWillFinishLaunching();
        FileRun run;
        QSemaphore permits;
        QVERIFY(run.start(0, QStringLiteral("Moving files"), 100, [&](RunControl &control) -> FileRun::Finish {
            for (int done = 0; done < 100 && !control.stopRequested(); control.setDone(++done))
                permits.acquire();
            return {};
        }));
        QTRY_COMPARE(portal.calls().size(), 1);
        QCOMPARE(portal.calls().first().options.value(QStringLiteral("reason")).toString(),
                 QStringLiteral("Moving files in progress"));
        QTRY_COMPARE(logind.heldLocks(), 1);

        logind.sendPrepareForShutdown(true);
        QTRY_VERIFY(delegate.isFinishing());
        QVERIFY(run.isStopping());
        QVERIFY(exits.isEmpty());
        permits.release(1);
        QTRY_COMPARE_WITH_TIMEOUT(exits, QList<int>{0}, 5000);
        QTRY_COMPARE(portal.openHandles(), QStringList());
        QTRY_COMPARE(logind.heldLocks(), 0);
        qApp->removeEventFilter(&delegate);
    }

    // A library that ends the process with exit() (the display went away, or any other, on any thread) gets no
    // event loop back: the runs end their item and record it on their workers, and the history is written right
    // there, without a widget, a signal or a queued call.
    void runsEndAndRecordBeforeAnExitFromALibrary_data()
    {
        QTest::addColumn<bool>("fromAnotherThread");
        QTest::newRow("GUI thread") << false;
        QTest::newRow("another thread") << true;
    }
    void runsEndAndRecordBeforeAnExitFromALibrary()
    {
        QFETCH(bool, fromAnotherThread);
        FileRun run;
        QSemaphore permits;
        std::atomic<bool> finishApplied{false};
        std::atomic<int> recordedDone{-1};
        QVERIFY(run.start(0, QStringLiteral("Moving files"), 100, [&](RunControl &control) -> FileRun::Finish {
            int done = 0;
            while (done < 100 && !control.stopRequested()) {
                permits.acquire();
                control.setDone(++done);
            }
            HistoryService::shared().record(HistoryEntry::make(HistoryEntry::Kind::Organize,
                                                               QStringLiteral("Moved %1").arg(done), {}, done, false));
            recordedDone = done;
            return [&] { finishApplied = true; };
        }));
        permits.release(3);
        QTRY_COMPARE(run.done(), 3);
        QObject context;
        int told = 0;
        connect(&RunTracker::shared(), &RunTracker::changed, &context, [&told] { ++told; });
        connect(&run, &FileRun::runningChanged, &context, [&told] { ++told; });
        connect(&HistoryService::shared(), &HistoryService::entriesChanged, &context, [&told] { ++told; });

        std::thread release([&permits] {
            QThread::msleep(100);
            permits.release(1);
        });
        bool acted = false;
        if (fromAnotherThread)
            std::thread([&acted] { acted = QuillmereAppDelegate::finishRunsBeforeExit(); }).join();
        else
            acted = QuillmereAppDelegate::finishRunsBeforeExit();
        release.join();
        QVERIFY(acted);
        QCOMPARE(recordedDone.load(), 4);
        QVERIFY(!finishApplied);
        QCOMPARE(told, 0);
        // A run asked for from now on is refused: the process is ending.
        FileRun late;
        QVERIFY(!late.start(0, QStringLiteral("Moving files"), 1, [](RunControl &) -> FileRun::Finish { return {}; }));

        QList<HistoryEntry> written;
        QString error;
        QVERIFY(HistoryJson::decode(FixtureTree::contents(HistoryService::shared().filePath()), &written, &error));
        QVERIFY(!written.isEmpty());
        QCOMPARE(written.first().title, QStringLiteral("Moved 4"));
        // The worker's end still reaches the run on the next turn.
        QTRY_VERIFY(!run.isRunning());
    }

    // What the quit cannot write (a full disk) is said before the end when the user asked for the quit: how many
    // entries and why, and Try Again asks again while the disk is still full, then ends once it wrote. A signal or a
    // logout cannot wait for an answer: the end comes at once, with what it could write.
    void aQuitSaysWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("asks");
        QTest::newRow("quit request") << "request" << true;
        QTest::newRow("Ctrl+Q") << "key" << true;
        QTest::newRow("SIGTERM") << "SIGTERM" << false;
        QTest::newRow("SIGHUP") << "SIGHUP" << false;
    }
    void aQuitSaysWhatItCannotWrite()
    {
        QFETCH(QString, how);
        QFETCH(bool, asks);
        QuittingApp app;
        const QList<int> &exits = app.exits;
        QuillmereAppDelegate &delegate = app.delegate;
        QWidget &window = app.window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        HistoryService &history = HistoryService::shared();
        QTRY_VERIFY(history.isSettled());
        const HistoryEntry entry =
            HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Organized 7 files"), {}, 7, true);
        {
            const FileSizeLimit full(16);
            QVERIFY(full.isSet());
            history.record(entry);
            if (how == QLatin1String("request"))
                delegate.requestTermination();
            else if (how == QLatin1String("key"))
                QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
            else
                ::raise(how == QLatin1String("SIGTERM") ? SIGTERM : SIGHUP);
            if (!asks) {
                QTRY_COMPARE(exits, QList<int>{0});
                QVERIFY(!delegate.unsavedPrompt());
                QCOMPARE(history.unsavedCount(), 1);
                QCOMPARE(history.writeNow(), HistoryService::Write::Failed);
            } else {
                QTRY_VERIFY(delegate.unsavedPrompt());
                const QPointer<UnsavedQuitPrompt> first = delegate.unsavedPrompt();
                QVERIFY(exits.isEmpty());
                QCOMPARE(first->text(), QStringLiteral("1 activity history entry couldn't be saved."));
                QVERIFY2(first->informativeText().startsWith(QStringLiteral("Couldn't write ") + history.filePath()),
                         qPrintable(first->informativeText()));
                // The advice is the cause's: a size limit, which no room lifts.
                QVERIFY2(
                    first->informativeText().contains(UnsavedQuitPrompt::advice(FailureCauses::Cause::FileTooLarge)),
                    qPrintable(first->informativeText()));
                QVERIFY(window.isVisible());
                first->tryAgainButton()->click();
                QTRY_VERIFY(delegate.unsavedPrompt() && delegate.unsavedPrompt() != first);
                QVERIFY(exits.isEmpty());
            }
        }
        // Room again.
        if (asks) {
            delegate.unsavedPrompt()->tryAgainButton()->click();
            QTRY_COMPARE(exits, QList<int>{0});
        } else {
            QCOMPARE(history.writeNow(), HistoryService::Write::Written);
        }
        QCOMPARE(history.unsavedCount(), 0);
        QList<HistoryEntry> written;
        QString error;
        QVERIFY(HistoryJson::decode(FixtureTree::contents(history.filePath()), &written, &error));
        QCOMPARE(written.first().id, entry.id);
    }

    // The other answers: Quit Anyway ends with what cannot be written; Cancel leaves the program as it was (a run
    // may start again), and a later quit with room ends at once. Settings the disk did not take are said the same way.
    void theQuestionsOtherAnswers_data()
    {
        QTest::addColumn<QString>("unsaved");
        QTest::addColumn<QString>("answer");
        QTest::newRow("history, Quit Anyway") << "history"
                                              << "Quit Anyway";
        QTest::newRow("history, Cancel") << "history"
                                         << "Cancel";
        QTest::newRow("settings, Quit Anyway") << "settings"
                                               << "Quit Anyway";
        QTest::newRow("settings, Cancel") << "settings"
                                          << "Cancel";
    }
    void theQuestionsOtherAnswers()
    {
        QFETCH(QString, unsaved);
        QFETCH(QString, answer);
        TestSettings settings;
        QList<int> exits;
        QuillmereAppDelegate::setExitFunction([&exits](int status) { exits.append(status); });
        QuillmereAppDelegate delegate;
        QWidget window;
        delegate.setMainWindow(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        HistoryService &history = HistoryService::shared();
        QTRY_VERIFY(history.isSettled());
        {
            const FileSizeLimit full(16);
            QVERIFY(full.isSet());
            if (unsaved == QLatin1String("history"))
                history.record(HistoryEntry::make(HistoryEntry::Kind::Cleanup, QStringLiteral("Cleaned"), {}, 1, true));
            else
                settings.store().setString(QStringLiteral("settings.note"), QStringLiteral("kept in memory"));
            delegate.requestTermination();
            QTRY_VERIFY(delegate.unsavedPrompt());
            QCOMPARE(delegate.unsavedPrompt()->text(),
                     unsaved == QLatin1String("history") ? QStringLiteral("1 activity history entry couldn't be saved.")
                                                         : QStringLiteral("Your settings couldn't be saved."));
            QAbstractButton *button = answer == QLatin1String("Cancel") ? delegate.unsavedPrompt()->cancelButton()
                                                                        : delegate.unsavedPrompt()->quitAnywayButton();
            button->click();
            QTRY_VERIFY(!delegate.unsavedPrompt());
            QCOMPARE(exits, answer == QLatin1String("Cancel") ? QList<int>() : QList<int>{0});
        }
        if (answer == QLatin1String("Cancel")) {
            QVERIFY(window.isVisible());
            FileRun later;
            QVERIFY(
                later.start(0, QStringLiteral("Moving files"), 1, [](RunControl &) -> FileRun::Finish { return {}; }));
            QTRY_VERIFY(!later.isRunning());
            delegate.requestTermination();
            QTRY_COMPARE(exits, QList<int>{0});
            QVERIFY(!delegate.unsavedPrompt());
            QVERIFY(!settings.store().hasUnsavedChanges());
        }
        history.writeNow();
        QCOMPARE(history.unsavedCount(), 0);
    }

    // Try Again while the write still fails (a size limit) asks the same question again over the window the user is in
    // (the sheet open there, else the window), never over the question that is closing; each answer to the new one
    // holds, and the quit key still works after it.
    void tryAgainAsksAgainWhereTheUserIs_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("answer");
        for (const char *where : {"window", "sheet"}) {
            for (const char *answer : {"Quit Anyway", "Cancel"})
                QTest::addRow("%s, %s", where, answer) << QString::fromLatin1(where) << QString::fromLatin1(answer);
        }
    }
    void tryAgainAsksAgainWhereTheUserIs()
    {
        QFETCH(QString, where);
        QFETCH(QString, answer);
        TestSettings settings;
        QuittingApp app;
        const QList<int> &exits = app.exits;
        QuillmereAppDelegate &delegate = app.delegate;
        QWidget &window = app.window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QDialog sheet(&window);
        QWidget *userIsIn = &window;
        if (where == QLatin1String("sheet")) {
            sheet.setWindowModality(Qt::WindowModal);
            sheet.show();
            userIsIn = &sheet;
        }
        // A window counts as active while its sheet has the focus: the keys go to the focus window.
        QTRY_COMPARE(QGuiApplication::focusWindow(), userIsIn->windowHandle());
        QTRY_VERIFY(HistoryService::shared().isSettled());
        const FileSizeLimit full(16);
        QVERIFY(full.isSet());
        settings.store().setString(QStringLiteral("settings.note"), QStringLiteral("kept in memory"));
        // Keys as the window system delivers them: to the window with the focus.
        const auto press = [](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QWindow *focused = QGuiApplication::focusWindow();
            QVERIFY(focused);
            QTest::keyClick(focused, key, modifiers);
        };

        press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(delegate.unsavedPrompt());
        const QPointer<UnsavedQuitPrompt> first = delegate.unsavedPrompt();
        QTRY_COMPARE(QApplication::activeWindow(), first.data());
        // Under a size limit Try Again is no default answer (Return cancels), but it can still be chosen.
        QCOMPARE(QApplication::focusWidget(), first->cancelButton());
        first->tryAgainButton()->click();
        QTRY_VERIFY(delegate.unsavedPrompt() && delegate.unsavedPrompt() != first);
        const QPointer<UnsavedQuitPrompt> again = delegate.unsavedPrompt();
        QTRY_VERIFY(!first);
        QVERIFY(again);
        QVERIFY(again->isVisible());
        QCOMPARE(again->parentWidget(), userIsIn);
        QTRY_COMPARE(QApplication::activeWindow(), again.data());
        QCOMPARE(QApplication::focusWidget(), again->defaultAnswer());
        QVERIFY(exits.isEmpty());

        if (answer == QLatin1String("Quit Anyway")) {
            again->quitAnywayButton()->click();
            QTRY_COMPARE(exits, QList<int>{0});
            return;
        }
        press(Qt::Key_Escape);
        QTRY_VERIFY(!again);
        QVERIFY(!delegate.unsavedPrompt());
        QVERIFY(exits.isEmpty());
        QTRY_COMPARE(QApplication::activeWindow(), userIsIn);
        // Still nothing can be written: the quit key asks once more, and this time the quit goes ahead.
        press(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(delegate.unsavedPrompt());
        QCOMPARE(delegate.unsavedPrompt()->parentWidget(), userIsIn);
        delegate.unsavedPrompt()->quitAnywayButton()->click();
        QTRY_COMPARE(exits, QList<int>{0});
    }

    void quitWithNoRunInFlightStaysImmediate()
    {
        QList<int> exits;
        QuillmereAppDelegate::setExitFunction([&exits](int status) { exits.append(status); });
        QuillmereAppDelegate delegate;
        delegate.applicationWillFinishLaunching();
        FileRun idle;
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        QVERIFY(!exits.isEmpty());
        QVERIFY(!delegate.isFinishing());
        qApp->removeEventFilter(&delegate);
    }
};

QUILLMERE_TEST(QuillmereAppDelegateTest)
#include "tst_QuillmereAppDelegate.moc"
