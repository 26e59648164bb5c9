// What a screen reader hears while the menus are used from the keyboard, on a real X server: the desktop hands the
// keyboard to each menu and back, which the offscreen platform of the other tests never does.

#include "AccessibleDesktop.h"
#include "HelperProgram.h"
#include "TestRegistry.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class MenuKeysHeardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        m_desktop = std::make_unique<AccessibleDesktop>();
        QVERIFY2(m_desktop->isValid(), qPrintable(m_desktop->error()));
    }
    void cleanupTestCase() { m_desktop.reset(); }

    // Left, Right (round either end), Down and Escape in an open menu never move the focus to a control of the window
    // behind it, and never announce the window as activated again: the frame stays as it was while its menus are
    // used. Each key still does its work.
    void menuKeysStayWithTheMenus_data()
    {
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("menus");
        // The item highlighted after each Down.
        QTest::addColumn<QStringList>("items");
        QTest::newRow("Right along the bar") << "click" << QStringList{"Right", "Right", "Right"}
                                             << QStringList{"File", "View", "Tools", "Help"} << QStringList();
        QTest::newRow("Right from Help round to File")
            << "F10" << QStringList{"Left", "Right"} << QStringList{"File", "Help", "File"} << QStringList();
        QTest::newRow("Left from File round to Help")
            << "click" << QStringList{"Left", "Left"} << QStringList{"File", "Help", "Tools"} << QStringList();
        QTest::newRow("Escape after a click")
            << "click" << QStringList{"Escape"} << QStringList{"File", "none"} << QStringList();
        QTest::newRow("Escape after F10")
            << "F10" << QStringList{"Right", "Escape"} << QStringList{"File", "View", "none"} << QStringList();
        QTest::newRow("Down, then Escape after F10")
            << "F10" << QStringList{"Down", "Escape"} << QStringList{"File", "File", "none"}
            << QStringList{"New Folder…"};
    }
    void menuKeysStayWithTheMenus()
    {
        QFETCH(QString, opening);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, items);
        const QStringList lines = run(QStringList{opening} + keys);
        const QString said = lines.join(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("ready")) && lines.contains(QStringLiteral("done")), qPrintable(said));

        QStringList opened;
        QStringList highlighted;
        for (const QString &line : lines) {
            QVERIFY2(!line.startsWith(QLatin1String("outside:")) && line != u"frame activated", qPrintable(said));
            if (line.startsWith(QLatin1String("menu ")))
                opened.append(line.mid(5));
            if (line.startsWith(QLatin1String("item ")))
                highlighted.append(line.mid(5));
        }
        QCOMPARE(opened, menus);
        QCOMPARE(highlighted, items);
    }

    // Settings opened from the keyboard, by its menu item, its shortcut or the sidebar's button: the sheet is
    // announced as activated, and the main window never is on the way, nor does a control of it take the focus.
    void settingsOpensWithoutActivatingTheFrame_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("the File menu's item") << QStringList{"F10", "Down", "Down", "Return"};
        QTest::newRow("its shortcut") << QStringList{"Ctrl+,"};
        QTest::newRow("the sidebar's button") << QStringList{"settingsButton"};
    }
    void settingsOpensWithoutActivatingTheFrame()
    {
        QFETCH(QStringList, arguments);
        const QStringList lines = run(arguments);
        const QString said = lines.join(u'\n');
        QVERIFY2(lines.contains(QStringLiteral("window Settings activated")), qPrintable(said));
        for (const QString &line : lines)
            QVERIFY2(!line.startsWith(QLatin1String("outside:")) && line != u"frame activated", qPrintable(said));
    }

private:
    // What the helper says of the keys, each line; fails the test when it does not come to its end.
    QStringList run(const QStringList &arguments)
    {
        QTemporaryDir home;
        QProcess program;
        program.setProcessEnvironment(m_desktop->environmentIn(home.path()));
        program.start(HelperProgram::path(QStringLiteral("menu-keys")), arguments);
        if (!program.waitForFinished(60000))
            return {QStringLiteral("the helper did not end")};
        const QStringList lines = QString::fromUtf8(program.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
        if (!lines.contains(QStringLiteral("ready")) || !lines.contains(QStringLiteral("done")))
            return lines + QStringList{QString::fromUtf8(program.readAllStandardError())};
        return lines;
    }

    std::unique_ptr<AccessibleDesktop> m_desktop;
};

QUILLMERE_TEST(MenuKeysHeardTest)
#include "tst_MenuKeysHeard.moc"
