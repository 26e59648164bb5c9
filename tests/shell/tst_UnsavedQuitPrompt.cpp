// The question a quit asks when what Quillmere recorded cannot be written: what and why in its words, over the window
// the user is in (a sheet first), its focus on its default answer, Return trying again where that can help and Escape
// staying.

#include "AccessibleEvents.h"
#include "TestRegistry.h"

#include "shell/UnsavedQuitPrompt.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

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
                     QStringLiteral("What couldn't be saved is lost if you quit anyway, or if a logout, a shutdown or "
                                    "a signal ends Quillmere before Try Again has saved it.")),
                 qPrintable(prompt.informativeText()));
        QCOMPARE(prompt.tryAgainButton()->text(), QStringLiteral("Try Again"));
        QCOMPARE(prompt.quitAnywayButton()->text(), QStringLiteral("Quit Anyway"));
        QCOMPARE(prompt.cancelButton()->text(), QStringLiteral("Cancel"));
    }

    // The advice fits the cause: room is asked for only when room is what is missing, a disk mounted read-only is no
    // folder without permission, and where Try Again cannot help it is neither offered as a way out nor the default
    // answer, and no time is referred to that the text has not named. errno: the system error that names the cause
    // (0: none does alone; a full disk out of inodes is told by its folder).
    void theAdviceFitsTheCause_data()
    {
        QTest::addColumn<int>("errnoCode");
        QTest::addColumn<FailureCauses::Cause>("cause");
        QTest::addColumn<QString>("advice");
        QTest::addColumn<bool>("tryAgainHelps");
        using Cause = FailureCauses::Cause;
        QTest::newRow("a full disk") << ENOSPC << Cause::DiskFull
                                     << "Free some space on the disk (emptying the Trash frees space), then choose "
                                        "Try Again."
                                     << true;
        QTest::newRow("no inodes left") << 0 << Cause::NoInodes
                                        << "The disk has no room for new files: remove some files (emptying the "
                                           "Trash makes room), then choose Try Again."
                                        << true;
        QTest::newRow("a quota") << EDQUOT << Cause::QuotaExceeded
                                 << "Your disk quota is used up: remove some of your files (emptying the Trash frees "
                                    "space), then choose Try Again."
                                 << true;
        QTest::newRow("a disk mounted read-only")
            << EROFS << Cause::ReadOnly << "The disk is mounted read-only: mount it for writing, then choose Try Again."
            << true;
        QTest::newRow("permission") << EACCES << Cause::PermissionDenied
                                    << "You may not write in the folder: give your user permission to write there, "
                                       "then choose Try Again."
                                    << true;
        QTest::newRow("not permitted") << EPERM << Cause::NotPermitted
                                       << "You may not write in the folder: give your user permission to write "
                                          "there, then choose Try Again."
                                       << true;
        QTest::newRow("the disk's errors")
            << EIO << Cause::InputOutput
            << "The disk reported an input/output error: check the disk, then choose Try Again." << true;
        QTest::newRow("a file size limit") << EFBIG << Cause::FileTooLarge
                                           << "A file size limit set for Quillmere stops the write, and it holds as "
                                              "long as Quillmere runs: Try Again can't help."
                                           << false;
        QTest::newRow("a name taken") << EEXIST << Cause::NameTaken << "Once the cause is dealt with, choose Try Again."
                                      << true;
        QTest::newRow("no known cause") << 0 << Cause::None << "Once the cause is dealt with, choose Try Again."
                                        << true;
    }
    void theAdviceFitsTheCause()
    {
        QFETCH(int, errnoCode);
        QFETCH(FailureCauses::Cause, cause);
        QFETCH(QString, advice);
        QFETCH(bool, tryAgainHelps);
        if (errnoCode != 0)
            QCOMPARE(FailureCauses::causeOf(errnoCode), cause);
        const UnsavedQuitPrompt prompt(1, false, QStringLiteral("Couldn't write /h/history.json: Why"), cause, nullptr);
        const QString fate = tryAgainHelps
            ? QStringLiteral("What couldn't be saved is lost if you quit anyway, or if a logout, a shutdown or a "
                             "signal ends Quillmere before Try Again has saved it.")
            : QStringLiteral("What couldn't be saved is lost when Quillmere ends, whether you quit anyway or a "
                             "logout, a shutdown or a signal ends it.");
        QCOMPARE(prompt.informativeText(),
                 QStringLiteral("Couldn't write /h/history.json: Why\n\n") + advice + u' ' + fate);
        QAbstractButton *expected = tryAgainHelps ? prompt.tryAgainButton() : prompt.cancelButton();
        QCOMPARE(prompt.defaultAnswer(), expected);
        QCOMPARE(static_cast<QAbstractButton *>(prompt.defaultButton()), expected);
        QCOMPARE(prompt.escapeButton(), prompt.cancelButton());
    }

    // Over the sheet that is open (window-modal over the main window), else over the active window, else over the main
    // window; it takes the focus, and Return and Escape answer it.
    void answeredWhereTheUserIs_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<FailureCauses::Cause>("cause");
        QTest::addColumn<int>("key");
        QTest::addColumn<UnsavedQuitPrompt::Choice>("choice");
        using Cause = FailureCauses::Cause;
        using Choice = UnsavedQuitPrompt::Choice;
        QTest::newRow("over a sheet, Return") << "sheet" << Cause::DiskFull << int(Qt::Key_Return) << Choice::TryAgain;
        QTest::newRow("over a sheet, Escape") << "sheet" << Cause::DiskFull << int(Qt::Key_Escape) << Choice::Cancel;
        QTest::newRow("over the window, Return")
            << "window" << Cause::DiskFull << int(Qt::Key_Return) << Choice::TryAgain;
        QTest::newRow("over the window, Escape")
            << "window" << Cause::DiskFull << int(Qt::Key_Escape) << Choice::Cancel;
        // Where Try Again cannot help, Return stays as Escape does: it neither tries in vain nor loses what is pending.
        QTest::newRow("a size limit, Return")
            << "window" << Cause::FileTooLarge << int(Qt::Key_Return) << Choice::Cancel;
        QTest::newRow("a size limit over a sheet, Return")
            << "sheet" << Cause::FileTooLarge << int(Qt::Key_Return) << Choice::Cancel;
        QTest::newRow("a size limit, Escape")
            << "window" << Cause::FileTooLarge << int(Qt::Key_Escape) << Choice::Cancel;
    }
    void answeredWhereTheUserIs()
    {
        QFETCH(QString, where);
        QFETCH(FailureCauses::Cause, cause);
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
            UnsavedQuitPrompt::ask(1, false, QStringLiteral("No space left"), cause, &window);
        // The window system makes it the active window (a transient window counts as active with its parent).
        QTRY_COMPARE(QApplication::activeWindow(), prompt.data());
        QCOMPARE(prompt->parentWidget(), host);
        QCOMPARE(prompt->windowModality(), Qt::WindowModal);
        QCOMPARE(QApplication::activeModalWidget(), prompt.data());
        QCOMPARE(QApplication::focusWidget(), prompt->defaultAnswer());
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
