#include "TempFolder.h"
#include "TestRegistry.h"

#include "platform/SingleInstance.h"

#include <QLocalServer>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <memory>

namespace {

// A copy that holds the lock and takes questions on its socket but never answers them (stopped by a hung disk or
// a network home); or, without the socket, a copy that is just quitting.
class StalledCopy
{
public:
    StalledCopy(const SingleInstance &paths, bool listening)
    {
        m_lock = ::open(paths.lockPath().toUtf8().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock >= 0 && ::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
            end();
        if (listening) {
            QLocalServer::removeServer(paths.socketPath());
            m_server.listen(paths.socketPath());
        }
    }
    ~StalledCopy() { end(); }

    bool holdsLock() const { return m_lock >= 0; }
    void end()
    {
        m_server.close();
        if (m_lock >= 0)
            ::close(m_lock);
        m_lock = -1;
    }

private:
    int m_lock = -1;
    QLocalServer m_server;
};

} // namespace

// The running copy and a later start, both on the test's event loop: the wait never blocks it.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartBringsTheFirstForward()
    {
        TempFolder runtime;
        SingleInstance first(runtime.path());
        QVERIFY(first.claim());
        QSignalSpy activated(&first, &SingleInstance::activationRequested);

        SingleInstance second(runtime.path());
        QSignalSpy handedOver(&second, &SingleInstance::handedOver);
        QSignalSpy claimed(&second, &SingleInstance::claimed);
        QVERIFY(!second.claim());
        QVERIFY(handedOver.wait(5000));
        QCOMPARE(activated.count(), 1);
        QCOMPARE(claimed.count(), 0);
        QVERIFY(!second.holdsLock());
    }

    // A copy finishing its runs before it ends brings no window forward; a start meanwhile learns what its runs
    // are doing, waits for it to end however long that takes, and then runs.
    void aStartWhileFinishingHearsItsProgressAndRunsOnceItEnds()
    {
        TempFolder runtime;
        auto first = std::make_unique<SingleInstance>(runtime.path());
        QVERIFY(first->claim());
        first->setFinishing(true);
        QStringList progress{QStringLiteral("Organizing files · 120 of 300"), QStringLiteral("Cleaning · 3 of 9")};
        first->setFinishingProgress([&progress] { return progress; });
        QSignalSpy activated(first.get(), &SingleInstance::activationRequested);

        SingleInstance second(runtime.path());
        QSignalSpy claimed(&second, &SingleInstance::claimed);
        QSignalSpy handedOver(&second, &SingleInstance::handedOver);
        QVERIFY(!second.claim());
        QCOMPARE(second.holder(), SingleInstance::Holder::Asked);
        QTRY_COMPARE_WITH_TIMEOUT(second.holder(), SingleInstance::Holder::Finishing, 5000);
        QCOMPARE(second.holderProgress(), progress);

        progress = {QStringLiteral("Organizing files · 121 of 300")};
        QTRY_COMPARE_WITH_TIMEOUT(second.holderProgress(), progress, 5000);
        QTest::qWait(2500);
        QCOMPARE(claimed.count(), 0);
        QCOMPARE(handedOver.count(), 0);
        QCOMPARE(activated.count(), 0);

        first.reset();
        QVERIFY(claimed.wait(5000));
        QVERIFY(second.holdsLock());
        QCOMPARE(handedOver.count(), 0);
    }

    // A copy that does not answer (stalled) or cannot (quitting) is waited for past any time limit: the start
    // says so and runs once that copy has ended.
    void aCopyThatDoesNotAnswerIsWaitedFor_data()
    {
        QTest::addColumn<bool>("listening");
        QTest::addColumn<SingleInstance::Holder>("holder");
        QTest::newRow("stalled") << true << SingleInstance::Holder::NotAnswering;
        QTest::newRow("quitting") << false << SingleInstance::Holder::Closing;
    }
    void aCopyThatDoesNotAnswerIsWaitedFor()
    {
        QFETCH(bool, listening);
        QFETCH(SingleInstance::Holder, holder);
        TempFolder runtime;
        SingleInstance second(runtime.path());
        StalledCopy first(second, listening);
        QVERIFY(first.holdsLock());
        QSignalSpy claimed(&second, &SingleInstance::claimed);
        QSignalSpy handedOver(&second, &SingleInstance::handedOver);
        QVERIFY(!second.claim());
        QTRY_COMPARE_WITH_TIMEOUT(second.holder(), holder, 5000);
        QVERIFY(second.holderProgress().isEmpty());
        QTest::qWait(2500);
        QCOMPARE(claimed.count(), 0);
        QCOMPARE(handedOver.count(), 0);

        first.end();
        QVERIFY(claimed.wait(5000));
        QVERIFY(second.holdsLock());
    }

    void aStartThatStopsWaitingHearsNoMore()
    {
        TempFolder runtime;
        auto first = std::make_unique<SingleInstance>(runtime.path());
        QVERIFY(first->claim());
        first->setFinishing(true);
        SingleInstance second(runtime.path());
        QSignalSpy claimed(&second, &SingleInstance::claimed);
        QSignalSpy changed(&second, &SingleInstance::waitChanged);
        QVERIFY(!second.claim());
        QVERIFY(changed.wait(5000));
        second.stopWaiting();
        first.reset();
        QTest::qWait(1500);
        QCOMPARE(claimed.count(), 0);
        QVERIFY(!second.holdsLock());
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
        SingleInstance third(runtime.path());
        QSignalSpy handedOver(&third, &SingleInstance::handedOver);
        QVERIFY(!third.claim());
        QVERIFY(handedOver.wait(5000));
        QCOMPARE(activated.count(), 1);
    }

    void withoutARuntimeFolderTheProgramStillRuns()
    {
        TempFolder runtime;
        SingleInstance nowhere(runtime.path() + "/missing");
        QVERIFY(nowhere.claim());
        QVERIFY(!nowhere.holdsLock());
    }
};

QUILLMERE_TEST(SingleInstanceTest)
#include "tst_SingleInstance.moc"
