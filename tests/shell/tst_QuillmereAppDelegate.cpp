#include "TestRegistry.h"

#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "shell/QuillmereAppDelegate.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <csignal>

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
                ::raise(how == QLatin1String("SIGTERM") ? SIGTERM : SIGINT);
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
