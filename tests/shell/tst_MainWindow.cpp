/*
 * Drives the main window in-process through page selection, menus, key shortcuts, sheets and the
 * alerts it raises at the start or after a failed write, checking sizes, pages shown and the
 * notifications posted. Each test function gets a fresh TestSettings from init, dropped in
 * cleanup, so no setting carries from one test to the next. Posted notifications are caught with a
 * QSignalSpy on NotificationCenter::posted, whose arguments give the name at index 0 and the
 * object at index 1. UnreadableSettings swaps the SettingsStore instance for its lifetime,
 * ModalWindowsAtOnce counts modal windows shown together, and offCentre measures where a dialog
 * was placed.
 */
#include "TestRegistry.h"

#include "DesktopFonts.h"
#include "FileSizeLimit.h"
#include "FixtureTree.h"
#include "foundation/HistoryService.h"

#include "TestSettings.h"
#include "foundation/PageCommands.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "shell/AppCommands.h"
#include "shell/MainContentView.h"
#include "shell/MainWindow.h"
#include "shell/PageFactory.h"
#include "shell/SearchPill.h"
#include "shell/TitleBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <optional>

namespace {

// The most windows over others (modal ones) shown at once while it lives.
class ModalWindowsAtOnce : public QObject
{
public:
    // Installed on qApp, so it sees the Show events of every window in the application, including
    // dialogs the main window makes; the destructor removes it, so the count covers exactly this
    // object's lifetime.
    ModalWindowsAtOnce() { qApp->installEventFilter(this); }
    ~ModalWindowsAtOnce() override { qApp->removeEventFilter(this); }
    // The peak only ever rises; it stays 0 if no modal window shows.
    int most = 0;

protected:
    // Always returns the base result, so it only watches and never swallows an event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Counts only on a window's Show, taking every visible top-level whose modality is window-
        // or application-modal; a message box shown while the tour is still up would count 2.
        if (event->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
            int shown = 0;
            for (const QWidget *window : QApplication::topLevelWidgets())
                shown += window->isVisible() && window->windowModality() != Qt::NonModal ? 1 : 0;
            // Keeps the highest count seen, so counts of 1, 1, 1 leave 1.
            most = std::max(most, shown);
        }
        return QObject::eventFilter(watched, event);
    }
};

// A folder where the file at path was.
QString folderInPlaceOf(const QString &path)
{
    // The file must go first, since mkdir fails where a file stands; both return values are
    // ignored, and the caller's isUnreadable check shows whether it took.
    QFile::remove(path);
    QDir().mkdir(path);
    return path;
}

// The program's settings while it lives: a file that cannot be read (a folder stands at its path).
struct UnreadableSettings
{
    // Members are initialised in declaration order (usual, path, store), so the folder is in place
    // before store opens that path; usual is a reference and must outlive this object.
    explicit UnreadableSettings(TestSettings &settings)
        : usual(settings)
        , path(folderInPlaceOf(settings.store().fileName()))
        , store(path)
    {
        SettingsStore::setInstance(&store);
    }
    // Puts the TestSettings store back as the instance, so later code in the test writes to a
    // readable file again.
    ~UnreadableSettings() { SettingsStore::setInstance(&usual.store()); }

    TestSettings &usual;
    // Kept so a test can match the path named in the message.
    const QString path;
    SettingsStore store;
};

// How far a window's centre is from its parent window's, frames included.
// How far window's centre is from parent's, past the pixel that halving an odd width or height leaves.
QPoint offCentre(const QWidget *window, const QWidget *parent)
{
    // frameGeometry includes the window frame, so a dialog's frame and the main window's are
    // compared alike.
    const QPoint off = window->frameGeometry().center() - parent->frameGeometry().center();
    // QRect::center halves with integers, so an odd width leaves a 1 px difference; offsets of ±1
    // become 0 and larger ones stay, e.g. (1, -3) gives (0, -3).
    return {std::abs(off.x()) <= 1 ? 0 : off.x(), std::abs(off.y()) <= 1 ? 0 : off.y()};
}

// Implements PageCommands, so the window has a page-level rescan to call; rescans counts the calls
// the Ctrl+R test checks.
class RescanningPage : public QWidget, public PageCommands
{
public:
    using QWidget::QWidget;
    void rescan() override { ++rescans; }
    int rescans = 0;
};

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, replacing the store so values set in one
    // never reach another.
    void init() { m_settings.reset(new TestSettings); }
    void cleanup() { m_settings.reset(); }

    void opensOnTheDashboardAtDefaultSize()
    {
        MainWindow window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Quillmere"));
        // The default size on construction, before any show or resize.
        QCOMPARE(window.size(), QSize(1280, 800));
        QCOMPARE(window.currentPage(), SidebarItem::Dashboard);
    }

    void theContentKeepsItsLeastSizeUnderTheMenuBar()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Asked for less than the least, the window stops at the size that leaves the content 1100 × 700.
        window.resize(1000, 600);
        // Lets the resize and layout take effect before anything is measured.
        QCoreApplication::processEvents();
        const QWidget *bar = window.menuBar();
        QVERIFY(bar->isVisible() && bar->height() > 0);
        QCOMPARE(window.contentView()->size(), QSize(1100, 700));
        // QRect::bottom is top + height - 1, so the content starts on the first row below the bar.
        QCOMPARE(window.contentView()->y(), bar->geometry().bottom() + 1);
        // A 24 px menu bar, for example, gives a 1100 × 724 window.
        QCOMPARE(window.size(), QSize(1100, 700 + bar->height()));
        // What the window stopped at is also its minimum, so no smaller size is reachable.
        QCOMPARE(window.minimumSize(), window.size());
    }

    void everyPageFitsTheSmallestWindow_data()
    {
        QTest::addColumn<QString>("family");
        // One row per desktop font family, since text metrics decide whether a page fits.
        for (const QString &family : DesktopFonts::families())
            QTest::newRow(qPrintable(family)) << family;
    }
    void everyPageFitsTheSmallestWindow()
    {
        QFETCH(QString, family);
        if (!DesktopFonts::isInstalled(family))
            QSKIP("this font is not installed here (scripts/setup installs it)");
        // The font applies only while this object lives, so later tests keep the default.
        ScopedApplicationFont font(family);
        MainWindow window;
        window.show();
        for (SidebarItem item : SidebarCatalogue::allItems()) {
            window.selectPage(item);
            QCoreApplication::processEvents();
            // Resized after each selection, because a new page's least size could push the window
            // larger; it must come back to 1100 × 700.
            window.resize(1100, 700);
            QCoreApplication::processEvents();
            const QString page = SidebarCatalogue::title(item);
            QVERIFY2(window.contentView()->size() == QSize(1100, 700), qPrintable(page));
            // The hint's width must also allow the smallest width, so the layout never asks for
            // more.
            QVERIFY2(window.minimumSizeHint().width() <= 1100, qPrintable(page));
        }
    }

    void navigateNotification_data()
    {
        QTest::addColumn<QVariant>("object");
        QTest::addColumn<SidebarItem>("page");
        // Only exact lowercase page keys navigate; a title, other capitals or empty text land on
        // the Dashboard, and a missing or non-text object leaves the page as it was.
        QTest::newRow("cleanup key") << QVariant(QStringLiteral("cleanup")) << SidebarItem::Cleanup;
        QTest::newRow("app manager key") << QVariant(QStringLiteral("appManager")) << SidebarItem::AppManager;
        QTest::newRow("title as key") << QVariant(QStringLiteral("Cleanup")) << SidebarItem::Dashboard;
        QTest::newRow("capitals") << QVariant(QStringLiteral("CLEANUP")) << SidebarItem::Dashboard;
        QTest::newRow("empty text") << QVariant(QString()) << SidebarItem::Dashboard;
        QTest::newRow("no object") << QVariant() << SidebarItem::Search;
        QTest::newRow("number object") << QVariant(5) << SidebarItem::Search;
    }
    void navigateNotification()
    {
        QFETCH(QVariant, object);
        QFETCH(SidebarItem, page);
        MainWindow window;
        // Starting on Search tells the rows that change nothing apart from those that go to the
        // Dashboard.
        window.selectPage(SidebarItem::Search);
        NotificationCenter::instance().post(QString(NotificationNames::Navigate), object);
        QCOMPARE(window.currentPage(), page);
    }

    void reselectingAPageBuildsItAfresh()
    {
        MainWindow window;
        QVERIFY(window.selectPageByKey("fileBrowser"));
        // QPointer nulls itself when the page is deleted, which is what proves it was not reused.
        QPointer<QWidget> first = window.contentView()->mainContent()->pageView();
        QVERIFY(window.selectPageByKey("dashboard"));
        QVERIFY(window.selectPageByKey("fileBrowser"));
        QWidget *second = window.contentView()->mainContent()->pageView();
        QVERIFY(second != first.data());
        // Waited for, because the old page's deletion may be left to the event loop.
        QTRY_VERIFY(first.isNull());
        QCOMPARE(second->objectName(), QStringLiteral("page-fileBrowser"));
        // Keys only: the page's title is refused and the call reports false.
        QVERIFY(!window.selectPageByKey("File Browser"));
    }

    void menusPostTheirNotifications_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("object");
        QTest::newRow("quick cleanup") << "Quick Cleanup"
                                       << "Quillmere.navigate" << QVariant("cleanup");
        QTest::newRow("find ghost files") << "Find Ghost Files"
                                          << "Quillmere.navigate" << QVariant("appManager");
        QTest::newRow("help") << "Quillmere Help"
                              << "Quillmere.openShortcuts" << QVariant();
        QTest::newRow("shortcuts") << "Keyboard Shortcuts"
                                   << "Quillmere.openShortcuts" << QVariant();
        QTest::newRow("history") << "Activity History…"
                                 << "Quillmere.openHistory" << QVariant();
        QTest::newRow("new folder") << "New Folder…"
                                    << "Quillmere.newFolder" << QVariant();
        // The default page builder gives no page with its own rescan, so Refresh falls back to
        // posting the rescan notification.
        QTest::newRow("refresh on a page without rescan") << "Refresh Current View"
                                                          << "Quillmere.rescan" << QVariant();
    }
    void menusPostTheirNotifications()
    {
        QFETCH(QString, item);
        QFETCH(QString, name);
        QFETCH(QVariant, object);
        MainWindow window;
        // The spy must exist before the trigger to catch a synchronous post.
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        QAction *action = window.commands()->action(item);
        QVERIFY2(action, qPrintable(item));
        action->trigger();
        QVERIFY(!posted.isEmpty());
        // Only the first post is checked, name then object.
        QCOMPARE(posted.first().at(0).toString(), name);
        QCOMPARE(posted.first().at(1), object);
    }

    void viewMenuShortcuts()
    {
        MainWindow window;
        // Of the pages named here only Duplicates has a number key; the loop checks that the four
        // others have none.
        QCOMPARE(window.commands()->action("Duplicates")->shortcut(), QKeySequence("Ctrl+5"));
        for (const char *title : {"Bulk Rename", "Cleanup", "Organizer", "App Manager"})
            QVERIFY(window.commands()->action(title)->shortcut().isEmpty());
        QCOMPARE(window.commands()->action("Activity History…")->shortcut(), QKeySequence("Shift+Ctrl+Y"));
    }

    void quitItemShowsItsKey()
    {
        MainWindow window;
        QAction *quit = window.commands()->action("Quit Quillmere");
        QCOMPARE(quit->shortcut(), QKeySequence("Ctrl+Q"));
        // Shown only: the application delegate takes Ctrl+Q before any window sees it.
        QCOMPARE(quit->shortcutContext(), Qt::WidgetShortcut);
    }

    void keyboardShortcutsOpenFromEveryFormOfTheKey_data()
    {
        // Kept as ints and cast back to Qt::Key and Qt::KeyboardModifiers when the key is clicked.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Ctrl+?") << int(Qt::Key_Question) << int(Qt::ControlModifier);
        QTest::newRow("Ctrl+Shift+?") << int(Qt::Key_Question) << int(Qt::ControlModifier | Qt::ShiftModifier);
        QTest::newRow("Ctrl+/") << int(Qt::Key_Slash) << int(Qt::ControlModifier);
    }
    void keyboardShortcutsOpenFromEveryFormOfTheKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        MainWindow window;
        window.show();
        // Shortcuts are matched in the active window, so the key waits for activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        QTest::keyClick(&window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // Exactly one binding takes the key: two would be ambiguous and fire nothing.
        QVERIFY(!posted.isEmpty());
        QCOMPARE(posted.first().at(0).toString(), QStringLiteral("Quillmere.openShortcuts"));
    }

    void searchPillAndCtrlKSelectSearch()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The title bar holds the search pill; both ways of reaching Search are checked against
        // it.
        TitleBar *bar = window.contentView()->mainContent()->titleBar();
        // A click in the empty middle of the pill counts.
        QTest::mouseClick(bar->searchPill(), Qt::LeftButton, {}, bar->searchPill()->rect().center());
        QCOMPARE(window.currentPage(), SidebarItem::Search);
        window.selectPage(SidebarItem::Organizer);
        QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
        QCOMPARE(window.currentPage(), SidebarItem::Search);
        // The tooltip names the same key the test just pressed.
        QCOMPARE(bar->searchPill()->toolTip(), QStringLiteral("Open Search (Ctrl+K)"));
    }

    void openingNotificationsShowOneSheetEach()
    {
        MainWindow window;
        ContentView *content = window.contentView();
        NotificationCenter::instance().post(QString(NotificationNames::OpenSettings));
        // The notification shows the sheet at once, with no event loop turn needed.
        QVERIFY(content->isSheetShown(ContentView::Sheet::Settings));
        QDialog *sheet = content->sheet(ContentView::Sheet::Settings);
        NotificationCenter::instance().post(QString(NotificationNames::OpenSettings));
        // A second post brings up the same sheet object, not another.
        QCOMPARE(content->sheet(ContentView::Sheet::Settings), sheet);
        QCOMPARE(sheet->size(), QSize(500, 520));
        // Rejecting the dialog is enough to count the sheet as no longer shown.
        sheet->reject();
        QVERIFY(!content->isSheetShown(ContentView::Sheet::Settings));
    }

    void tourOpensOnFirstStartOnly_data()
    {
        QTest::addColumn<bool>("completed");
        QTest::newRow("first start") << false;
        QTest::newRow("tour finished before") << true;
    }
    void tourOpensOnFirstStartOnly()
    {
        QFETCH(bool, completed);
        // Set before the window is built, so the window reads it at construction.
        if (completed)
            m_settings->store().setBool("onboarding.completed", true);
        MainWindow window;
        window.show();
        // Not shown right after show in either case: the tour comes after a delay.
        QVERIFY(!window.contentView()->isSheetShown(ContentView::Sheet::Onboarding));
        if (completed) {
            QTest::qWait(600); // past the tour's delay
            QVERIFY(!window.contentView()->isSheetShown(ContentView::Sheet::Onboarding));
        } else {
            // On a first start it appears once the delay passes, so it is polled for.
            QTRY_VERIFY(window.contentView()->isSheetShown(ContentView::Sheet::Onboarding));
        }
    }

    void ctrlRGoesToAPageThatRescans()
    {
        // Replaces the page builder for every window made after this, until the empty function
        // passed at the end restores the default.
        PageFactory::setBuilderForTesting(
            [](SidebarItem item, const PageFactory::Context &, QWidget *parent) -> QWidget * {
                if (item == SidebarItem::Cleanup)
                    return new RescanningPage(parent);
                return new QWidget(parent);
            });
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);

        // The one Ctrl+R action: the page's own rescan where it has one, else the rescan notification.
        window.selectPage(SidebarItem::Cleanup);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        // The page is reached as a QWidget; the cast is null unless it is the RescanningPage built
        // for Cleanup.
        auto *page = dynamic_cast<RescanningPage *>(window.contentView()->mainContent()->pageView());
        QVERIFY(page);
        QCOMPARE(page->rescans, 1);
        // The page's own rescan takes the key, so no notification is posted.
        QVERIFY(posted.isEmpty());

        // Organizer is built as a plain QWidget without PageCommands, so the same key falls back
        // to the notification.
        window.selectPage(SidebarItem::Organizer);
        QTest::keyClick(&window, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().at(0).toString(), QStringLiteral("Quillmere.rescan"));
        PageFactory::setBuilderForTesting({});
    }

    void ctrlNElsewhereChangesNothing()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.selectPage(SidebarItem::Duplicates);
        // Ctrl+N is checked on Duplicates: neither the page nor the Settings sheet changes.
        QTest::keyClick(&window, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(window.currentPage(), SidebarItem::Duplicates);
        QVERIFY(!window.contentView()->isSheetShown(ContentView::Sheet::Settings));
    }

    // A settings change the disk did not take is said once, in a message over the window (no run stops).
    void anUnsavedSettingIsSaidOnce()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SettingsStore &store = m_settings->store();
        const QString key = QStringLiteral("settings.note");
        {
            // Past this size nothing is written, as on a full disk.
            const FileSizeLimit limit(512);
            QVERIFY(limit.isSet());
            store.setString(key, QString(1500, u'n'));
            store.setString(key, QString(1600, u'n'));
        }
        // Once the window is active: a message never goes over a window the desktop has not placed yet.
        QTRY_VERIFY(window.findChild<QMessageBox *>(QStringLiteral("unsavedSettingsMessage")));
        const QList<QMessageBox *> messages =
            window.findChildren<QMessageBox *>(QStringLiteral("unsavedSettingsMessage"));
        // Two failed writes, still one message.
        QCOMPARE(messages.size(), 1);
        QMessageBox *message = messages.first();
        QVERIFY(message->isVisible());
        QCOMPARE(message->windowModality(), Qt::WindowModal);
        // The message holds the keyboard over the window.
        QCOMPARE(QApplication::activeModalWidget(), message);
        QVERIFY2(message->informativeText().startsWith(QStringLiteral("Couldn't write ") + store.fileName()),
                 qPrintable(message->informativeText()));
        QVERIFY2(message->informativeText().contains(FailureCauses::remedy(FailureCauses::Cause::FileTooLarge)),
                 qPrintable(message->informativeText()));
        // A limit that holds while Quillmere runs lets no later change be saved: none is promised.
        QVERIFY2(message->informativeText().endsWith(
                     QStringLiteral("Your changes apply until Quillmere quits, and are lost then.")),
                 qPrintable(message->informativeText()));
        // The store keeps the newest value in memory even though the disk never took it.
        QCOMPARE(store.stringValue(key), QString(1600, u'n'));
        message->close();
    }

    void anUnsavedHistoryIsSaidOnce()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        HistoryService &history = HistoryService::shared();
        // Any write under way must finish before the file is snapshotted, or the comparison below
        // would see it.
        QTRY_VERIFY(history.isSettled());
        const QByteArray file = FixtureTree::contents(history.filePath());
        {
            // Nothing is written, as on a full disk.
            const FileSizeLimit limit(16);
            // At 16 bytes no history file can be written.
            QVERIFY(limit.isSet());
            history.record(
                HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Organized 1 file"), {}, 1, true));
            // Waiting for the first message inside the limit means the second failure comes while
            // it is up, and must not add another.
            QTRY_VERIFY(window.findChild<QMessageBox *>(QStringLiteral("unsavedHistoryMessage")));
            history.record(
                HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Organized 2 files"), {}, 2, true));
            // Gives a second message time to appear, if one were made.
            QTest::qWait(200);
        }
        const QList<QMessageBox *> messages =
            window.findChildren<QMessageBox *>(QStringLiteral("unsavedHistoryMessage"));
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages.first()->windowModality(), Qt::WindowModal);
        QVERIFY2(messages.first()->informativeText().startsWith(QStringLiteral("Couldn't write ") + history.filePath()),
                 qPrintable(messages.first()->informativeText()));
        // The advice fits the cause: a size limit, not a full disk.
        QVERIFY2(messages.first()->informativeText().contains(FailureCauses::remedy(FailureCauses::Cause::FileTooLarge)
                                                              + QStringLiteral(". ")),
                 qPrintable(messages.first()->informativeText()));
        // The file on disk is exactly the snapshot: neither failed entry reached it.
        QCOMPARE(FixtureTree::contents(history.filePath()), file);
        messages.first()->close();
        // With room again, the next write takes both along.
        history.record(
            HistoryEntry::make(HistoryEntry::Kind::Organize, QStringLiteral("Organized 3 files"), {}, 3, true));
        QTRY_VERIFY(history.isSettled());
        QStringList titles;
        // A separate HistoryService on the same folder reads from disk, not from the shared
        // instance's memory; the first three entries come newest first.
        for (const HistoryEntry &entry : HistoryService(QFileInfo(history.filePath()).path()).entries().mid(0, 3))
            titles.append(entry.title);
        QCOMPARE(titles, (QStringList{"Organized 3 files", "Organized 2 files", "Organized 1 file"}));
    }

    // The alert of a history write that failed promises that what Quillmere did is kept only while that holds: in a
    // file beside the history, which any end leaves, or in memory alone, which an end loses.
    void theHistoryAlertPromisesOnlyWhatHolds_data()
    {
        QTest::addColumn<bool>("keptBeside");
        QTest::addColumn<FailureCauses::Cause>("cause");
        QTest::addColumn<QString>("fate");
        QTest::newRow("kept beside the history")
            << true << FailureCauses::Cause::None
            << "What Quillmere did is kept beside the history and added to it as soon as the history can be written.";
        QTest::newRow("kept in memory alone")
            << false << FailureCauses::Cause::None
            << "What Quillmere did is kept only while Quillmere runs, and saved as soon as the history can be written. "
               "If Quillmere is ended before then (by a logout, a shutdown or a signal), it is lost.";
        QTest::newRow("kept in memory alone under a size limit")
            << false << FailureCauses::Cause::FileTooLarge
            << "A file size limit set for Quillmere stops the write, and it holds as long as Quillmere runs. What "
               "Quillmere did is kept only while Quillmere runs, and is lost when it ends.";
        QTest::newRow("on a disk mounted read-only")
            << false << FailureCauses::Cause::ReadOnly
            << "The disk is mounted read-only: mount it for writing. What Quillmere did is kept only while Quillmere "
               "runs, and saved as soon as the history can be written. If Quillmere is ended before then (by a "
               "logout, a shutdown or a signal), it is lost.";
    }
    void theHistoryAlertPromisesOnlyWhatHolds()
    {
        QFETCH(bool, keptBeside);
        QFETCH(FailureCauses::Cause, cause);
        QFETCH(QString, fate);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QString reason = QStringLiteral("Couldn't write /h/history.json: No space left on device");
        // The signal is emitted directly, so no real failure is needed; the reason text is only
        // echoed back.
        Q_EMIT HistoryService::shared().saveFailed(reason, cause, keptBeside);
        QTRY_VERIFY(window.findChild<QMessageBox *>(QStringLiteral("unsavedHistoryMessage")));
        QMessageBox *message = window.findChild<QMessageBox *>(QStringLiteral("unsavedHistoryMessage"));
        // The text is the reason, a blank line, then the promise that fits keptBeside and the
        // cause.
        QCOMPARE(message->informativeText(), reason + QStringLiteral("\n\n") + fate);
        message->close();
    }

    // A settings file that cannot be read is said once the window shows, and the Settings sheet's line says that
    // changes are not saved.
    void anUnreadableSettingsFileIsSaidAtTheStart()
    {
        const UnreadableSettings unreadable(*m_settings);
        // The folder at the settings path must make the store report itself unreadable, or the
        // rest tests nothing.
        QVERIFY(unreadable.store.isUnreadable());
        MainWindow window;
        // Built but not shown: no message yet.
        QVERIFY(!window.findChild<QMessageBox *>(QStringLiteral("unreadableSettingsMessage")));
        window.show();
        QTRY_VERIFY(window.findChild<QMessageBox *>(QStringLiteral("unreadableSettingsMessage")));
        QMessageBox *message = window.findChild<QMessageBox *>(QStringLiteral("unreadableSettingsMessage"));
        QVERIFY2(message->informativeText().startsWith(QStringLiteral("Couldn't read ") + unreadable.path
                                                       + QStringLiteral(": ")),
                 qPrintable(message->informativeText()));
        // The message takes activation from the main window, so keys go to it.
        QTRY_COMPARE(QApplication::activeWindow(), message);
        message->close();
        // Once only, however often the window shows.
        window.hide();
        window.show();
        QTest::qWait(50);
        // After a hide and show, no second message is made.
        QCOMPARE(window.findChildren<QMessageBox *>(QStringLiteral("unreadableSettingsMessage")).size(), 0);
    }

    // With what the start has to say (a settings file that cannot be read, history that could not be read whole or
    // saved) and the tour not yet seen, the start opens one window over the main window at a time: each message in
    // turn, the next once the one before is answered, then the tour, each centred on the main window and holding the
    // keyboard, so that no key ever goes to a window they block.
    void aStartOpensOneWindowAtATime_data()
    {
        QTest::addColumn<bool>("settingsUnreadable");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("settings not read") << true << QStringList{"unreadableSettingsMessage"};
        QTest::newRow("settings and history not read")
            << true << QStringList{"unreadableSettingsMessage", "unreadHistoryMessage"};
        QTest::newRow("history not read, nor saved")
            << false << QStringList{"unreadHistoryMessage", "unsavedHistoryMessage"};
    }
    void aStartOpensOneWindowAtATime()
    {
        QFETCH(bool, settingsUnreadable);
        QFETCH(QStringList, said);
        // optional, so only the rows that need it swap the store; it restores the usual store when
        // the test function returns.
        std::optional<UnreadableSettings> unreadable;
        if (settingsUnreadable)
            unreadable.emplace(*m_settings);
        // Made before the window, so it sees every window the start shows.
        const ModalWindowsAtOnce modal;
        MainWindow window;
        // The test screen is narrower than the window, and a dialog stays on the screen: the window's centre is
        // the screen's, so that a window centred on it fits.
        window.move(QGuiApplication::primaryScreen()->availableGeometry().center() - window.rect().center());
        window.show();
        // The history is read as the window first shows: what it says comes at once.
        HistoryService &history = HistoryService::shared();
        for (const QString &name : std::as_const(said)) {
            if (name == u"unreadHistoryMessage")
                Q_EMIT history.leftBehindUnread(QStringLiteral("Couldn't read /h/history.json.pending-1: entry 1"));
            else if (name == u"unsavedHistoryMessage")
                Q_EMIT history.saveFailed(QStringLiteral("Couldn't write /h/history.json: No space left on device"),
                                          FailureCauses::Cause::None, true);
        }

        for (const QString &name : std::as_const(said)) {
            // Each pass waits for the next modal message box and checks it is the one expected in
            // that order.
            QTRY_VERIFY(qobject_cast<QMessageBox *>(QApplication::activeModalWidget()));
            // QPointer, because the answered box may be deleted; the check after Return takes
            // deleted or hidden alike.
            const QPointer<QMessageBox> message = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            QCOMPARE(message->objectName(), name);
            QTRY_COMPARE(QApplication::activeWindow(), message.data());
            QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == message);
            QCOMPARE(offCentre(message, &window), QPoint());
            // Only the first message is held unanswered for a second, to prove the tour waits
            // behind it.
            if (name == said.first()) {
                // Unanswered, the message stays the one window on top, well past the moment the tour would come.
                QVERIFY(!QTest::qWaitFor(
                    [&] { return window.contentView()->isSheetShown(ContentView::Sheet::Onboarding); }, 1000));
                QCOMPARE(QApplication::activeWindow(), message.data());
            }
            // Return goes to the focus window, so it answers the message that holds the keyboard.
            QTest::keyClick(QGuiApplication::focusWindow(), Qt::Key_Return);
            QTRY_VERIFY(!message || !message->isVisible());
        }

        // The tour comes only once every message is answered.
        QTRY_VERIFY(window.contentView()->isSheetShown(ContentView::Sheet::Onboarding));
        QDialog *tour = window.contentView()->sheet(ContentView::Sheet::Onboarding);
        QTRY_COMPARE(QApplication::activeWindow(), tour);
        QVERIFY(QApplication::focusWidget() && QApplication::focusWidget()->window() == tour);
        QCOMPARE(offCentre(tour, &window), QPoint());
        // At no moment were two modal windows shown together.
        QCOMPARE(modal.most, 1);
    }

private:
    std::unique_ptr<TestSettings> m_settings;
};

QUILLMERE_TEST(MainWindowTest)
#include "tst_MainWindow.moc"
