// Where the keyboard goes when a stack on a page shows another of its pages while the keyboard is inside it: to a
// named control, heard once, never to the page shown or a filler a screen reader hears without a name.

#include "AccessibleEvents.h"
#include "TestRegistry.h"

#include "foundation/PageFocus.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A window: a button before a stack of three pages (two buttons, a text alone, one button) and one after.
struct Fixture
{
    QWidget window;
    QPushButton *before = new QPushButton(QStringLiteral("Before"));
    QStackedWidget *stack = new QStackedWidget;
    QPushButton *after = new QPushButton(QStringLiteral("After"));
    QWidget *rows = new QWidget;
    QPushButton *first = new QPushButton(QStringLiteral("First"), rows);
    QPushButton *second = new QPushButton(QStringLiteral("Second"), rows);
    QWidget *empty = new QWidget;
    QWidget *other = new QWidget;
    QPushButton *only = new QPushButton(QStringLiteral("Only"), other);

    Fixture()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(stack);
        layout->addWidget(after);
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->addWidget(first);
        rowsLayout->addWidget(second);
        new QVBoxLayout(other);
        other->layout()->addWidget(only);
        new QLabel(QStringLiteral("Nothing here"), empty);
        stack->addWidget(rows);
        stack->addWidget(empty);
        stack->addWidget(other);
        // Pages and fillers take the keyboard when a stack hands it to them; a screen reader hears them unnamed.
        for (QWidget *page : {rows, empty, other})
            page->setFocusPolicy(Qt::NoFocus);
        window.show();
    }
};

} // namespace

class PageFocusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { QApplication::setActiveWindow(nullptr); }

    // From the page with the keyboard to each other page: where it lands, heard by its name alone.
    void theKeyboardGoesToANamedControl_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<bool>("withElsewhere");
        QTest::addColumn<bool>("lettingGo");
        QTest::addColumn<QString>("landsOn");
        QTest::newRow("to a page with a control") << 2 << false << false << "Only";
        QTest::newRow("to a page with a control, elsewhere given") << 2 << true << false << "Only";
        QTest::newRow("to a page without one: before the stack") << 1 << false << false << "Before";
        QTest::newRow("to a page without one: elsewhere") << 1 << true << false << "After";
        QTest::newRow("to a page without one, let go") << 1 << false << true << "";
    }
    void theKeyboardGoesToANamedControl()
    {
        QFETCH(int, shown);
        QFETCH(bool, withElsewhere);
        QFETCH(bool, lettingGo);
        QFETCH(QString, landsOn);
        Fixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        fixture.second->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(fixture.second->hasFocus());

        const AccessibleEvents heard;
        PageFocus::showStackPage(fixture.stack, shown, withElsewhere ? fixture.after : nullptr,
                                 lettingGo ? PageFocus::Otherwise::LetGo : PageFocus::Otherwise::NearestControl);
        QCOMPARE(fixture.stack->currentIndex(), shown);
        const QWidget *focused = QApplication::focusWidget();
        const auto *button = qobject_cast<const QPushButton *>(focused);
        QCOMPARE(button ? button->text() : focused ? QStringLiteral("(not a button)") : QString(), landsOn);
        const QStringList told = heard.heardIn(QAccessible::Focus, &fixture.window);
        QVERIFY2(!told.contains(QString()), qPrintable(told.join(u'|')));
        if (!landsOn.isEmpty())
            QCOMPARE(told.constLast(), landsOn);
    }

    // Back to a page the stack kept a control of: to that control; one disabled since, to the page's first.
    void backToAPageTheControlItHadThere_data()
    {
        QTest::addColumn<bool>("disabledSince");
        QTest::newRow("kept control") << false;
        QTest::newRow("kept control disabled since") << true;
    }
    void backToAPageTheControlItHadThere()
    {
        QFETCH(bool, disabledSince);
        Fixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        fixture.second->setFocus(Qt::TabFocusReason);
        fixture.stack->setCurrentIndex(2);
        QVERIFY(fixture.only->hasFocus());
        fixture.second->setEnabled(!disabledSince);

        const AccessibleEvents heard;
        PageFocus::showStackPage(fixture.stack, 0);
        QCOMPARE(QApplication::focusWidget(), disabledSince ? fixture.first : fixture.second);
        const QStringList told = heard.heardIn(QAccessible::Focus, &fixture.window);
        QVERIFY2(!told.contains(QString()), qPrintable(told.join(u'|')));
    }

    // A page that is a control itself (a list shown one way or another) takes the keyboard, whether or not it had it
    // before, never a control inside it or one beside the stack.
    void aPageThatIsAControlTakesTheKeyboard_data()
    {
        QTest::addColumn<bool>("hadItBefore");
        QTest::newRow("first time") << false;
        QTest::newRow("had it before") << true;
    }
    void aPageThatIsAControlTakesTheKeyboard()
    {
        QFETCH(bool, hadItBefore);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *before = new QPushButton(QStringLiteral("Before"));
        auto *stack = new QStackedWidget;
        layout->addWidget(before);
        layout->addWidget(stack);
        auto *list = new QListWidget;
        list->setAccessibleName(QStringLiteral("List"));
        auto *grid = new QListWidget;
        grid->setAccessibleName(QStringLiteral("Grid"));
        // A control inside the page, after it in Tab's order.
        new QPushButton(QStringLiteral("Inside"), grid);
        stack->addWidget(list);
        stack->addWidget(grid);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        if (hadItBefore) {
            stack->setCurrentWidget(grid);
            grid->setFocus(Qt::TabFocusReason);
            PageFocus::showStackPage(stack, list);
        }
        list->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), list);

        const AccessibleEvents heard;
        PageFocus::showStackPage(stack, grid);
        QCOMPARE(QApplication::focusWidget(), grid);
        const QStringList told = heard.heardIn(QAccessible::Focus, &window);
        QVERIFY2(!told.contains(QString()), qPrintable(told.join(u'|')));
        QCOMPARE(told.constLast(), QStringLiteral("Grid"));
    }

    // The keyboard elsewhere stays where it is; the stack only shows its page.
    void theKeyboardOutsideStays()
    {
        Fixture fixture;
        QVERIFY(QTest::qWaitForWindowActive(&fixture.window));
        fixture.after->setFocus(Qt::TabFocusReason);
        PageFocus::showStackPage(fixture.stack, 1, fixture.before);
        QCOMPARE(fixture.stack->currentIndex(), 1);
        QVERIFY(fixture.after->hasFocus());
    }

    // The control nearest the stack is looked for within the widget around it first: the card a stack is in before
    // the rest of the window.
    void theNearestControlIsInTheWidgetAround()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *outside = new QPushButton(QStringLiteral("Outside"));
        auto *card = new QWidget;
        auto *stack = new QStackedWidget;
        auto *inCard = new QPushButton(QStringLiteral("In the card"));
        layout->addWidget(outside);
        layout->addWidget(card);
        auto *cardLayout = new QVBoxLayout(card);
        cardLayout->addWidget(stack);
        cardLayout->addWidget(inCard);
        auto *list = new QPushButton(QStringLiteral("Row"));
        stack->addWidget(list);
        stack->addWidget(new QLabel(QStringLiteral("Empty")));
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        list->setFocus(Qt::TabFocusReason);
        PageFocus::showStackPage(stack, 1);
        QCOMPARE(QApplication::focusWidget(), inCard);
    }
};

QUILLMERE_TEST(PageFocusTest)
#include "tst_PageFocus.moc"
