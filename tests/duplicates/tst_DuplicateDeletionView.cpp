#include "AccessibleEvents.h"
#include "DuReference.h"
#include "DuplicatePage.h"
#include "RunGate.h"
#include "TestRegistry.h"

#include "duplicates/DuplicateSettingsPanel.h"
#include "foundation/FileRun.h"
#include "foundation/FormatBytes.h"
#include "foundation/PillButton.h"
#include "foundation/RunControl.h"
#include "foundation/RunRefusalLine.h"
#include "foundation/UnavailablePillButton.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>

// The page over a deletion in flight: what it shows while the copies move, what it refuses, and the outcome.
class DuplicateDeletionViewTest : public QObject
{
    Q_OBJECT

    using Page = DuplicatePage;
    static QList<QStringList> twoThreeTwo() { return DuplicatePage::twoThreeTwo(); }

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // A copy that stayed is reported; it stays listed and marked only while it is still the file the scan read.
    void aCopyThatFailsIsReported_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("staysListed");
        QTest::newRow("rewritten") << "rewrite" << false;
        QTest::newRow("kept copy gone") << "keptGone" << false;
        QTest::newRow("trash refuses") << "trash" << true;
    }

    void aCopyThatFailsIsReported()
    {
        QFETCH(QString, change);
        QFETCH(bool, staysListed);
        Page page(QList<QStringList>{{"a/one.txt", "b/one.txt"}});
        QVERIFY(page.scan());
        page.toggle("b/one.txt");
        const QString marked = page.home.path("b/one.txt");
        if (change == "rewrite")
            page.home.file("b/one.txt", QByteArray(1001, 'z'));
        else if (change == "keptGone")
            QVERIFY(QFile::remove(page.home.path("a/one.txt")));
        else
            page.trash.setFailingPaths({marked});

        QSignalSpy finished(page.service.get(), &DuplicateService::deletionFinished);
        const AccessibleEvents heard;
        page.view->requestDeletion();
        page.confirmButton("Move to Trash")->click();
        // Meanwhile: the bar says so, and marking and a second deletion are refused.
        QVERIFY(page.service->isDeleting());
        QCOMPARE(page.view->deleteBarText(), "Moving to Trash\u2026 0 of 1");
        QVERIFY(!page.view->moveToTrashButton()->isAvailable());
        page.service->selectNone();
        QVERIFY(!page.service->startDeletion(page.service->groupIds()));
        // A scan asked for meanwhile waits with the list as it is; stopped, it is dropped.
        page.view->rescan();
        QVERIFY(page.service->isScanWaiting());
        QCOMPARE(page.service->groups().size(), 1);
        page.service->cancelScan();
        QVERIFY(!page.service->isScanning());
        QVERIFY(finished.wait(5000));

        const auto deletion = finished.first().first().value<DuplicateService::Deletion>();
        QCOMPARE(deletion.failureLines.size(), 1);
        QCOMPARE(deletion.freedBytes, 0);
        // The Trash's refusal has a cause of its own; a copy changed or left without a kept copy says the check's
        // reason.
        const QString why = change == "trash" ? QStringLiteral(". Permission denied.")
            : change == "rewrite"             ? QStringLiteral(": it changed since the scan")
                                  : QStringLiteral(": the copy its group keeps is gone or changed since the scan");
        QCOMPARE(
            page.view->outcomeText(),
            QStringLiteral("Moved 0 duplicate copies to the Trash (%1) \u00b7 1 could not be moved").arg(formatBytes(0))
                + why);
        // Heard as it appears, wherever the keyboard is.
        QCOMPARE(heard.announcedIn(page.view.get()), QStringList{page.view->outcomeText()});
        QVERIFY(!page.service->isScanning());
        if (!staysListed) {
            // Nothing left to compare it with: the group goes, and with it every row.
            QVERIFY(page.service->groups().isEmpty());
            QCOMPARE(page.model()->rowCount(), 0);
            QVERIFY(!page.view->isDeleteBarShown());
            QVERIFY(page.view->isEmptyStateShown());
            page.view->dismissOutcomeButton()->click();
            QVERIFY(!page.view->isOutcomeShown());
            QVERIFY(!page.service->deletionOutcome().isPending());
            return;
        }
        QVERIFY(!page.keepOf("b/one.txt"));
        QVERIFY(page.view->isDeleteBarShown());
        QCOMPARE(page.view->deleteBarText(),
                 QStringLiteral("1 files marked for deletion (%1)").arg(formatBytes(DuReference::size(marked))));
        QVERIFY(page.view->moveToTrashButton()->isAvailable());
        // Dismissed from the keyboard, the outcome goes and the focus stays in the bar.
        page.view->dismissOutcomeButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(page.view->dismissOutcomeButton(), Qt::Key_Space);
        QVERIFY(!page.view->isOutcomeShown());
        QVERIFY(!page.service->deletionOutcome().isPending());
        QVERIFY(page.view->isDeleteBarShown());
        QCOMPARE(page.view->focusWidget(), page.view->moveToTrashButton());
    }

    // "Moved N duplicate copies to the Trash" is heard as it appears, wherever the keyboard is; so is the outcome of
    // the next deletion, which takes its place.
    void eachOutcomeIsHeardAsItAppears()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        const AccessibleEvents heard;
        QStringList outcomes;
        for (const QString &copy : {QStringLiteral("b/one.txt"), QStringLiteral("b/three.zip")}) {
            page.toggle(copy);
            QSignalSpy finished(page.service.get(), &DuplicateService::deletionFinished);
            page.view->requestDeletion();
            page.confirmButton("Move to Trash")->click();
            QVERIFY(finished.wait(10000));
            outcomes.append(page.view->outcomeText());
            QVERIFY2(outcomes.constLast().startsWith(QStringLiteral("Moved 1 duplicate copy to the Trash (")),
                     qPrintable(outcomes.constLast()));
            QCOMPARE(heard.announcedIn(page.view.get()), outcomes);
        }
    }

    // The delete bar's progress groups its digits as every page's progress does.
    void deletionProgressIsGrouped()
    {
        QCOMPARE(DuplicateFinderView::deletingText(0, 1), QStringLiteral("Moving to Trash\u2026 0 of 1"));
        QCOMPARE(DuplicateFinderView::deletingText(26132, 60012),
                 QStringLiteral("Moving to Trash\u2026 26,132 of 60,012"));
    }

    // The deletion belongs to the service: a page built while it runs shows it and starts no second one, a scan
    // asked for meanwhile waits and runs once after it, and its outcome stays until a page has shown it.
    void aDeletionOutlivesItsPage()
    {
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        page.service->selectAllDuplicates();
        const int marked = page.view->markedFileCount();
        QCOMPARE(marked, 4);
        RunGate gate(0);
        page.view->requestDeletion();
        page.confirmButton("Move to Trash")->click();
        QVERIFY(gate.waitUntilReached());
        page.view.reset();

        page.view = std::make_unique<DuplicateFinderView>(*page.service);
        page.view->resize(1100, 700);
        page.view->show();
        QVERIFY(page.view->isDeleteBarShown());
        QCOMPARE(page.view->deleteBarText(), "Moving to Trash\u2026 0 of 4");
        QVERIFY(!page.view->moveToTrashButton()->isAvailable());
        for (PillButton *button : page.view->bulkButtons())
            QVERIFY(!button->isEnabled());
        page.view->requestDeletion();
        QVERIFY(!page.view->confirmation());
        page.view->moveToTrashButton()->setFocus();
        QTest::keyClick(page.view->moveToTrashButton(), Qt::Key_Space);
        QVERIFY(!page.view->confirmation());
        QVERIFY(!page.service->startDeletion(page.service->groupIds()));

        // Ctrl+R, and the settings panel's own button, ask for a scan: it waits and the groups stay listed.
        QSignalSpy scanning(page.service.get(), &DuplicateService::isScanningChanged);
        page.view->rescan();
        QVERIFY(page.service->isScanWaiting());
        QVERIFY(page.view->isProgressShown());
        QVERIFY(page.view->isResultsShown());
        QVERIFY(!page.view->isEmptyStateShown());
        QCOMPARE(page.service->currentPath(), DuplicateService::WaitingText);
        QCOMPARE(page.service->groups().size(), 3);
        page.view->rescan();
        page.service->startScan();
        QCOMPARE(scanning.size(), 1);

        // It ends while no page shows it.
        QSignalSpy finished(page.service.get(), &DuplicateService::deletionFinished);
        page.view.reset();
        gate.release();
        QVERIFY(finished.wait(10000));
        QVERIFY(page.service->isScanning());
        QVERIFY(!page.service->isScanWaiting());
        QVERIFY(QTest::qWaitFor([&] { return !page.service->isScanning(); }, 20000));
        QCOMPARE(scanning.size(), 2);
        QVERIFY(page.service->groups().isEmpty());
        QCOMPARE(page.trash.trashedPaths().size(), marked);

        const qint64 moved = DuReference::total(page.trash.trashedPaths());
        const QString text = QStringLiteral("Moved 4 duplicate copies to the Trash (%1)").arg(formatBytes(moved));
        for (int visit = 0; visit < 2; ++visit) {
            const AccessibleEvents heard;
            page.view = std::make_unique<DuplicateFinderView>(*page.service);
            page.view->show();
            QCOMPARE(page.view->outcomeText(), visit == 0 ? text : QString());
            // Heard as the page that shows it appears.
            QCOMPARE(heard.announcedIn(page.view.get()), visit == 0 ? QStringList{text} : QStringList());
        }
    }

    // Copies moved from the keyboard: the keyboard stays on Move to Trash while they move and goes to the outcome's own
    // Dismiss once it shows, whether the list keeps groups or is emptied and hidden; never to the list or a filler
    // without a name on its way.
    void theOutcomeTakesTheKeyboard_data()
    {
        QTest::addColumn<bool>("allGo");
        QTest::newRow("every group goes") << true;
        QTest::newRow("a group stays") << false;
    }
    void theOutcomeTakesTheKeyboard()
    {
        QFETCH(bool, allGo);
        Page page(twoThreeTwo());
        QVERIFY(page.scan());
        page.toggle("b/one.txt");
        if (allGo) {
            page.toggle("b/two.jpg");
            page.toggle("c/two.jpg");
            page.toggle("b/three.zip");
        }
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        PillButton *move = page.view->moveToTrashButton();
        move->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), move);
        const AccessibleEvents heard;
        QTest::keyClick(move, Qt::Key_Space);
        QTRY_COMPARE(QApplication::activeWindow(), page.view->confirmation());
        page.confirmButton("Move to Trash")->click();
        QTRY_VERIFY(page.view->isOutcomeShown());
        QCOMPARE(page.service->groups().isEmpty(), allGo);
        QTRY_COMPARE(QApplication::activeWindow(), page.view.get());
        QTRY_COMPARE(QApplication::focusWidget(), page.view->dismissOutcomeButton());
        QCOMPARE(heard.count(QAccessible::Focus, page.list()), 0);
        QVERIFY(!heard.heardIn(QAccessible::Focus, page.view.get()).contains(QString()));
        QCOMPARE(heard.heardIn(QAccessible::Focus, page.view.get()).last(),
                 page.view->dismissOutcomeButton()->accessibleName());
        // Heard there once: the page's refreshes as the run ends leave the keyboard where it is.
        QCOMPARE(heard.count(QAccessible::Focus, page.view->dismissOutcomeButton()), 1);

        // Dismissed, the keyboard goes straight to the list, or to the page's Rescan once the list is gone (not the
        // page's first control, a folder's row), heard there alone.
        const qsizetype before = heard.heardIn(QAccessible::Focus, page.view.get()).size();
        QTest::keyClick(page.view->dismissOutcomeButton(), Qt::Key_Space);
        QTRY_VERIFY(!page.view->isOutcomeShown());
        QWidget *place = QApplication::focusWidget();
        QVERIFY(place && page.view->isAncestorOf(place) && place->isVisible());
        QCOMPARE(place,
                 allGo ? static_cast<QWidget *>(page.view->settingsPanel()->startButton())
                       : static_cast<QWidget *>(page.list()));
        QCOMPARE(heard.heardIn(QAccessible::Focus, page.view.get()).size() - before,
                 heard.count(QAccessible::Focus, place));
    }

    // A deletion refused because another run changes a folder of the marked copies: the line that names that run is
    // heard as it appears, and the keyboard goes to it from the closing question, not back to "Move to Trash" as if
    // the copies were on their way; once that run has ended, the line goes and the keyboard is on the button again.
    void aRefusalIsHeardAndHoldsTheKeyboard()
    {
        Page page(QList<QStringList>{{"a/one.txt", "b/one.txt"}});
        QVERIFY(page.scan());
        page.toggle("b/one.txt");
        QVERIFY(QTest::qWaitForWindowActive(page.view.get()));
        std::atomic<bool> hold{true};
        FileRun other;
        QVERIFY(other.start(0, QStringLiteral("Organizing files"), 1,
                            [&hold](RunControl &) -> FileRun::Finish {
                                while (hold.load())
                                    QThread::msleep(2);
                                return {};
                            },
                            {page.home.path("b")}));
        // Ended before the fixture goes, whatever the outcome.
        const auto letGo = qScopeGuard([&] {
            hold = false;
            QTest::qWaitFor([&] { return !other.isRunning(); }, 10000);
        });

        PillButton *move = page.view->moveToTrashButton();
        move->setFocus(Qt::TabFocusReason);
        const AccessibleEvents heard;
        QTest::keyClick(move, Qt::Key_Space);
        QVERIFY(page.view->confirmation());
        QTRY_COMPARE(QApplication::activeWindow(), page.view->confirmation());
        page.confirmButton("Move to Trash")->click();
        RunRefusalLine *refusal = page.view->refusalLine();
        QVERIFY(refusal->isVisible());
        QVERIFY(refusal->text().startsWith(QStringLiteral("Organizing files in ")));
        QCOMPARE(QAccessible::queryAccessibleInterface(refusal)->role(), QAccessible::Notification);
        QCOMPARE(QAccessible::queryAccessibleInterface(refusal)->text(QAccessible::Name), refusal->text());
        QCOMPARE(heard.announcedIn(page.view->window()), QStringList{refusal->text()});
        QTRY_COMPARE(QApplication::activeWindow(), page.view.get());
        QCOMPARE(QApplication::focusWidget(), refusal);
        QCOMPARE(heard.count(QAccessible::Focus, move), 0);

        hold = false;
        QTRY_VERIFY(!refusal->isVisible());
        QCOMPARE(QApplication::focusWidget(), move);
    }
};

QUILLMERE_TEST(DuplicateDeletionViewTest)
#include "tst_DuplicateDeletionView.moc"
