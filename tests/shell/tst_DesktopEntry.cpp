/*
 * Checks that the desktop entry named by QUILLMERE_DESKTOP_ENTRY agrees with the running program.
 * entry reads that file into key and value pairs. The test then builds a QuillmereApp on the
 * existing QApplication and compares the desktop file name, the application name and the window
 * icon's sizes against the entry's keys and its file name.
 */
#include "TestRegistry.h"

#include "shell/QuillmereApp.h"
#include "shell/QuillmereAppDelegate.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QTest>

// The installed desktop entry and the running program must agree, or the desktop shows the window
// without its icon and apart from its launcher.
class DesktopEntryTest : public QObject
{
    Q_OBJECT

private:
    // Splits the file on newlines and keeps each line whose "=" comes after its first character.
    // The key is the text before the first "=" and the value the rest. A later duplicate key
    // overwrites an earlier one, and an unreadable file gives an empty map.
    static QMap<QString, QString> entry()
    {
        QMap<QString, QString> keys;
        QFile file(QStringLiteral(QUILLMERE_DESKTOP_ENTRY));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return keys;
        for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            const qsizetype equals = line.indexOf(QLatin1Char('='));
            if (equals > 0)
                keys.insert(line.left(equals), line.mid(equals + 1));
        }
        return keys;
    }

private Q_SLOTS:
    void runningProgramMatchesItsEntry()
    {
        const QMap<QString, QString> keys = entry();
        QVERIFY2(!keys.isEmpty(), QUILLMERE_DESKTOP_ENTRY);

        QuillmereApp quillmere(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        // Removes the delegate's application-wide event filter that the QuillmereApp installed, so
        // it does not act on the test's events.
        qApp->removeEventFilter(quillmere.delegate());
        const QString id = QGuiApplication::desktopFileName();
        QCOMPARE(id, QStringLiteral("app.quillmere.Quillmere"));
        QCOMPARE(QFileInfo(QStringLiteral(QUILLMERE_DESKTOP_ENTRY)).fileName(), id + QStringLiteral(".desktop.in"));
        QCOMPARE(keys.value(QStringLiteral("Icon")), id);
        // Qt names the X11 window class after the application.
        QCOMPARE(keys.value(QStringLiteral("StartupWMClass")), QCoreApplication::applicationName());
        QCOMPARE(keys.value(QStringLiteral("Name")), QCoreApplication::applicationName());

        const QIcon icon = QApplication::windowIcon();
        QVERIFY(icon.availableSizes().contains(QSize(256, 256)));
        QVERIFY(icon.availableSizes().contains(QSize(16, 16)));
    }
};

QUILLMERE_TEST(DesktopEntryTest)
#include "tst_DesktopEntry.moc"
