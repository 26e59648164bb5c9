#include "TestRegistry.h"

#include "shell/QuillmereAppDelegate.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

class QuillmereAppDelegateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { QuillmereAppDelegate::setExitFunction({}); }

    void quitKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("quits");
        QTest::newRow("ctrl+q") << int(Qt::Key_Q) << int(Qt::ControlModifier) << true;
        QTest::newRow("ctrl+shift+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::ShiftModifier) << true;
        QTest::newRow("ctrl+alt+q") << int(Qt::Key_Q) << int(Qt::ControlModifier | Qt::AltModifier) << true;
        QTest::newRow("plain q") << int(Qt::Key_Q) << int(Qt::NoModifier) << false;
        QTest::newRow("ctrl+w") << int(Qt::Key_W) << int(Qt::ControlModifier) << false;
        QTest::newRow("ctrl+shift+y") << int(Qt::Key_Y) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
    }
    void quitKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, quits);

        QList<int> exits;
        QuillmereAppDelegate::setExitFunction([&exits](int status) { exits.append(status); });
        QuillmereAppDelegate delegate;
        delegate.applicationWillFinishLaunching();

        // A modal dialog with a text field has focus: the quit key still ends at once.
        QDialog dialog;
        dialog.setModal(true);
        auto *field = new QLineEdit(&dialog);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        field->setFocus();
        QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

        // The real exit never returns; the fake sees every later delivery of the same key too.
        QCOMPARE(!exits.isEmpty(), quits);
        QVERIFY(!exits.contains(1));
        QCOMPARE(dialog.isVisible(), true);
        qApp->removeEventFilter(&delegate);
    }

    void terminationHidesDialogsAndExitsSoon()
    {
        QList<int> exits;
        QuillmereAppDelegate::setExitFunction([&exits](int status) { exits.append(status); });
        QuillmereAppDelegate delegate;
        QDialog dialog;
        dialog.setWindowModality(Qt::ApplicationModal);
        dialog.show();
        QWidget window;
        window.show();

        delegate.requestTermination();
        QVERIFY(!dialog.isVisible());
        QVERIFY(window.isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(exits, QList<int>{0}, 3000);
    }
};

QUILLMERE_TEST(QuillmereAppDelegateTest)
#include "tst_QuillmereAppDelegate.moc"
