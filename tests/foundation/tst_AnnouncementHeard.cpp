// What a screen reader is told on the accessibility bus, under a real X server, when a run's outcome line appears
// and when another outcome takes its place while it shows: Qt's bridge carries a line's "showing" state, which a
// screen reader speaks for a notification, and nothing of an alert event or of a text that changes on a line the
// keyboard is not on.

#include "AccessibleBusEvents.h"
#include "AccessibleDesktop.h"
#include "HelperSession.h"
#include "TestRegistry.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

class AnnouncementHeardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_desktop = std::make_unique<AccessibleDesktop>();
        QVERIFY2(m_desktop->isValid(), qPrintable(m_desktop->error()));
    }
    void cleanupTestCase() { m_desktop.reset(); }

    void aLineIsHeardAsItAppearsAndAsItChanges()
    {
        const QString address = m_desktop->accessibilityBusAddress();
        QVERIFY(!address.isEmpty());
        AccessibleBusEvents listener(address);
        QVERIFY2(listener.error().isEmpty(), qPrintable(listener.error()));

        QTemporaryDir home;
        HelperSession program(QStringLiteral("announced-line"), {}, m_desktop->environmentIn(home.path()));
        QVERIFY2(program.waitForLine(QStringLiteral("changed"), 60000), qPrintable(program.transcript()));
        const QStringList lines = program.lines();
        const QString path = lines.constFirst().section(u' ', 1);
        QVERIFY2(lines.constFirst().startsWith(QLatin1String("ready /org/a11y/atspi/accessible/")),
                 qPrintable(program.transcript()));

        // Shown with its first outcome; shown again, to the bus, with the second.
        const auto showing = [&] {
            QList<int> states;
            for (const AccessibleBusEvents::Event &event : listener.events()) {
                if (event.path == path && event.kind == u"showing")
                    states.append(event.value);
            }
            return states;
        };
        QTRY_COMPARE_WITH_TIMEOUT(showing(), (QList<int>{1, 0, 1}), 30000);

        // A notification, which a screen reader speaks as it shows, named by what it says now.
        const auto shown = std::find_if(listener.events().cbegin(), listener.events().cend(),
                                        [&](const AccessibleBusEvents::Event &event) { return event.path == path; });
        QCOMPARE(listener.roleOf(*shown), QStringLiteral("notification"));
        QCOMPARE(listener.nameOf(*shown), QStringLiteral("Moved 3 duplicate copies to the Trash (1 MB)"));
    }

private:
    std::unique_ptr<AccessibleDesktop> m_desktop;
};

QUILLMERE_TEST(AnnouncementHeardTest)
#include "tst_AnnouncementHeard.moc"
