// A line that says how something went is heard where the keyboard is not: as it comes to show, and again each time
// it says something else while it shows, through the one event of Qt's accessibility bridge that a screen reader
// speaks for it (its "showing" state, taken again). Said once per change, never twice for one show.

#include "AccessibleEvents.h"
#include "TestRegistry.h"

#include "foundation/Announcement.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The showing state the line told: 1 shown, 0 hidden, in order.
QList<int> showing(const AccessibleEvents &heard, const QObject *line)
{
    QList<int> states;
    for (const QAccessible::Event type : heard.sentBy(line)) {
        if (type == QAccessible::ObjectShow || type == QAccessible::ObjectHide)
            states.append(type == QAccessible::ObjectShow ? 1 : 0);
    }
    return states;
}

} // namespace

class AnnouncementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What each step says, in what the line tells the bridge and in what a screen reader speaks of it.
    void heardOnceForEachChange_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<int>>("states");
        QTest::addColumn<QStringList>("spoken");
        // show:TEXT shows the line with TEXT, say:TEXT changes it, hide hides it, turn lets the event loop run.
        QTest::newRow("appears") << QStringList{"show:Moved 3"} << QList<int>{1} << QStringList{"Moved 3"};
        QTest::newRow("changes while shown")
            << QStringList{"show:Failed: Lumen", "turn", "say:Failed again: Lumen"} << QList<int>{1, 0, 1}
            << QStringList{"Failed: Lumen", "Failed again: Lumen"};
        QTest::newRow("said again unchanged")
            << QStringList{"show:Moved 3", "turn", "say:Moved 3"} << QList<int>{1} << QStringList{"Moved 3"};
        // A screen reader reads the name as it handles the event, once the turn is over: it hears "Moved 4".
        QTest::newRow("changed as it appears, in the same turn")
            << QStringList{"show:Moved 3", "say:Moved 4"} << QList<int>{1} << QStringList{"Moved 3"};
        QTest::newRow("changed while hidden, heard as it shows")
            << QStringList{"show:Moved 3", "turn", "hide", "say:Moved 4", "turn", "show:Moved 4"} << QList<int>{1, 0, 1}
            << QStringList{"Moved 3", "Moved 4"};
        QTest::newRow("shown again unchanged") << QStringList{"show:Moved 3", "turn", "hide", "turn", "show:Moved 3"}
                                               << QList<int>{1, 0, 1} << QStringList{"Moved 3", "Moved 3"};
        QTest::newRow("emptied, then said again") << QStringList{"show:Moved 3", "turn", "say:", "turn", "say:Moved 3"}
                                                  << QList<int>{1, 0, 1} << QStringList{"Moved 3", "Moved 3"};
    }
    void heardOnceForEachChange()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<int>, states);
        QFETCH(QStringList, spoken);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *line = new QLabel(&window);
        Announcement::makeAlert(line);
        line->hide();
        column->addWidget(line);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        const AccessibleEvents heard;
        for (const QString &step : std::as_const(steps)) {
            const QString text = step.section(u':', 1, -1);
            if (step == u"turn") {
                QCoreApplication::processEvents();
            } else if (step == u"hide") {
                line->hide();
            } else {
                line->setText(text);
                if (step.startsWith(u"show:"))
                    line->show();
                Announcement::announceChange(line, text);
            }
        }
        QCOMPARE(showing(heard, line), states);
        QCOMPARE(heard.announcedIn(&window), spoken);
        // Qt's bridge to the bus drops this one.
        QCOMPARE(heard.count(QAccessible::Alert, line), 0);
    }

    // What the user just did, said where a page shows it its own way: heard each time it is said, the same words
    // too, and not again when the page shows again; nothing while the page is hidden.
    void saidEachTime_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("spoken");
        // say:TEXT says TEXT on the page, hide and show hide and show the page, turn lets the event loop run.
        QTest::newRow("said") << QStringList{"say:Projects: 2 items"} << QStringList{"Projects: 2 items"};
        QTest::newRow("said again, the same") << QStringList{"say:Projects: 2 items", "turn", "say:Projects: 2 items"}
                                              << QStringList{"Projects: 2 items", "Projects: 2 items"};
        QTest::newRow("two things said") << QStringList{"say:Projects: 2 items", "turn", "say:Moved “a” to the Trash"}
                                         << QStringList{"Projects: 2 items", "Moved “a” to the Trash"};
        QTest::newRow("not again when the page shows again")
            << QStringList{"say:Projects: 2 items", "turn", "hide", "turn", "show"} << QStringList{"Projects: 2 items"};
        QTest::newRow("nothing while the page is hidden")
            << QStringList{"hide", "say:Projects: 2 items", "turn", "show"} << QStringList{};
        QTest::newRow("nothing empty") << QStringList{"say:"} << QStringList{};
    }
    void saidEachTime()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, spoken);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *page = new QWidget(&window);
        column->addWidget(page);
        auto *button = new QPushButton(QStringLiteral("Open"), page);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        button->setFocus();

        const AccessibleEvents heard;
        for (const QString &step : std::as_const(steps)) {
            if (step == u"turn")
                QCoreApplication::processEvents();
            else if (step == u"hide")
                page->hide();
            else if (step == u"show")
                page->show();
            else
                Announcement::say(page, step.section(u':', 1, -1));
        }
        QCOMPARE(heard.announcedIn(&window), spoken);
        // It draws nothing over the page and takes neither the keyboard nor a click.
        QCOMPARE(QApplication::focusWidget(), button);
        for (const QWidget *line : page->findChildren<QWidget *>()) {
            if (line == button)
                continue;
            QVERIFY(line->width() <= 1 && line->height() <= 1);
            QCOMPARE(line->focusPolicy(), Qt::NoFocus);
            QVERIFY(line->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
    }

    // A screen reader speaks a notification as it shows; a name set before the line was made one (its interface
    // made then, as a screen reader's bridge does at the first event) does not keep it from being one.
    void aNotificationHoweverEarlyItsInterfaceWasMade()
    {
        const AccessibleEvents heard;
        QLabel line;
        line.setAccessibleName(QStringLiteral("Moved 3"));
        QVERIFY(QAccessible::queryAccessibleInterface(&line));
        Announcement::makeAlert(&line);
        QCOMPARE(QAccessible::queryAccessibleInterface(&line)->role(), QAccessible::Notification);
        QCOMPARE(QAccessible::queryAccessibleInterface(&line)->text(QAccessible::Name), QStringLiteral("Moved 3"));
    }
};

QUILLMERE_TEST(AnnouncementTest)
#include "tst_Announcement.moc"
