/*
 * Drives a file run one item at a time with a semaphore, so the finishing note can be checked at a
 * known point: hidden while the run works, shown by stopAll with its notification role and
 * progress detail, and hidden once the run ends.
 */
#include "TestRegistry.h"

#include "foundation/FileRun.h"
#include "foundation/RunTracker.h"
#include "shell/FinishingNote.h"

#include <QAccessible>
#include <QSemaphore>
#include <QTest>

// The note a quit shows while runs end their item: a screen reader speaks it as a notification when it appears.
class FinishingNoteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // stopAll changes the shared tracker, so it is resumed for later tests.
    void cleanup() { RunTracker::shared().resume(); }

    void anAlertThatSaysWhatIsBeingFinished()
    {
        QWidget window;
        window.resize(900, 600);
        auto *note = new FinishingNote(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        FileRun run;
        QSemaphore permits;
        // Each item waits for a permit, so the test decides how many finish; a stop is seen only
        // after the pending item gets its permit.
        QVERIFY(run.start(0, QStringLiteral("Organizing files"), 60000, [&](RunControl &control) -> FileRun::Finish {
            for (int done = 0; done < 60000 && !control.stopRequested(); control.setDone(++done))
                permits.acquire();
            return {};
        }));
        permits.release(1234);
        QTRY_COMPARE(run.done(), 1234);
        QVERIFY(note->isHidden());

        RunTracker::shared().stopAll();
        QVERIFY(note->isVisible());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(note);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::Notification);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Finishing…"));
        QVERIFY(note->detailText().startsWith(QStringLiteral("Organizing files · 1,234 of 60,000\n")));
        QCOMPARE(accessible->text(QAccessible::Description), note->detailText());

        // The item in progress ends, and the note goes with the run.
        permits.release(1);
        QTRY_VERIFY(!run.isRunning());
        QVERIFY(note->isHidden());
    }
};

QUILLMERE_TEST(FinishingNoteTest)
#include "tst_FinishingNote.moc"
