#include "TestRegistry.h"

#include "AccessibleEvents.h"
#include "FileSizeLimit.h"
#include "TestSettings.h"
#include "foundation/Alert.h"
#include "foundation/HistoryService.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/QuillmereAppDelegate.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

// Counts the quit key as the program's application-wide filter sees it, and keeps it from doing more.
class QuitKeys : public QObject
{
public:
    int pressed = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && QuillmereAppDelegate::isQuitKey(*static_cast<QKeyEvent *>(event))) {
            pressed += event->type() == QEvent::KeyPress ? 1 : 0;
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Keys as the window system delivers them: to the window with the focus, and never to one a modal window blocks.
void pressInFocusWindow(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWindow *window = QGuiApplication::focusWindow();
    QVERIFY(window);
    QTest::keyClick(window, key, modifiers);
}

} // namespace

// A message that comes while a sheet is open (where settings are changed, or the history is read) is shown
// over the sheet, not behind it: it takes the focus, is announced, answers Return and Escape, and afterwards the
// sheet's own keys and the quit key work at once.
class AlertsOverSheetsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TestSettings>();
        // No first-run tour over the window.
        m_settings->store().setBool(QStringLiteral("onboarding.completed"), true);
    }
    void cleanup() { m_settings.reset(); }

    void anAlertWhileASheetIsOpenIsShownOverIt_data()
    {
        QTest::addColumn<QString>("alert");
        QTest::addColumn<int>("answer");
        QTest::newRow("settings not saved, Return") << "settings" << int(Qt::Key_Return);
        QTest::newRow("settings not saved, Escape") << "settings" << int(Qt::Key_Escape);
        QTest::newRow("activity history not saved") << "history" << int(Qt::Key_Return);
        QTest::newRow("a page's message") << "page" << int(Qt::Key_Escape);
    }
    void anAlertWhileASheetIsOpenIsShownOverIt()
    {
        QFETCH(QString, alert);
        QFETCH(int, answer);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.contentView()->openSheet(ContentView::Sheet::Settings);
        QDialog *sheet = window.contentView()->sheet(ContentView::Sheet::Settings);
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowActive(sheet));

        AccessibleEvents heard;
        QPointer<QMessageBox> box;
        if (alert == u"settings") {
            // Past this size nothing is written, as on a full disk.
            const FileSizeLimit limit(512);
            QVERIFY(limit.isSet());
            m_settings->store().setString(QStringLiteral("settings.note"), QString(1500, u'n'));
            box = window.findChild<QMessageBox *>(QStringLiteral("unsavedSettingsMessage"));
        } else if (alert == u"history") {
            Q_EMIT HistoryService::shared().saveFailed(QStringLiteral("Couldn't write history.json: No space left"),
                                                       FailureCauses::Cause::DiskFull, false);
            box = window.findChild<QMessageBox *>(QStringLiteral("unsavedHistoryMessage"));
        } else {
            QWidget *page = window.contentView()->mainContent()->pageView();
            QVERIFY(page);
            box = new QMessageBox(QMessageBox::Information, QStringLiteral("Rename Complete"),
                                  QStringLiteral("Renamed 3 files"), QMessageBox::Ok, page);
            box->setAttribute(Qt::WA_DeleteOnClose);
            Alert::open(box);
        }
        QVERIFY(box);
        QVERIFY(box->isVisible());
        QCOMPARE(box->parentWidget(), sheet);
        QCOMPARE(box->windowModality(), Qt::WindowModal);
        QTRY_COMPARE(QApplication::activeWindow(), box.data());
        QCOMPARE(QApplication::focusWidget(), box->button(QMessageBox::Ok));
        QCOMPARE(heard.count(QAccessible::Alert, box), 1);

        pressInFocusWindow(Qt::Key(answer));
        QTRY_VERIFY(!box || !box->isVisible());
        QTRY_COMPARE(QApplication::activeWindow(), sheet);
        QVERIFY(window.contentView()->isSheetShown(ContentView::Sheet::Settings));

        QuitKeys quitKeys;
        qApp->installEventFilter(&quitKeys);
        pressInFocusWindow(Qt::Key_Q, Qt::ControlModifier);
        qApp->removeEventFilter(&quitKeys);
        QCOMPARE(quitKeys.pressed, 1);

        pressInFocusWindow(Qt::Key_Escape);
        QTRY_VERIFY(!window.contentView()->isSheetShown(ContentView::Sheet::Settings));
    }

    // Shown over a sheet, a page's message still goes with its page.
    void anAlertOverASheetGoesWithItsOwner()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.contentView()->openSheet(ContentView::Sheet::History);
        QDialog *sheet = window.contentView()->sheet(ContentView::Sheet::History);
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        auto *owner = new QWidget(window.contentView());
        const QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("x"), QMessageBox::Ok, owner);
        Alert::open(box);
        QCOMPARE(box->parentWidget(), sheet);
        delete owner;
        QTRY_VERIFY(!box);
        QTRY_COMPARE(QApplication::activeWindow(), sheet);
    }

    // With no sheet open, a message goes over the window it belongs to.
    void anAlertWithNoSheetGoesOverItsWindow()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *page = window.contentView()->mainContent()->pageView();
        const QPointer<QMessageBox> box =
            new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("x"), QMessageBox::Ok, page);
        box->setAttribute(Qt::WA_DeleteOnClose);
        Alert::open(box);
        QCOMPARE(box->parentWidget(), page);
        QCOMPARE(box->parentWidget()->window(), &window);
        QTRY_COMPARE(QApplication::activeWindow(), box.data());
        pressInFocusWindow(Qt::Key_Return);
        QTRY_VERIFY(!box);
        QTRY_COMPARE(QApplication::activeWindow(), &window);
    }

    // A message that an answer opens (a button's signal comes while the answered message is still on screen) goes
    // over the window under the answered one, outlives it and takes the keyboard; answered in turn, it leaves the
    // keyboard to that window.
    void aMessageAnAnswerOpensOutlivesTheAnsweredOne_data()
    {
        QTest::addColumn<bool>("overSheet");
        QTest::newRow("over the window") << false;
        QTest::newRow("over a sheet") << true;
    }
    void aMessageAnAnswerOpensOutlivesTheAnsweredOne()
    {
        QFETCH(bool, overSheet);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget *under = &window;
        if (overSheet) {
            window.contentView()->openSheet(ContentView::Sheet::History);
            under = window.contentView()->sheet(ContentView::Sheet::History);
            QVERIFY(QTest::qWaitForWindowActive(under));
        }
        QWidget *page = window.contentView()->mainContent()->pageView();
        const QPointer<QMessageBox> first = new QMessageBox(QMessageBox::Warning, QStringLiteral("Confirm"),
                                                            QStringLiteral("x"), QMessageBox::Ok, page);
        first->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<QMessageBox> second;
        connect(first, &QMessageBox::buttonClicked, this, [&second, page] {
            second = new QMessageBox(QMessageBox::Warning, QStringLiteral("Error"), QStringLiteral("y"),
                                     QMessageBox::Ok, page);
            second->setAttribute(Qt::WA_DeleteOnClose);
            Alert::open(second);
        });
        Alert::open(first);
        QTRY_COMPARE(QApplication::activeWindow(), first.data());

        pressInFocusWindow(Qt::Key_Return);
        QTRY_VERIFY(!first);
        QVERIFY(second);
        QVERIFY(second->isVisible());
        QCOMPARE(second->parentWidget()->window(), under);
        QTRY_COMPARE(QApplication::activeWindow(), second.data());
        QCOMPARE(QApplication::focusWidget(), second->button(QMessageBox::Ok));

        pressInFocusWindow(Qt::Key_Escape);
        QTRY_VERIFY(!second);
        QTRY_COMPARE(QApplication::activeWindow(), under);
    }

private:
    std::unique_ptr<TestSettings> m_settings;
};

QUILLMERE_TEST(AlertsOverSheetsTest)
#include "tst_AlertsOverSheets.moc"
