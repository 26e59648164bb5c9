// What a screen reader hears of the Duplicate Finder: the end of a scan says what it found and what is marked, once;
// Space on a copy changes the name of the row the keyboard is on; a chip and a bulk mark say what they left shown
// and marked.

#include "AccessibleEvents.h"
#include "DuplicatePage.h"
#include "TestRegistry.h"

#include "foundation/PillButton.h"

#include <QApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QTest>

class DuplicateFinderHeardTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void actionsAreHeard_data()
    {
        QTest::addColumn<QList<QStringList>>("groups");
        QTest::addColumn<QStringList>("steps");
        // Patterns of the whole texts: what is announced, and the new names of the row the keyboard is on.
        QTest::addColumn<QStringList>("announced");
        QTest::addColumn<QStringList>("renamed");
        // The accessible name of the control that has the keyboard after; empty: not looked at.
        QTest::addColumn<QString>("keyboard");
        // scan runs a scan to its end; space:FILE presses Space on the copy's row; a chip's or a bulk button's name
        // presses it.
        const QList<QStringList> twoThreeTwo = DuplicatePage::twoThreeTwo();
        QTest::newRow("a scan ends") << twoThreeTwo << QStringList{"scan"}
                                     << QStringList{"Scan finished: 3 groups, 7 files, .+ wasted\\. 4 files marked for "
                                                    "deletion \\(.+\\)"}
                                     << QStringList() << "";
        QTest::newRow("a scan finds nothing")
            << QList<QStringList>() << QStringList{"scan"} << QStringList{"Scan finished: no duplicates found"}
            << QStringList() << "";
        QTest::newRow("Space on a copy, twice")
            << twoThreeTwo << QStringList{"scan", "space:b/one.txt", "space:b/one.txt"}
            << QStringList{"Scan finished: .+"}
            << QStringList{"(KEEP|DELETE), .*/b/one\\.txt, .+", "(KEEP|DELETE), .*/b/one\\.txt, .+"}
            << "Duplicate groups";
        QTest::newRow("a chip") << twoThreeTwo << QStringList{"scan", "Images"}
                                << QStringList{"Scan finished: .+", "Images: 1 groups, 3 files, .+ wasted"}
                                << QStringList() << "Images";
        QTest::newRow("a bulk mark") << twoThreeTwo << QStringList{"scan", "Select None"}
                                     << QStringList{"Scan finished: .+", "0 files marked for deletion \\(.+\\)"}
                                     << QStringList() << "Select None";
        // The button goes with its row: the keyboard goes to Add Folder, as no row is left.
        QTest::newRow("a scan folder removed")
            << twoThreeTwo << QStringList{"Remove scan path"}
            << QStringList{"Removed \u201c.+\u201d from the scan folders"} << QStringList() << "Add Folder";
    }
    void actionsAreHeard()
    {
        QFETCH(QList<QStringList>, groups);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, announced);
        QFETCH(QStringList, renamed);
        QFETCH(QString, keyboard);
        DuplicatePage page(groups);
        page.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));

        const AccessibleEvents heard;
        QStringList marks;
        for (const QString &step : std::as_const(steps)) {
            if (step == u"scan") {
                page.service->startScan();
                QVERIFY(QTest::qWaitFor([&] { return !page.service->isScanning(); }, 20000));
            } else if (step.startsWith(u"space:")) {
                page.list()->setFocus();
                page.list()->setCurrentIndex(page.model()->index(page.rowOf(step.section(u':', 1))));
                QTest::keyClick(page.list(), Qt::Key_Space);
                marks.append(page.list()->currentIndex().data(Qt::AccessibleTextRole).toString());
            } else {
                QList<PillButton *> buttons = page.view->bulkButtons();
                buttons.append(page.view->findChildren<PillButton *>());
                const auto pressed = std::find_if(buttons.cbegin(), buttons.cend(),
                                                  [&](PillButton *button) { return button->accessibleName() == step; });
                QVERIFY2(pressed != buttons.cend(), qPrintable(step));
                (*pressed)->setFocus();
                QTest::keyClick(*pressed, Qt::Key_Space);
            }
            // Each key comes in a turn of the event loop of its own.
            QCoreApplication::processEvents();
        }
        const auto matchAll = [](const QStringList &patterns, const QStringList &texts) {
            if (patterns.size() != texts.size())
                return false;
            for (qsizetype i = 0; i < texts.size(); ++i) {
                if (!QRegularExpression(QRegularExpression::anchoredPattern(patterns.at(i)))
                         .match(texts.at(i))
                         .hasMatch())
                    return false;
            }
            return true;
        };
        const QStringList said = heard.announcedIn(page.view.get());
        QVERIFY2(matchAll(announced, said), qPrintable(said.join(u'\n')));
        // The row's name changed to what it says now, each time: the mark is its first word.
        QStringList names = heard.heardIn(QAccessible::NameChanged, page.view.get());
        names = names.filter(QRegularExpression(QStringLiteral("^(KEEP|DELETE), ")));
        QVERIFY2(matchAll(renamed, names), qPrintable(names.join(u'\n')));
        QCOMPARE(names, marks);
        if (marks.size() == 2)
            QVERIFY(marks.first().section(u',', 0, 0) != marks.last().section(u',', 0, 0));
        if (!keyboard.isEmpty())
            QCOMPARE(QApplication::focusWidget()->accessibleName(), keyboard);
    }
};

QUILLMERE_TEST(DuplicateFinderHeardTest)
#include "tst_DuplicateFinderHeard.moc"
