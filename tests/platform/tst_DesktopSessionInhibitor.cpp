#include "FakeInhibitPortal.h"
#include "FakeLogind.h"
#include "PrivateBus.h"
#include "TestRegistry.h"

#include "platform/DesktopSessionInhibitor.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

#include <memory>

// Against a bus of the test's own where stand-ins play the desktop portal and logind.
class DesktopSessionInhibitorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_bus = std::make_unique<PrivateBus>();
        if (!m_bus->isValid())
            QSKIP("dbus-daemon cannot be started");
        m_services = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("stand-ins"));
        m_client = QDBusConnection::connectToBus(m_bus->address(), QStringLiteral("program"));
        m_portal = std::make_unique<FakeInhibitPortal>();
        m_logind = std::make_unique<FakeLogind>();
        QVERIFY(m_portal->publish(m_services));
        QVERIFY(m_logind->publish(m_services));
    }
    void cleanup()
    {
        m_portal.reset();
        m_logind.reset();
        QDBusConnection::disconnectFromBus(QStringLiteral("stand-ins"));
        QDBusConnection::disconnectFromBus(QStringLiteral("program"));
        m_bus.reset();
    }

    void holdsLogoutSuspendShutdownAndSleepUntilReleased()
    {
        DesktopSessionInhibitor inhibitor(m_client, m_client);
        inhibitor.hold(QStringLiteral("Organizing files in progress"));
        QTRY_VERIFY(!inhibitor.portalRequest().isEmpty() && inhibitor.holdsDelayLock());

        QCOMPARE(m_portal->calls().size(), 1);
        const FakeInhibitPortal::Call call = m_portal->calls().first();
        QCOMPARE(call.flags, 1u | 4u);
        QCOMPARE(call.options.value(QStringLiteral("reason")).toString(),
                 QStringLiteral("Organizing files in progress"));
        QCOMPARE(inhibitor.portalRequest(), call.handle);
        QCOMPARE(m_logind->calls(),
                 QList<QStringList>({{"shutdown:sleep", "Quillmere", "Organizing files in progress", "delay"}}));
        QCOMPARE(m_logind->heldLocks(), 1);

        // A second hold while held asks nothing more.
        inhibitor.hold(QStringLiteral("Renaming files in progress"));
        QTest::qWait(100);
        QCOMPARE(m_portal->calls().size(), 1);

        inhibitor.release();
        QVERIFY(!inhibitor.isHeld());
        QTRY_COMPARE(m_portal->closedHandles(), QStringList{call.handle});
        QCOMPARE(m_logind->heldLocks(), 0);
    }

    // A run that ends before the desktop answered leaves nothing held when the answers come.
    void answersAfterTheReleaseAreLetGo()
    {
        DesktopSessionInhibitor inhibitor(m_client, m_client);
        inhibitor.hold(QStringLiteral("Cleaning in progress"));
        inhibitor.release();
        QTRY_COMPARE(m_portal->calls().size(), 1);
        QTRY_COMPARE(m_portal->openHandles(), QStringList());
        QTRY_COMPARE(m_logind->calls().size(), 1);
        QTRY_COMPARE(m_logind->heldLocks(), 0);
        QVERIFY(inhibitor.portalRequest().isEmpty());
        QVERIFY(!inhibitor.holdsDelayLock());
    }

    // The portal answers after the call gave up: its request is closed once the run ends, whether the answer came
    // during the run, after it or never (the request's path is known from the token).
    void aLatePortalRequestIsClosedWhenTheRunEnds_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("answered during the run") << "during";
        QTest::newRow("answered after the run") << "after";
        QTest::newRow("never answered") << "never";
    }
    void aLatePortalRequestIsClosedWhenTheRunEnds()
    {
        QFETCH(QString, answer);
        DesktopSessionInhibitor inhibitor(m_client, m_client);
        inhibitor.setCallTimeout(100);
        // Past the call's time either way: after 300 ms, or when the test says, after the run.
        m_portal->setAnswerDelay(answer == u"during" ? 300 : -1);
        inhibitor.hold(QStringLiteral("Organizing files in progress"));
        QTRY_COMPARE(m_portal->calls().size(), 1);
        const QString handle = m_portal->calls().first().handle;
        if (answer == u"during") {
            QTRY_COMPARE(m_portal->answered(), 1);
            QTRY_COMPARE(inhibitor.portalRequest(), handle);
            QCOMPARE(m_portal->openHandles(), QStringList{handle});
        }

        inhibitor.release();
        QTRY_COMPARE(m_portal->closedHandles(), QStringList{handle});
        if (answer == u"after") {
            m_portal->answerWaiting();
            QCOMPARE(m_portal->answered(), 1);
        }
        if (answer != u"never")
            QTest::qWait(100); // nothing opens again
        QCOMPARE(m_portal->openHandles(), QStringList());
        QCOMPARE(m_portal->closedHandles(), QStringList{handle});
    }

    // logind answers after the call gave up: the lock it grants is closed at once, though the run goes on.
    void aLateDelayLockIsClosedAtOnce()
    {
        DesktopSessionInhibitor inhibitor(m_client, m_client);
        inhibitor.setCallTimeout(100);
        m_logind->setAnswerDelay(300);
        inhibitor.hold(QStringLiteral("Organizing files in progress"));
        QTRY_COMPARE(m_logind->handedOut(), 1);
        QTRY_COMPARE(m_logind->heldLocks(), 0);
        QVERIFY(inhibitor.isHeld());
        QVERIFY(!inhibitor.holdsDelayLock());
        inhibitor.release();
    }

    // Sleep does not wait for a run, which goes on after waking; a shutdown is told, and the lock kept for it.
    void sleepLetsTheLockGoAndShutdownIsTold()
    {
        DesktopSessionInhibitor inhibitor(m_client, m_client);
        QSignalSpy shutdown(&inhibitor, &SessionInhibitor::shutdownStarting);
        inhibitor.hold(QStringLiteral("Uninstalling Krita in progress"));
        QTRY_VERIFY(inhibitor.holdsDelayLock());

        m_logind->sendPrepareForSleep(true);
        QTRY_VERIFY(!inhibitor.holdsDelayLock());
        QCOMPARE(m_logind->heldLocks(), 0);
        QVERIFY(!inhibitor.portalRequest().isEmpty());
        m_logind->sendPrepareForSleep(false);
        QTRY_VERIFY(inhibitor.holdsDelayLock());
        QCOMPARE(m_logind->calls().size(), 2);
        QCOMPARE(shutdown.count(), 0);

        m_logind->sendPrepareForShutdown(true);
        QTRY_COMPARE(shutdown.count(), 1);
        QCOMPARE(m_logind->heldLocks(), 1);
        inhibitor.release();
        QTRY_COMPARE(m_logind->heldLocks(), 0);
    }

    void withoutTheDesktopNothingIsHeldAndNothingFails()
    {
        QDBusConnection nowhere(QStringLiteral("nowhere"));
        DesktopSessionInhibitor inhibitor(nowhere, nowhere);
        inhibitor.hold(QStringLiteral("Organizing files in progress"));
        QVERIFY(inhibitor.isHeld());
        QTest::qWait(50);
        QVERIFY(inhibitor.portalRequest().isEmpty());
        QVERIFY(!inhibitor.holdsDelayLock());
        inhibitor.release();
        QVERIFY(!inhibitor.isHeld());
    }

private:
    std::unique_ptr<PrivateBus> m_bus;
    QDBusConnection m_services{QString()};
    QDBusConnection m_client{QString()};
    std::unique_ptr<FakeInhibitPortal> m_portal;
    std::unique_ptr<FakeLogind> m_logind;
};

QUILLMERE_TEST(DesktopSessionInhibitorTest)
#include "tst_DesktopSessionInhibitor.moc"
