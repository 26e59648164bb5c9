/*
 * Table-driven checks of PlatformText: key sequences become their shown text, and the system's
 * name comes from the installed SystemInfo, falling back to Linux when the reported name is empty.
 */
#include "TestRegistry.h"

#include "FakeSystemInfo.h"
#include "platform/PlatformText.h"

#include <QScopeGuard>
#include <QTest>

class PlatformTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void shortcutText_data()
    {
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<QString>("text");
        QTest::newRow("command key") << QKeySequence(Qt::CTRL | Qt::Key_K) << "Ctrl+K";
        // Shift is given before Ctrl here, yet the expected text lists Ctrl first.
        QTest::newRow("shift and command")
            << QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_Y) << "Ctrl+Shift+Y";
        QTest::newRow("punctuation") << QKeySequence(Qt::CTRL | Qt::Key_Comma) << "Ctrl+,";
        QTest::newRow("no shortcut") << QKeySequence() << "";
    }
    void shortcutText()
    {
        QFETCH(QKeySequence, shortcut);
        QFETCH(QString, text);
        QCOMPARE(PlatformText::shortcutText(shortcut), text);
    }

    void osName_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<QString>("shown");
        QTest::newRow("distribution name") << "Debian GNU/Linux" << "Debian GNU/Linux";
        QTest::newRow("no name") << "" << "Linux";
    }
    void osName()
    {
        QFETCH(QString, reported);
        QFETCH(QString, shown);
        FakeSystemInfo system(QStringLiteral("Some Model"), reported, QStringLiteral("12"));
        SystemInfo::setInstance(&system);
        // The guard clears the installed instance even when a failed QCOMPARE returns early, so no
        // later test reads the destroyed local FakeSystemInfo.
        const auto restore = qScopeGuard([] { SystemInfo::setInstance(nullptr); });
        QCOMPARE(PlatformText::osName(), shown);
    }
};

QUILLMERE_TEST(PlatformTextTest)
#include "tst_PlatformText.moc"
