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
                                 QStringLiteral("Couldn't write /h/history.json: No space left on device"),
                                 FailureCauses::Cause::DiskFull, nullptr);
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

    // The advice fits the cause: room is asked for only when room is what is missing, and Try Again is not offered
    // as a way out of what it cannot change.
    void theAdviceFitsTheCause_data()
    {
        QTest::addColumn<FailureCauses::Cause>("cause");
        QTest::addColumn<QString>("advice");
        QTest::newRow("a full disk")
            << FailureCauses::Cause::DiskFull
            << "Free some space on the disk (emptying the Trash frees space), then choose Try Again.";
        QTest::newRow("no inodes left") << FailureCauses::Cause::NoInodes
                                        << "The disk has no room for new files: remove some files (emptying the "
                                           "Trash makes room), then choose Try Again.";
        QTest::newRow("a quota") << FailureCauses::Cause::QuotaExceeded
                                 << "Your disk quota is used up: remove some of your files (emptying the Trash frees "
                                    "space), then choose Try Again.";
        QTest::newRow("a read-only folder") << FailureCauses::Cause::ReadOnly
                                            << "The folder is read-only: make it writable, or mount its disk for "
                                               "writing, then choose Try Again.";
        QTest::newRow("permission") << FailureCauses::Cause::PermissionDenied
                                    << "You may not write in the folder: give your user permission to write there, "
                                       "then choose Try Again.";
        QTest::newRow("a file size limit") << FailureCauses::Cause::FileTooLarge
                                           << "A file size limit set for Quillmere stops the write, and it holds as "
                                              "long as Quillmere runs: Try Again can't help.";
        QTest::newRow("no known cause") << FailureCauses::Cause::None
                                        << "Once the cause is dealt with, choose Try Again.";
    }
    void theAdviceFitsTheCause()
    {
        QFETCH(FailureCauses::Cause, cause);
        QFETCH(QString, advice);
        const UnsavedQuitPrompt prompt(1, false, QStringLiteral("Couldn't write /h/history.json: Why"), cause, nullptr);
        const QString expected = QStringLiteral("Couldn't write /h/history.json: Why\n\n") + advice + u' ';
        QVERIFY2(prompt.informativeText().startsWith(expected), qPrintable(prompt.informativeText()));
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
        QPointer<UnsavedQuitPrompt> prompt =
            UnsavedQuitPrompt::ask(1, false, QStringLiteral("No space left"), FailureCauses::Cause::DiskFull, &window);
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
