/*
 * Checks that MainThread::post runs a callback from a pool thread on the GUI thread, handing it
 * the receiver, and drops the callback when the receiver guarded by MainThread::guard has been
 * deleted. The deletion test drives both orders of posting and deleting with semaphores. It then
 * uses a marker post to know the dropped call has had its turn. A last test checks the sizes of
 * the two JobPools.
 */
#include "TestRegistry.h"

#include "platform/JobPools.h"
#include "platform/MainThread.h"

#include <QApplication>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <memory>

class MainThreadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void resultArrivesOnTheGuiThread()
    {
        QObject receiver;
        // The QPointer becomes null when the receiver is deleted; post is given it in place of a
        // raw pointer.
        const QPointer<QObject> guarded = MainThread::guard(&receiver);
        QThread *workerThread = nullptr;
        QThread *deliveryThread = nullptr;
        int delivered = 0;
        QObject *deliveredTo = nullptr;

        // The locals are captured by reference; they stay alive because the test waits for
        // delivery and for the job before returning.
        QFuture<void> job = QtConcurrent::run(&JobPools::blocking(), [&, guarded] {
            workerThread = QThread::currentThread();
            const int result = 6 * 7;
            MainThread::post(guarded, [&, result](QObject *alive) {
                deliveryThread = QThread::currentThread();
                deliveredTo = alive;
                delivered = result;
            });
        });

        // QTRY_COMPARE processes events while it waits, which lets the posted call run on this
        // thread, for up to five seconds.
        QTRY_COMPARE_WITH_TIMEOUT(delivered, 42, 5000);
        job.waitForFinished();
        QCOMPARE(deliveryThread, qApp->thread());
        QVERIFY(workerThread != qApp->thread());
        QCOMPARE(deliveredTo, &receiver);
    }

    void deletedReceiverGetsNothing_data()
    {
        QTest::addColumn<bool>("postBeforeDelete");
        QTest::newRow("posted, then receiver deleted") << true;
        QTest::newRow("receiver deleted, then posted") << false;
    }
    void deletedReceiverGetsNothing()
    {
        QFETCH(bool, postBeforeDelete);
        auto *receiver = new QObject;
        const QPointer<QObject> guarded = MainThread::guard(receiver);
        QSemaphore posted;
        QSemaphore receiverDeleted;
        // Shared so that the callback's copy of the counter stays valid however long the callback
        // is kept.
        auto calls = std::make_shared<std::atomic<int>>(0);

        QFuture<void> job = QtConcurrent::run(&JobPools::blocking(), [=, &posted, &receiverDeleted] {
            if (!postBeforeDelete)
                receiverDeleted.acquire();
            MainThread::post(guarded, [calls](QObject *alive) {
                // This would touch a deleted object; the test expects the callback never to run.
                alive->setObjectName("touched");
                ++*calls;
            });
            posted.release();
        });

        if (postBeforeDelete)
            QVERIFY(posted.tryAcquire(1, 5000));
        delete receiver;
        if (!postBeforeDelete) {
            receiverDeleted.release();
            QVERIFY(posted.tryAcquire(1, 5000));
        }
        job.waitForFinished();

        // Queued calls run in order: once this marker has run, the dropped call has had its turn.
        QObject marker;
        bool markerRan = false;
        MainThread::post(MainThread::guard(&marker), [&markerRan](QObject *) { markerRan = true; });
        QTRY_VERIFY_WITH_TIMEOUT(markerRan, 5000);
        QCOMPARE(calls->load(), 0);
    }

    void poolSizes()
    {
        // The blocking pool has at least 16 threads, the utility pool between one and four, and
        // neither is Qt's global pool.
        QVERIFY(JobPools::blocking().maxThreadCount() >= 16);
        QVERIFY(JobPools::utility().maxThreadCount() >= 1);
        QVERIFY(JobPools::utility().maxThreadCount() <= 4);
        QVERIFY(&JobPools::blocking() != QThreadPool::globalInstance());
    }
};

QUILLMERE_TEST(MainThreadTest)
#include "tst_MainThread.moc"
