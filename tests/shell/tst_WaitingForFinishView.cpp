/*
 * Drives the wait window through its public calls. showProgress, then optionally showNotAnswering,
 * set the middle line; the fixed title, heading, note, accessible texts, stop button, label
 * heights and width are then checked. Other rows stop the wait by mouse, Space, Escape and
 * closing, and each must emit stopRequested once and hide the window. dismiss must hide and delete
 * the window without emitting it, leaving no top-level widget or window behind.
 */
#include "TestRegistry.h"

#include "foundation/PillButton.h"
#include "shell/WaitingForFinishView.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

class WaitingForFinishViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // What the earlier copy said decides the middle line; the heading and the note always say what the wait is for.
    void saysWhatItWaitsFor_data()
    {
        QTest::addColumn<QStringList>("progress");
        QTest::addColumn<bool>("answering");
        QTest::addColumn<QString>("detail");
        // No progress lines leave the detail empty, and the detail label is then hidden.
        QTest::newRow("asked, no runs named") << QStringList() << true << QString();
        QTest::newRow("one run") << QStringList{"Organizing files · 120 of 300"} << true
                                 << QStringLiteral("Organizing files · 120 of 300");
        // Several progress lines are joined with newlines, in the order given.
        QTest::newRow("two runs") << QStringList{"Organizing files · 120 of 300", "Cleaning · 3 of 9"} << true
                                  << QStringLiteral("Organizing files · 120 of 300\nCleaning · 3 of 9");
        // Not answering replaces any listed progress with its own sentence.
        QTest::newRow("not answering")
            << QStringList{"Organizing files · 120 of 300"} << false
            << QStringLiteral("It does not answer now: it may be waiting for a slow disk or network folder.");
    }
    void saysWhatItWaitsFor()
    {
        QFETCH(QStringList, progress);
        QFETCH(bool, answering);
        QFETCH(QString, detail);
        WaitingForFinishView view;
        view.showProgress(progress);
        if (!answering)
            view.showNotAnswering();
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QCOMPARE(view.windowTitle(), QStringLiteral("Quillmere"));
        QCOMPARE(view.accessibleName(), QStringLiteral("Waiting for Quillmere to finish"));
        QCOMPARE(view.headingText(), QStringLiteral("Quillmere is finishing the earlier run"));
        QCOMPARE(view.noteText(), QStringLiteral("Quillmere opens as soon as that run has ended."));
        QCOMPARE(view.detailText(), detail);
        auto *detailLabel = view.findChild<QLabel *>(QStringLiteral("detail"));
        QCOMPARE(detailLabel->isVisible(), !detail.isEmpty());
        QVERIFY(view.accessibleDescription().contains(view.headingText()));
        // On the first row the detail is empty, which every string contains, so only the heading
        // check constrains that row.
        QVERIFY(view.accessibleDescription().contains(detail));
        QCOMPARE(view.stopButton()->accessibleName(), QStringLiteral("Stop Waiting"));
        QVERIFY(view.stopButton()->isEnabled());

        // Nothing clipped: every label gets the height its wrapped text needs.
        for (QLabel *label : view.findChildren<QLabel *>()) {
            // Only visible wrapping labels are checked; one shorter than heightForWidth at its
            // current width would cut off lines.
            if (label->isVisible() && label->wordWrap())
                QVERIFY2(label->height() >= label->heightForWidth(label->width()), qPrintable(label->text()));
        }
        QCOMPARE(view.width(), WaitingForFinishView::Width);
    }

    // The button, Escape and the window's close all stop the wait; the wait ending by itself does not.
    void stopWaiting_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("button") << QStringLiteral("button");
        QTest::newRow("space on the button") << QStringLiteral("space");
        QTest::newRow("escape") << QStringLiteral("escape");
        QTest::newRow("window close") << QStringLiteral("close");
    }
    void stopWaiting()
    {
        QFETCH(QString, how);
        WaitingForFinishView view;
        QSignalSpy stopped(&view, &WaitingForFinishView::stopRequested);
        view.show();
        // Activation is needed for key clicks to reach the view and for the focus check on the
        // Space row.
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        if (how == QLatin1String("button")) {
            QTest::mouseClick(view.stopButton(), Qt::LeftButton);
        } else if (how == QLatin1String("space")) {
            // The stop button must hold the focus from the start, so Space presses it with no
            // click first.
            QCOMPARE(QApplication::focusWidget(), view.stopButton());
            QTest::keyClick(view.stopButton(), Qt::Key_Space);
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(&view, Qt::Key_Escape);
        } else {
            view.close();
        }
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!view.isVisible());
    }
    // A screen reader meets a dialog, centred on the screen as a window of its own; once the wait ends by itself the
    // window goes without a word and is gone from the application, so it leaves the accessibility tree too.
    void aDialogThatLeavesWhenTheWaitEnds()
    {
        // Created on the heap and watched through a QPointer, so the test can see the view delete
        // itself once dismissed.
        QPointer<WaitingForFinishView> view = new WaitingForFinishView;
        QSignalSpy stopped(view.data(), &WaitingForFinishView::stopRequested);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(accessible->role(), QAccessible::Dialog);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Waiting for Quillmere to finish"));
        const QRect screen = view->screen()->availableGeometry();
        // The frame's centre may sit at most 2 pixels, summed over both axes, from the centre of
        // the screen's available area.
        QVERIFY2((view->frameGeometry().center() - screen.center()).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("window at %1,%2").arg(view->x()).arg(view->y())));

        // Kept as a plain pointer for the membership check after deletion; it is only compared,
        // never dereferenced.
        const QWidget *const shown = view;
        view->dismiss();
        QVERIFY(!view->isVisible());
        // Deletion may need a turn of the event loop, so the test waits until the pointer clears.
        QTRY_VERIFY(view.isNull());
        QVERIFY(!QApplication::topLevelWidgets().contains(shown));
        for (const QWindow *window : QGuiApplication::topLevelWindows())
            QVERIFY(!window->objectName().startsWith(QLatin1String("waitingForFinish")));
        QCOMPARE(stopped.count(), 0);
    }
};

QUILLMERE_TEST(WaitingForFinishViewTest)
#include "tst_WaitingForFinishView.moc"
