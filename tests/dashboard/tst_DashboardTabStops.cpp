// Tab across the Dashboard once its scans have published: every stop is a control with a name and a role that says
// what it does, visited in the order the page reads, top to bottom and, within a row of cards, left to right; a card's
// Refresh keeps the keyboard with its scan.

#include "AccessibleEvents.h"
#include "DashboardFixture.h"
#include "PageWindow.h"
#include "TestRegistry.h"

#include "dashboard/DuplicateRow.h"
#include "foundation/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {

using DashboardFixture::Fixture;
using DashboardFixture::Timeout;

struct Stop
{
    QWidget *widget = nullptr;
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
};

// The page's stops from its first one, as Tab visits them, until Tab leaves the page.
QList<Stop> tabStops(QWidget *page, QWidget *outside)
{
    QList<Stop> stops;
    outside->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < 200; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !page->isAncestorOf(focused))
            break;
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(focused);
        stops.append({focused, accessible->role(), accessible->text(QAccessible::Name)});
    }
    return stops;
}

QString describe(const Stop &stop)
{
    return QStringLiteral("%1 %2 \"%3\"")
        .arg(QString::fromLatin1(stop.widget->metaObject()->className()))
        .arg(int(stop.role))
        .arg(stop.name);
}

} // namespace

class DashboardTabStopsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyStopIsANamedControlInReadingOrder()
    {
        Fixture f;
        // Two more duplicate groups and two more large folders than the fixture's.
        for (const char *name : {"Music/a.flac", "Music/b.flac"})
            f.tree.file(QString::fromLatin1(name), QByteArray(300'000, 'm'));
        for (const char *name : {"Videos/a.mkv", "Pictures/a.mkv"})
            f.tree.file(QString::fromLatin1(name), QByteArray(400'000, 'v'));
        f.probe.setSize(f.path("Music"), 30'000'000);
        f.probe.setSize(f.path("Videos"), 40'000'000);
        auto *view = new DashboardView(f.disk, f.duplicates, f.apps, f.cleanup, f.fda);
        PageWindow window(view);
        f.settle();
        QTRY_VERIFY_WITH_TIMEOUT(!view->directoryRows().isEmpty() && !view->duplicateRows().isEmpty(), Timeout);
        const QList<Stop> stops = tabStops(view, window.sidebar());

        // Top to bottom: the summary cards, the storage card (its header, then the bar's segments), the two cards side
        // by side (each whole, its rows after its header, each row's button after it), then the quick actions.
        const QAccessible::Role button = QAccessible::Button;
        const QList<QPair<QAccessible::Role, QString>> expected{
            {button, "Cleanup Available: "},
            {button, "Duplicates Found: "},
            {button, "Ghost Files: "},
            {button, "Apps Installed: "},
            {button, "Refresh"},
            {button, "View Details →"},
            {button, "System and other: "},
            {button, "Refresh"},
            {button, "Full Analyzer →"},
            {button, "report.pdf, "},
            {button, "Reveal in File Manager"},
            {button, "Review All →"},
            {button, "a.mkv, 2 copies"},
            {button, "Show first copy in File Manager"},
            {button, "b.flac, 2 copies"},
            {button, "Show first copy in File Manager"},
            {button, "report.pdf, 2 copies"},
            {button, "Show first copy in File Manager"},
            {button, "Clean Caches"},
            {button, "Large Files"},
            {button, "Empty Folders"},
            {button, "Bulk Rename"},
            {button, "Auto Organize"},
            {button, "Old Downloads"},
        };
        QStringList said;
        for (const Stop &stop : stops)
            said.append(describe(stop));
        QCOMPARE(stops.size(), expected.size());
        for (qsizetype i = 0; i < stops.size(); ++i) {
            QVERIFY2(stops.at(i).role == expected.at(i).first && stops.at(i).name.startsWith(expected.at(i).second),
                     qPrintable(QStringLiteral("stop %1 of\n%2").arg(i).arg(said.join(u'\n'))));
        }
        // Each row's menu of its copies, from Space as from the menu keys.
        DuplicateRow *row = view->duplicateRows().constFirst();
        row->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row, Qt::Key_Space);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QCOMPARE(menu->activeAction(), menu->actions().constFirst());
        menu->close();
        // A row that is a button still draws its copies and bytes in red, not in the button's text colour.
        const QString detail = DuplicateRow::detailText(row->group());
        bool found = false;
        for (const QLabel *label : row->findChildren<QLabel *>()) {
            if (label->text() == detail) {
                QCOMPARE(label->palette().color(label->foregroundRole()), Theme::red());
                found = true;
            }
        }
        QVERIFY(found);
    }

    // A card's Refresh hands the keyboard to the scan's Cancel that takes its place, and Cancel hands it back as the
    // scan ends: never on to the next control, where the next Space would do something else.
    void refreshHandsTheKeyboardToItsCancelAndBack_data()
    {
        QTest::addColumn<QString>("refresh");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("Storage") << "refreshStorage"
                                 << "cancelStorage";
        QTest::newRow("Largest Directories") << "refreshLargest"
                                             << "cancelLargest";
    }
    void refreshHandsTheKeyboardToItsCancelAndBack()
    {
        QFETCH(QString, refresh);
        QFETCH(QString, cancel);
        Fixture f;
        auto *view = new DashboardView(f.disk, f.duplicates, f.apps, f.cleanup, f.fda);
        QSignalSpy started(view, &DashboardView::scansStarted);
        PageWindow window(view);
        QVERIFY(started.wait(Timeout));
        f.settle();
        // The scans it starts last until they are stopped.
        f.probe.setBlocking(f.path("Docs"));
        f.probe.setBlocking(f.path(".cache/chromium"));
        auto *refreshButton = view->findChild<QWidget *>(refresh);
        auto *cancelButton = view->findChild<QWidget *>(cancel);
        QTRY_VERIFY(refreshButton->isVisible());
        refreshButton->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), refreshButton);
        const AccessibleEvents heard;
        QTest::keyClick(refreshButton, Qt::Key_Space);
        QVERIFY(f.disk.isScanningStorage() || f.disk.isScanningLargestDirs());
        QTRY_COMPARE(QApplication::focusWidget(), cancelButton);
        QTest::keyClick(cancelButton, Qt::Key_Space);
        QTRY_VERIFY(refreshButton->isVisible());
        QCOMPARE(QApplication::focusWidget(), refreshButton);
        QCOMPARE(heard.heardIn(QAccessible::Focus, view->window()),
                 (QStringList{cancelButton->accessibleName(), refreshButton->accessibleName()}));
        f.probe.setBlocking(f.path("Docs"), false);
        f.probe.setBlocking(f.path(".cache/chromium"), false);
    }
};

QUILLMERE_TEST(DashboardTabStopsTest)
#include "tst_DashboardTabStops.moc"
