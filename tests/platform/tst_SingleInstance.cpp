#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/SingleInstance.h"

#include <QSignalSpy>
#include <QTest>

#include <future>
#include <memory>

namespace {

// A later start, in a thread of its own: the running copy answers from this thread's event loop.
std::future<bool> startLater(const QString &runtime, int waitMs)
{
    return std::async(std::launch::async, [runtime, waitMs] {
        SingleInstance later(runtime);
        return later.claim(waitMs) && later.holdsLock();
    });
}

bool isReady(const std::future<bool> &result)
{
    return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

} // namespace

class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartBringsTheFirstForward()
    {
        TempFolder runtime;
        SingleInstance first(runtime.path());
        QVERIFY(first.claim(0));
        QSignalSpy activated(&first, &SingleInstance::activationRequested);

        std::future<bool> second = startLater(runtime.path(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(isReady(second), 5000);
        QVERIFY(!second.get());
        QCOMPARE(activated.count(), 1);
    }

    // A copy finishing its runs before it ends brings no window forward; a start meanwhile waits for it to
    // end, however long past the usual wait that takes, and then runs.
    void aStartWhileFinishingWaitsAndThenRuns()
    {
        TempFolder runtime;
        auto first = std::make_unique<SingleInstance>(runtime.path());
        QVERIFY(first->claim(0));
        first->setFinishing(true);
        QSignalSpy activated(first.get(), &SingleInstance::activationRequested);

        std::future<bool> second = startLater(runtime.path(), 300);
        QTest::qWait(1500);
        QVERIFY(!isReady(second));
        QCOMPARE(activated.count(), 0);

        first.reset();
        QTRY_VERIFY_WITH_TIMEOUT(isReady(second), 5000);
        QVERIFY(second.get());
    }

    void lockIsFreeAgainOnceTheFirstEnds()
    {
        TempFolder runtime;
        auto first = std::make_unique<SingleInstance>(runtime.path());
        QVERIFY(first->acquire());
        SingleInstance second(runtime.path());
        QVERIFY(!second.acquire());
        first.reset();
        // The socket file of the first is still there; the new holder listens afresh.
        QVERIFY(second.acquire());
        QSignalSpy activated(&second, &SingleInstance::activationRequested);
        std::future<bool> third = startLater(runtime.path(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(isReady(third), 5000);
        QVERIFY(!third.get());
        QCOMPARE(activated.count(), 1);
    }

    void nobodyListeningIsNoHandOver()
    {
        TempFolder runtime;
        SingleInstance lonely(runtime.path());
        QCOMPARE(lonely.activateRunning(200), SingleInstance::Answer::None);

        // A copy that is quitting still holds the lock but answers no more: a relaunch waits for it.
        SingleInstance quitting(runtime.path());
        QVERIFY(quitting.acquire());
        quitting.stopListening();
        QCOMPARE(lonely.activateRunning(200), SingleInstance::Answer::None);
        QVERIFY(!lonely.claim(300));
    }

    void withoutARuntimeFolderTheProgramStillRuns()
    {
        TempFolder runtime;
        SingleInstance nowhere(runtime.path() + "/missing");
        QVERIFY(nowhere.claim(0));
        QVERIFY(!nowhere.holdsLock());
    }
};

QUILLMERE_TEST(SingleInstanceTest)
#include "tst_SingleInstance.moc"
