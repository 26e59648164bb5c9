// What a screen reader is told on the accessibility bus, under a real X server, when a run's outcome line appears
// and when another outcome takes its place while it shows, and when a folder is opened with Return in the File
// Browser: Qt's bridge carries a line's "showing" state, which a screen reader speaks for a notification, and nothing
// of an alert event or of a text that changes on a line the keyboard is not on.

#include "AccessibleDesktop.h"
#include "FixtureTree.h"
#include "HelperProgram.h"
#include "TestRegistry.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// Listens as a screen reader does to the objects' state changes on the accessibility bus.
class StateListener : public QObject
{
    Q_OBJECT

public:
    struct Change
    {
        QString sender;
        QString path;
        QString state;
        int value = 0;
    };
    QList<Change> changes;

public Q_SLOTS:
    void stateChanged(const QDBusMessage &message)
    {
        const QList<QVariant> arguments = message.arguments();
        if (arguments.size() >= 2)
            changes.append({message.service(), message.path(), arguments.at(0).toString(), arguments.at(1).toInt()});
    }
};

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

    // A helper program's line: the states its object showed on the bus, in order, until the program said last;
    // then the line's role and name as a screen reader reads them.
    void hearLine(const QString &helper, const QString &home, const QString &last, const QList<int> &expectedShowing,
                  const QString &expectedName)
    {
        const QString address = m_desktop->accessibilityBusAddress();
        QVERIFY(!address.isEmpty());
        const QString connectionName = QStringLiteral("announcement-listener");
        const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(connectionName); });
        QDBusConnection bus = QDBusConnection::connectToBus(address, connectionName);
        QVERIFY(bus.isConnected());
        StateListener listener;
        QVERIFY(bus.connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                            QStringLiteral("StateChanged"), &listener, SLOT(stateChanged(QDBusMessage))));
        // The bridge sends only what someone listens to: the listener says so, as a screen reader does.
        QDBusMessage registration = QDBusMessage::createMethodCall(
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/registry"),
            QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("RegisterEvent"));
        registration << QStringLiteral("object:state-changed:showing");
        const QDBusMessage registered = bus.call(registration);
        QVERIFY2(registered.type() == QDBusMessage::ReplyMessage, qPrintable(registered.errorMessage()));

        QProcess program;
        program.setProcessEnvironment(m_desktop->environmentIn(home));
        program.start(HelperProgram::path(helper));
        const auto end = qScopeGuard([&] {
            program.closeWriteChannel();
            if (!program.waitForFinished(30000))
                program.kill();
        });
        QString said;
        const auto hasSaid = [&](const QString &line) {
            said += QString::fromUtf8(program.readAllStandardOutput());
            return said.split(u'\n').contains(line) || program.state() == QProcess::NotRunning;
        };
        QTRY_VERIFY_WITH_TIMEOUT(hasSaid(last), 60000);
        const QStringList lines = said.split(u'\n', Qt::SkipEmptyParts);
        QVERIFY2(lines.contains(last), qPrintable(said + QString::fromUtf8(program.readAllStandardError())));
        const QString path = lines.constFirst().section(u' ', 1);
        QVERIFY2(lines.constFirst().startsWith(QLatin1String("ready /org/a11y/atspi/accessible/")), qPrintable(said));

        const auto showing = [&] {
            QList<int> states;
            for (const StateListener::Change &change : std::as_const(listener.changes)) {
                if (change.path == path && change.state == u"showing")
                    states.append(change.value);
            }
            return states;
        };
        QTRY_COMPARE_WITH_TIMEOUT(showing(), expectedShowing, 30000);

        // A notification, which a screen reader speaks as it shows, named by what it says now.
        QString sender;
        for (const StateListener::Change &change : std::as_const(listener.changes)) {
            if (change.path == path)
                sender = change.sender;
        }
        const QDBusMessage role = bus.call(QDBusMessage::createMethodCall(
            sender, path, QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetRoleName")));
        QCOMPARE(role.arguments().value(0).toString(), QStringLiteral("notification"));
        QDBusMessage nameCall = QDBusMessage::createMethodCall(
            sender, path, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        nameCall << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name");
        const QDBusMessage name = bus.call(nameCall);
        QCOMPARE(name.arguments().value(0).value<QDBusVariant>().variant().toString(), expectedName);
    }

    // Shown with its first outcome; shown again, to the bus, with the second.
    void aLineIsHeardAsItAppearsAndAsItChanges()
    {
        QTemporaryDir home;
        hearLine(QStringLiteral("announced-line"), home.path(), QStringLiteral("changed"), {1, 0, 1},
                 QStringLiteral("Moved 3 duplicate copies to the Trash (1 MB)"));
    }

    // The count line, already shown, is shown again to the bus once the folder's listing has come, named with it.
    void aFolderOpenedWithReturnIsHeard()
    {
        QTemporaryDir home;
        FixtureTree tree(home.path());
        tree.file(QStringLiteral("Docs/inside.txt"), 1);
        tree.file(QStringLiteral("Docs/other.txt"), 1);
        hearLine(QStringLiteral("browser-open-heard"), home.path(), QStringLiteral("opened"), {0, 1},
                 QStringLiteral("Docs, 2 items"));
    }

private:
    std::unique_ptr<AccessibleDesktop> m_desktop;
};

QUILLMERE_TEST(AnnouncementHeardTest)
#include "tst_AnnouncementHeard.moc"
