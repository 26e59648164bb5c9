// The question a quit asks when what Quillmere recorded cannot be written: what and why in its words, over the window
// the user is in (a sheet first), its focus on "Try Again", Return trying again and Escape staying.

#include "AccessibleEvents.h"
#include "TestRegistry.h"

#include "shell/UnsavedQuitPrompt.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>

class UnsavedQuitPromptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sayWhatAndWhy_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<bool>("settings");
        QTest::addColumn<QString>("headline");
        QTest::newRow("one entry") << 1 << false << "1 activity history entry couldn't be saved.";
        QTest::newRow("entries") << 3 << false << "3 activity history entries couldn't be saved.";
        QTest::newRow("entries and settings")
            << 2 << true << "2 activity history entries and your settings couldn't be saved.";
        QTest::newRow("settings alone") << 0 << true << "Your settings couldn't be saved.";
        QTest::newRow("a clear") << 0 << false << "Your activity history couldn't be saved.";
    }
    void sayWhatAndWhy()
    {
        QFETCH(int, entries);
        QFETCH(bool, settings);
        QFETCH(QString, headline);
        UnsavedQuitPrompt prompt(entries, settings,
                                 QStringLiteral("Couldn't write /h/history.json: No space left on device"), nullptr);
        QCOMPARE(prompt.text(), headline);
        QVERIFY2(prompt.informativeText().startsWith(
                     QStringLiteral("Couldn't write /h/history.json: No space left on device\n\nFree some space")),
                 qPrintable(prompt.informativeText()));
        // Plainly: what a quit, a logout or a signal would lose.
        QVERIFY2(prompt.informativeText().endsWith(
                     QStringLiteral("If you quit anyway, or a logout, a shutdown or a signal ends Quillmere before "
                                    "then, what couldn't be saved is lost.")),
                 qPrintable(prompt.informativeText()));
        QCOMPARE(prompt.tryAgainButton()->text(), QStringLiteral("Try Again"));
        QCOMPARE(prompt.quitAnywayButton()->text(), QStringLiteral("Quit Anyway"));
        QCOMPARE(prompt.cancelButton()->text(), QStringLiteral("Cancel"));
    }

    // Over the sheet that is open (window-modal over the main window), else over the active window, else over the main
    // window; it takes the focus, and Return and Escape answer it.
    void answeredWhereTheUserIs_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("key");
        QTest::addColumn<UnsavedQuitPrompt::Choice>("choice");
        QTest::newRow("over a sheet, Return") << "sheet" << int(Qt::Key_Return) << UnsavedQuitPrompt::Choice::TryAgain;
        QTest::newRow("over a sheet, Escape") << "sheet" << int(Qt::Key_Escape) << UnsavedQuitPrompt::Choice::Cancel;
        QTest::newRow("over the window, Return")
            << "window" << int(Qt::Key_Return) << UnsavedQuitPrompt::Choice::TryAgain;
        QTest::newRow("over the window, Escape")
            << "window" << int(Qt::Key_Escape) << UnsavedQuitPrompt::Choice::Cancel;
    }
    void answeredWhereTheUserIs()
    {
        QFETCH(QString, where);
        QFETCH(int, key);
        QFETCH(UnsavedQuitPrompt::Choice, choice);
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QDialog sheet(&window);
        if (where == QLatin1String("sheet")) {
            sheet.setWindowModality(Qt::WindowModal);
            sheet.show();
            QVERIFY(QTest::qWaitForWindowActive(&sheet));
        }
        QWidget *host = where == QLatin1String("sheet") ? static_cast<QWidget *>(&sheet) : &window;

        AccessibleEvents heard;
        QPointer<UnsavedQuitPrompt> prompt = UnsavedQuitPrompt::ask(1, false, QStringLiteral("No space left"), &window);
        // The window system makes it the active window (a transient window counts as active with its parent).
        QTRY_COMPARE(QApplication::activeWindow(), prompt.data());
        QCOMPARE(prompt->parentWidget(), host);
        QCOMPARE(prompt->windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::activeModalWidget(), prompt.data());
        QCOMPARE(QApplication::focusWidget(), prompt->tryAgainButton());
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(prompt);
        QVERIFY(accessible);
        QCOMPARE(accessible->role(), QAccessible::AlertMessage);
        QCOMPARE(heard.count(QAccessible::Alert, prompt), 1);

        QSignalSpy chosen(prompt.data(), &UnsavedQuitPrompt::chosen);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.first().first().value<UnsavedQuitPrompt::Choice>(), choice);
        QTRY_VERIFY(!prompt);
        // The sheet takes its keys again.
        if (where == QLatin1String("sheet"))
            QTRY_COMPARE(QApplication::activeModalWidget(), &sheet);
    }
};

QUILLMERE_TEST(UnsavedQuitPromptTest)
#include "tst_UnsavedQuitPrompt.moc"
