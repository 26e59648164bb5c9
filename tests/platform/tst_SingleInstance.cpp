#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/SingleInstance.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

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

        SingleInstance second(runtime.path());
        QVERIFY(!second.claim(0));
        QVERIFY(!second.holdsLock());
        QVERIFY(activated.wait(5000));
        QCOMPARE(activated.count(), 1);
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
        SingleInstance third(runtime.path());
        QSignalSpy activated(&second, &SingleInstance::activationRequested);
        QVERIFY(third.activateRunning());
        QVERIFY(activated.wait(5000));
    }

    void nobodyListeningIsNoHandOver()
    {
        TempFolder runtime;
        SingleInstance lonely(runtime.path());
        QVERIFY(!lonely.activateRunning(200));

        // A copy that is quitting still holds the lock but answers no more: a relaunch waits for it.
        SingleInstance quitting(runtime.path());
        QVERIFY(quitting.acquire());
        quitting.stopListening();
        QVERIFY(!lonely.activateRunning(200));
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
