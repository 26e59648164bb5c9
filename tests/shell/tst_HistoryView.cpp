/*
 * Exercises the history sheet against a real HistoryService stored in a temporary folder. It
 * covers the empty, loading and filtered states, row expansion and meta lines, keyboard focus and
 * what a screen reader hears, the Clear confirmation, and revealing the history file through a
 * fake viewer. init builds fresh settings, folder and service and registers the fake viewer before
 * each test; cleanup unregisters the viewer and destroys the service before its folder. The
 * private record helper adds one entry and waits until the service has taken it, so a view built
 * afterwards lists every recorded entry.
 */
#include "TestRegistry.h"

#include "AccessibleEvents.h"

#include "DrawnText.h"
#include "FakeFileViewer.h"
#include "OddNames.h"
#include "TestSettings.h"
#include "foundation/HistoryService.h"
#include "foundation/PillButton.h"
#include "foundation/SymbolBadge.h"
#include "foundation/Theme.h"
#include "shell/HistoryRow.h"
#include "shell/HistoryView.h"

#include <QAccessibleActionInterface>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using Kind = HistoryEntry::Kind;

namespace {

// Builds count distinct paths numbered from 0, so a test can compare a row's path lines with the
// first n of the same list.
QStringList manyPaths(int count)
{
    QStringList paths;
    for (int i = 0; i < count; ++i)
        paths.append(QStringLiteral("/home/ann/Downloads/copy-%1.bin").arg(i));
    return paths;
}

} // namespace

class HistoryViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TestSettings>();
        m_folder = std::make_unique<QTemporaryDir>();
        // The service's file lives in the temporary folder, so each test starts with no history.
        m_history = std::make_unique<HistoryService>(m_folder->filePath("Quillmere"));
        FileViewer::setInstance(&m_viewer);
        m_viewer.clear();
    }
    void cleanup()
    {
        FileViewer::setInstance(nullptr);
        // The service goes before the folder it writes into.
        m_history.reset();
        m_folder.reset();
        m_settings.reset();
    }

    void emptyStore()
    {
        HistoryView view(*m_history);
        // With nothing stored, the sheet opens at 720 by 540, hides Clear and cannot reveal a file
        // that was never written.
        QCOMPARE(view.size(), QSize(720, 540));
        QCOMPARE(view.counterText(), QStringLiteral("0 of 0"));
        QVERIFY(view.clearButton()->isHidden());
        QVERIFY(view.isEmptyStateShown());
        QCOMPARE(view.emptyStateText(), QStringLiteral("No activity yet."));
        QVERIFY(!view.revealButton()->isEnabled());
        QCOMPARE(view.revealButton()->toolTip(), QStringLiteral("No history file yet \u2014 perform an action first."));
    }

    // The sheet opens at once whatever the history holds: it says it is loading, offers no Clear, and lists the
    // entries as soon as they are read.
    void loadingIsSaidUntilTheHistoryIsRead()
    {
        const QString folder = m_folder->filePath("Later");
        {
            // This first service writes one entry to disk and is destroyed at the brace, leaving a
            // file for the later service to read.
            HistoryService earlier(folder);
            earlier.record(HistoryEntry::make(Kind::Organize, QStringLiteral("Organized 3 files"), {}, 3, true));
            QCOMPARE(earlier.writeNow(), HistoryService::Write::Written);
        }
        QSemaphore release;
        // The hook blocks the read on the semaphore, holding the view in its loading state until
        // the test releases a permit.
        HistoryService::setLoadHook([&release] { release.acquire(); });
        // Loading::Later defers the read, so the view below is built before any entry is known.
        HistoryService history(folder, nullptr, HistoryService::Loading::Later);
        // A failed check must not leave the read held: the service waits for it as it goes.
        const auto unhook = qScopeGuard([&release] {
            HistoryService::setLoadHook({});
            release.release();
        });
        HistoryView view(history);
        QVERIFY(view.isEmptyStateShown());
        QCOMPARE(view.emptyStateText(), QStringLiteral("Loading activity\u2026"));
        QVERIFY(view.clearButton()->isHidden());

        // One permit lets the read finish; the rows then appear in the same view without
        // rebuilding it.
        release.release();
        QTRY_COMPARE(view.rows().size(), 1);
        HistoryService::setLoadHook({});
        QCOMPARE(view.rows().first()->entry().title, QStringLiteral("Organized 3 files"));
        QCOMPARE(view.counterText(), QStringLiteral("1 of 1"));
        QVERIFY(!view.clearButton()->isHidden());
    }

    void filterByKind()
    {
        record(Kind::Cleanup, "Cleaned caches");
        record(Kind::Uninstall, "Uninstalled Foo");
        record(Kind::Cleanup, "Cleaned logs");
        HistoryView view(*m_history);
        QCOMPARE(view.counterText(), QStringLiteral("3 of 3"));
        QCOMPARE(view.rows().size(), 3);
        // Rows are newest first: the last entry recorded is on top.
        QCOMPARE(view.rows().first()->entry().title, QStringLiteral("Cleaned logs"));

        // The counter reads shown of total: a chip narrows the rows to its kind while the total
        // stays 3.
        QTest::mouseClick(view.chip(Kind::Cleanup), Qt::LeftButton);
        QCOMPARE(view.counterText(), QStringLiteral("2 of 3"));
        QCOMPARE(view.rows().size(), 2);
        for (HistoryRow *row : view.rows())
            QCOMPARE(row->entry().kind, Kind::Cleanup);
        // The chosen chip is drawn blue and the chip for no kind is muted.
        QCOMPARE(view.chip(Kind::Cleanup)->foreground(), Theme::blue());
        QCOMPARE(view.chip(std::nullopt)->foreground(), Theme::textMuted());

        // Pressing the selected chip again keeps it.
        QTest::mouseClick(view.chip(Kind::Cleanup), Qt::LeftButton);
        QCOMPARE(view.filter(), std::optional<Kind>(Kind::Cleanup));

        // Undo has no entries, so the list empties and shows the filter message; Clear stays
        // because the history itself is not empty.
        QTest::mouseClick(view.chip(Kind::Undo), Qt::LeftButton);
        QCOMPARE(view.counterText(), QStringLiteral("0 of 3"));
        QVERIFY(view.isEmptyStateShown());
        QCOMPARE(view.emptyStateText(), QStringLiteral("No entries match this filter."));
        QVERIFY(!view.clearButton()->isHidden());

        QTest::mouseClick(view.chip(std::nullopt), Qt::LeftButton);
        QCOMPARE(view.rows().size(), 3);
    }

    void expandShowsDetailAndFiftyPaths_data()
    {
        QTest::addColumn<int>("pathCount");
        QTest::addColumn<QString>("moreLine");
        // At most 50 paths are shown. With 200 stored, 150 are told in one extra line; 50 or fewer
        // add no such line.
        QTest::newRow("200 paths") << 200 << "\u2026 and 150 more (capped at 200 in storage)";
        QTest::newRow("exactly 50") << 50 << "";
        QTest::newRow("one") << 1 << "";
    }
    void expandShowsDetailAndFiftyPaths()
    {
        QFETCH(int, pathCount);
        QFETCH(QString, moreLine);
        // The expansion lists the detail first, then a 'Files (n)' header with the full count,
        // then the shown paths.
        record(Kind::DuplicateDelete, "Deleted copies", manyPaths(pathCount), 2048, true, QString("Kept the oldest"));
        HistoryView view(*m_history);
        HistoryRow *row = view.rows().first();
        QVERIFY(row->isExpandable());
        // No expansion texts exist before the first click.
        QVERIFY(row->expansionTexts().isEmpty());
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(row->isExpanded());

        const QStringList texts = row->expansionTexts();
        QCOMPARE(texts.value(0), QStringLiteral("Kept the oldest"));
        QCOMPARE(texts.value(1), QStringLiteral("Files (%1)").arg(pathCount));
        // For 200 paths, 50 are shown; for 1, just 1.
        const int shown = qMin(pathCount, 50);
        QCOMPARE(texts.mid(2, shown), manyPaths(shown));
        if (moreLine.isEmpty())
            QCOMPARE(texts.size(), 2 + shown);
        else
            QCOMPARE(texts.last(), moreLine);

        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(!row->isExpanded());
    }

    // A name with a line break draws its entry's title and each path on one line, no taller than a plain one.
    void oddNamesDrawOnOneLine_data() { OddNames::addRows(); }
    void oddNamesDrawOnOneLine()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        // The plain and odd entries differ only in the name, so any difference in height or drawn
        // lines comes from the name alone.
        const auto recordFor = [this](const QString &app) {
            record(Kind::Uninstall, QStringLiteral("Uninstall failed: ") + app,
                   {QStringLiteral("/home/u/") + app, QStringLiteral("/home/u/.cache/") + app}, 4096, false,
                   QStringLiteral("1 associated file(s) couldn't be moved."));
        };
        recordFor(OddNames::plainName());
        recordFor(name);
        HistoryView view(*m_history);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The odd entry was recorded last, so it is the top row.
        HistoryRow *odd = view.rows().value(0);
        HistoryRow *plain = view.rows().value(1);
        QVERIFY(odd && plain);
        odd->toggleExpanded();
        plain->toggleExpanded();
        // Lets the expanded rows lay out before their heights are compared.
        QCoreApplication::processEvents();
        QCOMPARE(odd->height(), plain->height());
        // Checks the text runs drawn in both rows against the three expected one-line texts; the
        // test passes only when no problem is described.
        const QString problem =
            OddNames::lineProblem(DrawnText::runs(odd), DrawnText::runs(plain),
                                  {QStringLiteral("Uninstall failed: ") + shown, QStringLiteral("/home/u/") + shown,
                                   QStringLiteral("/home/u/.cache/") + shown});
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        // Named by the title first, then the meta line.
        QVERIFY2(
            odd->accessibleName().startsWith(QStringLiteral("Uninstall failed: ") + shown + QStringLiteral(", App ")),
            qPrintable(odd->accessibleName()));
        QVERIFY(odd->expansionTexts().contains(QStringLiteral("/home/u/.cache/") + shown));
        // The stored path keeps the raw name; only what is drawn and named uses the shown form.
        QCOMPARE(odd->entry().paths.first(), QStringLiteral("/home/u/") + name);
    }

    void aDetailKeepsItsLinesAndMarksWhatElseBreaksThem()
    {
        // Newlines stay line breaks, while a tab and a carriage return each become a visible mark,
        // so neither can split a line or hide part of one.
        QCOMPARE(HistoryRow::detailText(QStringLiteral("/a/tab\tname: refused\n/a/cr\rname: gone")),
                 QStringLiteral("/a/tab\u21E5name: refused\n/a/cr\u21B5name: gone"));
    }

    void rowWithNothingToShowDoesNotExpand()
    {
        record(Kind::Organize, "Organized Downloads", {}, 0, true);
        HistoryView view(*m_history);
        HistoryRow *row = view.rows().first();
        // With no paths and no detail there is nothing to expand, so the row has no chevron and a
        // click leaves it closed.
        QVERIFY(!row->isExpandable());
        QVERIFY(!row->findChild<QWidget *>("chevron"));
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(!row->isExpanded());
    }

    void metaLine_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QStringList>("tail");
        // 1536 bytes read as 1.5 KB and 52428800 as 50 MB. Zero bytes leaves the size out, and a
        // failure adds FAILED after a separator dot.
        QTest::newRow("bytes, success") << qint64(1536) << true << QStringList{"·", "1.5 KB"};
        QTest::newRow("no bytes, success") << qint64(0) << true << QStringList{};
        QTest::newRow("failed") << qint64(0) << false << QStringList{"·", "FAILED"};
        QTest::newRow("bytes, failed") << qint64(52428800) << false << QStringList{"·", "50 MB", "·", "FAILED"};
    }
    void metaLine()
    {
        QFETCH(qint64, bytes);
        QFETCH(bool, success);
        QFETCH(QStringList, tail);
        record(Kind::Cleanup, "Cleaned", {}, bytes, success);
        HistoryView view(*m_history);
        HistoryRow *row = view.rows().first();
        const QStringList texts = row->metaTexts();
        // The first two texts are the kind's title and a dot; the text at index 2 is skipped by
        // mid(3).
        QCOMPARE(texts.mid(0, 2), (QStringList{"Smart Cleanup", "·"}));
        QCOMPARE(texts.mid(3), tail);
        // The kind badge is green for success and red for failure.
        QCOMPARE(row->findChild<SymbolBadge *>("kindBadge")->color(), success ? Theme::green() : Theme::red());
        // A screen reader names the row by all the row shows: its title and the meta line, the dots left out.
        QCOMPARE(row->accessibleName(),
                 (QStringList{"Cleaned"} + texts.filter(QRegularExpression("^[^·]"))).join(", "));
    }

    // Eight failures of one uninstall are eight rows a screen reader tells apart by when they happened; Space on a
    // row says what it opened, and again that it closed.
    void rowsAreToldApartAndWhatTheyOpenIsHeard()
    {
        // The eight entries differ only in their timestamps, one minute apart, so the time is the
        // only part of their names that can tell them apart.
        for (int minute = 0; minute < 8; ++minute) {
            HistoryEntry entry = HistoryEntry::make(Kind::Uninstall, "Uninstall failed: Zephyr", {"/opt/zephyr"},
                                                    1258291, false, QString("Permission denied"));
            entry.timestamp = QDateTime(QDate(2026, 3, 1), QTime(10, minute), Qt::UTC);
            m_history->record(entry);
        }
        // Entries are recorded directly here, so these two waits do once what the record helper
        // does per entry.
        QTRY_COMPARE(m_history->entries().size(), 8);
        QTRY_VERIFY(m_history->isSettled());
        HistoryView view(*m_history);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSet<QString> names;
        for (const HistoryRow *row : view.rows()) {
            QVERIFY2(row->accessibleName().startsWith("Uninstall failed: Zephyr, App Uninstalled, "),
                     qPrintable(row->accessibleName()));
            // 1258291 bytes read as 1.2 MB.
            QVERIFY2(row->accessibleName().endsWith(", 1.2 MB, FAILED"), qPrintable(row->accessibleName()));
            names.insert(row->accessibleName());
        }
        QCOMPARE(names.size(), 8);

        HistoryRow *row = view.rows().first();
        row->setFocus();
        const AccessibleEvents heard;
        // The first Space opens the row and the view announces its detail, file count and path;
        // the second closes it and announces that details are hidden.
        QTest::keyClick(row, Qt::Key_Space);
        QCoreApplication::processEvents();
        QTest::keyClick(row, Qt::Key_Space);
        QCOMPARE(heard.announcedIn(&view),
                 (QStringList{"Permission denied\nFiles (1)\n/opt/zephyr", "Details hidden"}));
        // Focus stays on the row through both toggles.
        QVERIFY(row->hasFocus());
    }

    // The keyboard on a row or on the list as the list is drawn anew: it stays on a named control where the user is,
    // never lost with the row it was on nor heard on the empty text's unnamed frame. The list gives way to that
    // text: the chosen filter's chip takes it. Rows still listed: the entry's row again, else the first row. A chip
    // clicked, or checked by a screen reader's toggle, leaves the keyboard where it was.
    void theKeyboardStaysOnANamedControlAsTheListChanges_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("landsOn");
        const QString undo = HistoryView::kindTitle(Kind::Undo);
        const QString organized = HistoryView::kindTitle(Kind::Organize);
        // Undo lists neither entry, so the focused row vanishes and focus goes to the Undo chip.
        QTest::newRow("row, a chip that lists none clicked") << "Cleaned caches" << undo << undo;
        QTest::newRow("row, a chip that lists none toggled") << "Cleaned caches"
                                                             << "toggle " + organized << organized;
        QTest::newRow("list, a chip that lists none clicked") << "list" << undo << undo;
        // Clearing empties the list with no filter chosen, so focus lands on the chip titled All.
        QTest::newRow("row, Clear confirmed") << "Cleaned caches"
                                              << "Clear"
                                              << "All";
        QTest::newRow("list, Clear confirmed") << "list"
                                               << "Clear"
                                               << "All";
        // The Uninstall filter hides the focused row; focus goes to the first row still listed.
        QTest::newRow("row, a chip that lists another entry clicked")
            << "Cleaned caches" << HistoryView::kindTitle(Kind::Uninstall) << "Uninstalled Foo";
        // A new entry redraws the list, yet focus returns to the same entry's row.
        QTest::newRow("row, an entry recorded") << "Cleaned caches"
                                                << "record"
                                                << "Cleaned caches";
    }
    void theKeyboardStaysOnANamedControlAsTheListChanges()
    {
        QFETCH(QString, from);
        QFETCH(QString, change);
        QFETCH(QString, landsOn);
        record(Kind::Cleanup, "Cleaned caches", {"/home/ann/.cache/a"});
        record(Kind::Uninstall, "Uninstalled Foo", {"/opt/foo"});
        HistoryView view(*m_history);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Focus starts on the list itself unless a row's title matches from.
        QWidget *start = view.findChild<QWidget *>(QStringLiteral("historyList"));
        for (HistoryRow *row : view.rows()) {
            if (row->entry().title == from)
                start = row;
        }
        // The focus is given with a keyboard reason, as a user tabbing in would give it.
        start->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), start);
        // Finds a chip by its visible text, or null when none matches.
        const auto chipTitled = [&view](const QString &title) {
            for (PillButton *chip : view.findChildren<PillButton *>(QStringLiteral("chip"))) {
                if (chip->text() == title)
                    return chip;
            }
            return static_cast<PillButton *>(nullptr);
        };

        // Events are gathered only from here on, so the checks below see just what the change
        // caused.
        const AccessibleEvents heard;
        if (change == u"Clear") {
            QTest::mouseClick(view.clearButton(), Qt::LeftButton);
            // The confirmation must be the active window before its Clear button is pressed.
            QTRY_VERIFY(view.clearConfirmation() && QApplication::activeWindow() == view.clearConfirmation());
            for (QAbstractButton *button : view.clearConfirmation()->buttons()) {
                if (button->text() == u"Clear")
                    button->click();
            }
            QTRY_VERIFY(m_history->entries().isEmpty());
        } else if (change == u"record") {
            m_history->record(HistoryEntry::make(Kind::Organize, "Organized 2 files", {}, 0, true));
            QTRY_COMPARE(view.rows().size(), 3);
        } else if (change.startsWith(u"toggle ")) {
            // mid(7) drops the 'toggle ' prefix; the chip is then checked through its
            // accessibility toggle action, as a screen reader would check it.
            QAccessible::queryAccessibleInterface(chipTitled(change.mid(7)))
                ->actionInterface()
                ->doAction(QAccessibleActionInterface::toggleAction());
        } else {
            QTest::mouseClick(chipTitled(change), Qt::LeftButton);
        }
        // The view must be active again, including after the confirmation closes.
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(&view));
        // Rows made anew show, and take the keyboard given them, in the next turn.
        QTRY_VERIFY(QApplication::focusWidget() && QApplication::focusWidget()->isVisible());
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(view.isAncestorOf(focused) && focused->isEnabled());
        const auto *row = qobject_cast<const HistoryRow *>(focused);
        const auto *button = qobject_cast<const PillButton *>(focused);
        // A focused row is judged by its entry's title and a focused chip by its text; any other
        // widget compares an empty string and fails.
        QCOMPARE(row ? row->entry().title : button ? button->text() : QString(), landsOn);
        QVERIFY(!focused->accessibleName().isEmpty());
        const QStringList told = heard.heardIn(QAccessible::Focus, &view);
        // No focus event may carry an empty name, and the last one heard must be the name of the
        // control now focused.
        QVERIFY2(!told.isEmpty() && !told.contains(QString()), qPrintable(told.join(u'|')));
        QCOMPARE(told.constLast(), focused->accessibleName());
    }

    void clearAfterConfirmation()
    {
        record(Kind::Cleanup, "Cleaned caches");
        record(Kind::Uninstall, "Uninstalled Foo");
        HistoryView view(*m_history);
        QVERIFY(view.revealButton()->isEnabled());

        QTest::mouseClick(view.clearButton(), Qt::LeftButton);
        QMessageBox *alert = view.clearConfirmation();
        QVERIFY(alert);
        QCOMPARE(alert->text(), QStringLiteral("Clear all history?"));
        // Cancel leaves both entries stored.
        alert->button(QMessageBox::Cancel)->click();
        QTRY_VERIFY(!view.clearConfirmation());
        QCoreApplication::processEvents();
        QCOMPARE(m_history->entries().size(), 2);

        // The chosen filter does not narrow what Clear removes.
        QTest::mouseClick(view.chip(Kind::Uninstall), Qt::LeftButton);
        QTest::mouseClick(view.clearButton(), Qt::LeftButton);
        alert = view.clearConfirmation();
        QVERIFY(alert);
        QPushButton *clear = nullptr;
        for (QAbstractButton *button : alert->buttons()) {
            if (button->text() == QStringLiteral("Clear"))
                clear = qobject_cast<QPushButton *>(button);
        }
        QVERIFY(clear);
        clear->click();
        // Removal may finish after the click returns, so the test waits for the entries to go.
        QTRY_VERIFY(m_history->entries().isEmpty());
        QCOMPARE(view.counterText(), QStringLiteral("0 of 0"));
        QCOMPARE(view.emptyStateText(), QStringLiteral("No activity yet."));
        QVERIFY(view.clearButton()->isHidden());
        // The emptied file is still there to reveal.
        QVERIFY(view.revealButton()->isEnabled());
    }

    void revealsTheHistoryFile()
    {
        record(Kind::Cleanup, "Cleaned caches");
        HistoryView view(*m_history);
        QTest::mouseClick(view.revealButton(), Qt::LeftButton);
        // Reveal passes the service's file path to the viewer once, as a one-item list.
        QCOMPARE(m_viewer.revealedPaths(), QList<QStringList>{{m_history->filePath()}});
    }

    void entryRecordedWhileOpenShowsOnTop()
    {
        record(Kind::Cleanup, "Older");
        HistoryView view(*m_history);
        // Recorded after the view is built: the open view picks up the new entry and puts it on
        // top.
        m_history->record(HistoryEntry::make(Kind::Organize, "Newest", {}, 0, true));
        QTRY_COMPARE(view.rows().size(), 2);
        QCOMPARE(view.rows().first()->entry().title, QStringLiteral("Newest"));
        QCOMPARE(view.counterText(), QStringLiteral("2 of 2"));
    }

    void escapeCloses()
    {
        HistoryView view(*m_history);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::keyClick(&view, Qt::Key_Escape);
        // Escape hides the sheet.
        QVERIFY(!view.isVisible());
    }

private:
    void record(Kind kind, const QString &title, const QStringList &paths = {}, qint64 bytes = 0, bool success = true,
                const std::optional<QString> &detail = std::nullopt)
    {
        // The count before recording lets the wait detect exactly one new entry.
        const int before = int(m_history->entries().size());
        m_history->record(HistoryEntry::make(kind, title, paths, bytes, success, detail));
        QTRY_COMPARE(int(m_history->entries().size()), before + 1);
        // Waiting for the service to settle keeps the next view or check from racing the write.
        QTRY_VERIFY(m_history->isSettled());
    }

    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<HistoryService> m_history;
    // Registered as the process-wide file viewer in init, so reveal clicks land here.
    FakeFileViewer m_viewer;
};

QUILLMERE_TEST(HistoryViewTest)
#include "tst_HistoryView.moc"
