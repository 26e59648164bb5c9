// What a screen reader hears, on the accessibility bus of a real X server, when a key does its work on a page or a
// sheet: every row opens its place over a small home in a program of its own (tests/helpers/keys-heard.cpp), puts
// the keyboard on a control, presses the keys and names what must reach the bus (a line announced, the name or the
// checked state of what has the keyboard, with its text) and where the keyboard must be after.
//
// A row for another page or key: its place and start as the helper takes them, the keys, what is heard and where the
// keyboard is. The home below holds what the rows act on; a row that needs more adds it there.

#include "AccessibleBusEvents.h"
#include "AccessibleDesktop.h"
#include "AppImageFixture.h"
#include "FixtureTree.h"
#include "HelperSession.h"
#include "HistoryFixture.h"
#include "TestRegistry.h"

#include "foundation/HistoryEntry.h"

#include <QRegularExpression>
#include <QTest>

namespace KeysHeardRows {

// What a row hears, of the events that came after the keys.
enum class Heard { Announced, NameChanged, Checked, Unchecked };

bool matches(const QString &pattern, const QString &text)
{
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern)).match(text).hasMatch();
}

HistoryEntry failedUninstall(int day)
{
    HistoryEntry entry = HistoryEntry::make(HistoryEntry::Kind::Uninstall, QStringLiteral("Uninstall failed: Zephyr"),
                                            {QStringLiteral("/home/user/.local/bin/zephyr")}, 1258291, false,
                                            QStringLiteral("Couldn't remove the app bundle: permission denied"));
    entry.timestamp = QDateTime(QDate(2026, 1, day), QTime(10, 42), Qt::UTC);
    return entry;
}

// The home every row starts from, made afresh for each: two copies of one document, a project folder larger than
// the rest, an AppImage, the data of an app that is gone, and a history of failed uninstalls.
bool buildHome(FixtureTree &home)
{
    const bool made = !home.file(QStringLiteral("Documents/report.bin"), 200000).isEmpty()
        && !home.file(QStringLiteral("Documents/report copy.bin"), 200000).isEmpty()
        && !home.file(QStringLiteral("Projects/video.bin"), 3000000).isEmpty()
        && !home.file(QStringLiteral("Projects/notes.txt"), 300).isEmpty()
        && !home.file(QStringLiteral(".var/app/com.example.Gone/data/cache.bin"), 50000).isEmpty()
        && !home.folder(QStringLiteral("Applications")).isEmpty()
        && AppImageFixture::makeTypeOne(home.path(QStringLiteral("Applications/Zephyr-1.0-x86_64.AppImage")));
    QList<HistoryEntry> history;
    for (int day = 8; day >= 1; --day)
        history.append(failedUninstall(day));
    return made
        && !home.file(QStringLiteral(".local/share/Quillmere/history.json"), HistoryFixture::encoded(history))
                .isEmpty();
}

// What the keys did: what came after the marker showed.
QList<AccessibleBusEvents::Event> eventsAfter(const AccessibleBusEvents &bus, const QString &marker)
{
    QList<AccessibleBusEvents::Event> events;
    bool pressed = false;
    for (const AccessibleBusEvents::Event &event : bus.events()) {
        if (pressed)
            events.append(event);
        pressed = pressed || (event.path == marker && event.kind == u"showing" && event.value == 1);
    }
    return events;
}

// Where the keyboard is: the last object that took it, then or since.
QString focusedName(const AccessibleBusEvents &bus)
{
    for (qsizetype i = bus.events().size() - 1; i >= 0; --i) {
        const AccessibleBusEvents::Event &event = bus.events().at(i);
        if (event.kind == u"focused" && event.value == 1)
            return bus.nameOf(event);
    }
    return QString();
}

} // namespace KeysHeardRows

using KeysHeardRows::Heard;
Q_DECLARE_METATYPE(KeysHeardRows::Heard)

class KeysHeardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_desktop = std::make_unique<AccessibleDesktop>();
        QVERIFY2(m_desktop->isValid(), qPrintable(m_desktop->error()));
    }
    void cleanupTestCase() { m_desktop.reset(); }

    void keysAreHeard_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<Heard>("heard");
        // The text heard, and the name of what has the keyboard after (empty: not looked at), as patterns of the
        // whole text.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("focus");

        QTest::newRow("Disk Analyzer: Return on a folder opens it")
            << "diskAnalyzer"
            << "first" << QStringList{"Return"} << Heard::Announced << "Projects: 2 items, .+"
            << "video\\.bin, .*";
        QTest::newRow("Disk Analyzer: Backspace goes back to the folder left")
            << "diskAnalyzer"
            << "first" << QStringList{"Return", "Backspace"} << Heard::Announced << "(?!Projects).+: \\d+ items, .+"
            << "Projects, .*";
        QTest::newRow("Disk Analyzer: Move to Trash from the row's menu")
            << "diskAnalyzer"
            << "first" << QStringList{"Menu", "Up", "Return"} << Heard::Announced
            << "Moved \u201cProjects\u201d to the Trash"
            << "Documents, .*";
        QTest::newRow("File Browser: Return on a folder opens it")
            << "fileBrowser"
            << "first" << QStringList{"Return"} << Heard::Announced << "Applications, 1 items"
            << "";
        QTest::newRow("File Browser: Ctrl+Backspace moves the row to the Trash")
            << "fileBrowser"
            << "first" << QStringList{"Ctrl+Backspace"} << Heard::Announced
            << "Moved \u201cApplications\u201d to the Trash"
            << "";
        QTest::newRow("Disk Analyzer: Move to Trash from the row's menu by Shift+F10")
            << "diskAnalyzer"
            << "first" << QStringList{"Shift+F10", "Up", "Return"} << Heard::Announced
            << "Moved \u201cProjects\u201d to the Trash"
            << "Documents, .*";
        QTest::newRow("Duplicate Finder: a scan ends")
            << "duplicates"
            << "@Start Scan" << QStringList{"Space"} << Heard::Announced
            << "Scan finished: 1 groups, 2 files, .+ wasted\\. 1 files marked for deletion \\(.+\\)"
            << "";
        QTest::newRow("Duplicate Finder: Space on a copy")
            << "duplicates:scanned"
            << "first" << QStringList{"Space"} << Heard::NameChanged << "(KEEP|DELETE), .*"
            << "(KEEP|DELETE), .*";
        QTest::newRow("Duplicate Finder: a bulk mark")
            << "duplicates:scanned"
            << "@Select None" << QStringList{"Space"} << Heard::Announced << "0 files marked for deletion \\(.+\\)"
            << "Select None";
        QTest::newRow("App Manager: Space ticks an app")
            << "appManager"
            << "first" << QStringList{"Space"} << Heard::Checked << "Zephyr"
            << "Zephyr";
        QTest::newRow("App Manager: ghost files removed")
            << "appManager:ghosts"
            << "#removeGhosts" << QStringList{"Space", "Tab", "Space"} << Heard::Announced
            << "Moved 1 ghost file to the Trash \\(.+\\)"
            << "";
        QTest::newRow("Activity History: Space opens a row's details")
            << "history"
            << "@Uninstall failed: Zephyr, App Uninstalled, .*" << QStringList{"Space"} << Heard::Announced
            << "Couldn't remove the app bundle: permission denied\nFiles \\(1\\)\n.*zephyr"
            << "Uninstall failed: Zephyr, App Uninstalled, .+, 1\\.2 MB, FAILED";
        QTest::newRow("Settings: Reset") << "settings"
                                         << "@Reset all settings" << QStringList{"Space"} << Heard::Announced
                                         << "All settings are back to their defaults"
                                         << "Advanced";
        QTest::newRow("Tour: Next turns the page") << "tour"
                                                   << "#nextButton" << QStringList{"Space"} << Heard::Announced
                                                   << "Step 2 of 5: Your toolkit\\. Quillmere gives you .*"
                                                   << "Next";
        QTest::newRow("Tour: Back to the first page") << "tour"
                                                      << "#nextButton" << QStringList{"Return", "Shift+Tab", "Space"}
                                                      << Heard::Announced << "Step 1 of 5: Welcome to Quillmere\\. .*"
                                                      << "Next";
    }
    void keysAreHeard()
    {
        QFETCH(QString, place);
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(Heard, heard);
        QFETCH(QString, text);
        QFETCH(QString, focus);

        FixtureTree home;
        QVERIFY(KeysHeardRows::buildHome(home));
        AccessibleBusEvents bus(m_desktop->accessibilityBusAddress());
        QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));

        HelperSession program(QStringLiteral("keys-heard"), QStringList{place, start} + keys,
                              m_desktop->environmentIn(home.root()));
        QVERIFY2(program.waitForLine(QStringLiteral("pressed"), 120000), qPrintable(program.transcript()));
        const QString marker = program.transcript().section(QStringLiteral("ready "), 1).section(u'\n', 0, 0);

        const auto afterKeys = [&] { return KeysHeardRows::eventsAfter(bus, marker); };
        const auto isHeard = [&] {
            for (const AccessibleBusEvents::Event &event : afterKeys()) {
                const bool kind = heard == Heard::Announced ? event.kind == u"showing" && event.value == 1
                    : heard == Heard::NameChanged
                    ? event.kind == u"accessible-name"
                    : event.kind == u"checked" && event.value == (heard == Heard::Checked ? 1 : 0);
                if (kind && (heard != Heard::Announced || bus.roleOf(event) == u"notification")
                    && KeysHeardRows::matches(text, bus.nameOf(event)))
                    return true;
            }
            return false;
        };
        const auto heardTexts = [&] {
            QStringList texts;
            for (const AccessibleBusEvents::Event &event : afterKeys())
                texts.append(QStringLiteral("%1=%2 %3 \"%4\"")
                                 .arg(event.kind)
                                 .arg(event.value)
                                 .arg(bus.roleOf(event), bus.nameOf(event)));
            return texts.join(u'\n');
        };
        QTRY_VERIFY2_WITH_TIMEOUT(isHeard(), qPrintable(heardTexts()), 60000);

        if (focus.isEmpty())
            return;
        const auto focused = [&] { return KeysHeardRows::focusedName(bus); };
        QTRY_VERIFY2_WITH_TIMEOUT(KeysHeardRows::matches(focus, focused()),
                                  qPrintable(focused() + u'\n' + heardTexts()), 30000);
    }

    // Where the keys take the keyboard, every stop on its way is heard as a control with a name and a role (never a
    // filler, a page or an area without one), and the keyboard ends on a named control of the page (one that kept it
    // throughout is heard taking it no more).
    void theKeyboardMeetsOnlyNamedControls_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("keys");
        // The name of what has the keyboard at the end, as a pattern of the whole name.
        QTest::addColumn<QString>("focus");

        const QStringList tabs(12, QStringLiteral("Tab"));
        QTest::newRow("Duplicate Finder: Tab from a copy across the results") << "duplicates:scanned"
                                                                              << "first" << tabs << ".+";
        QTest::newRow("Duplicate Finder: a scan ends") << "duplicates"
                                                       << "@Start Scan" << QStringList{"Space", "@Rescan"} << "Rescan";
        QTest::newRow("Duplicate Finder: Move to Trash, then the outcome dismissed")
            << "duplicates:scanned"
            << "@Move to Trash" << QStringList{"Space", "@Cancel", "Tab", "Space", "@Dismiss", "Space"} << ".+";
        QTest::newRow("App Manager: Tab from a ghost across the page") << "appManager:ghosts"
                                                                       << "first" << tabs << ".+";
        QTest::newRow("Disk Analyzer: Rescan keeps the keyboard") << "diskAnalyzer"
                                                                  << "@Rescan" << QStringList{"Space"} << "Rescan";
    }
    void theKeyboardMeetsOnlyNamedControls()
    {
        QFETCH(QString, place);
        QFETCH(QString, start);
        QFETCH(QStringList, keys);
        QFETCH(QString, focus);

        FixtureTree home;
        QVERIFY(KeysHeardRows::buildHome(home));
        AccessibleBusEvents bus(m_desktop->accessibilityBusAddress());
        QVERIFY2(bus.error().isEmpty(), qPrintable(bus.error()));
        HelperSession program(QStringLiteral("keys-heard"), QStringList{place, start} + keys,
                              m_desktop->environmentIn(home.root()));
        QVERIFY2(program.waitForLine(QStringLiteral("pressed"), 180000), qPrintable(program.transcript()));
        QVERIFY2(!program.transcript().contains(QStringLiteral("never on")), qPrintable(program.transcript()));
        const QString marker = program.transcript().section(QStringLiteral("ready "), 1).section(u'\n', 0, 0);

        QTRY_VERIFY2_WITH_TIMEOUT(KeysHeardRows::matches(focus, KeysHeardRows::focusedName(bus)),
                                  qPrintable(KeysHeardRows::focusedName(bus)), 30000);
        QStringList stops;
        bool unnamed = false;
        for (const AccessibleBusEvents::Event &event : KeysHeardRows::eventsAfter(bus, marker)) {
            // One gone since (a closed alert's button) cannot be asked; it was heard while it was there.
            if (event.kind != u"focused" || event.value != 1 || !bus.isThere(event))
                continue;
            const QString role = bus.roleOf(event);
            const QString name = bus.nameOf(event);
            stops.append(QStringLiteral("%1 \"%2\"").arg(role, name));
            unnamed =
                unnamed || name.trimmed().isEmpty() || role == u"filler" || role == u"panel" || role == u"scroll pane";
        }
        QVERIFY2(!unnamed, qPrintable(stops.join(u'\n')));
    }

private:
    std::unique_ptr<AccessibleDesktop> m_desktop;
};

QUILLMERE_TEST(KeysHeardTest)
#include "tst_KeysHeard.moc"
