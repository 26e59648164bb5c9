/*
 * Checks the Settings sheet against the store it reads and writes: the defaults with nothing
 * stored, switches and pickers writing to memory and file at once, and changes made elsewhere
 * showing at once. It also covers the kept open state of Advanced, Reset, copying the diagnostic
 * logs, and the line telling whether saving works. Before each test a fresh TestSettings is made
 * with the defaults registered, and it is dropped afterwards, so no test sees another's values.
 * Widgets are found by object name through helpers that assert they exist. Entries are picked
 * through choose, which emits activated the way the menu does.
 */
#include "TestRegistry.h"

#include "AccessibleEvents.h"
#include "FakeLogReader.h"
#include "FakeProcessRunner.h"
#include "FileSizeLimit.h"
#include "TestSettings.h"
#include "duplicates/DuplicateService.h"
#include "foundation/DefaultSettings.h"
#include "foundation/PillButton.h"
#include "foundation/ToggleSwitch.h"
#include "shell/MainWindow.h"
#include "shell/SettingsView.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class SettingsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TestSettings>();
        DefaultSettings::registerDefaults(m_settings->store());
    }
    void cleanup() { m_settings.reset(); }

    void nothingStoredShowsTheDefaults()
    {
        // Spying on changed before the view exists shows that building the view writes nothing.
        QSignalSpy changes(&m_settings->store(), &SettingsStore::changed);
        SettingsView view;
        // The sheet's fixed starting size.
        QCOMPARE(view.size(), QSize(500, 520));
        QVERIFY(toggle(view, "confirmDeletions")->isChecked());
        QVERIFY(toggle(view, "reviewBeforeCleaning")->isChecked());
        QVERIFY(!toggle(view, "showHiddenFiles")->isChecked());
        QCOMPARE(picker(view, "duplicateSizePicker")->currentText(), QStringLiteral("100 KB"));
        QVERIFY(!view.isAdvancedShown());
        QCOMPARE(picker(view, "cacheLifetimePicker")->currentText(), QStringLiteral("5 min"));
        // Showing the sheet stored nothing.
        QCOMPARE(changes.count(), 0);
    }

    void switchesStoreAtOnce_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("how");
        // stored is the value after one toggle: the first two switches start on and hidden files
        // starts off, as the defaults test shows. how picks mouse, Space, or an accessibility
        // action.
        QTest::newRow("confirm deletions") << "confirmDeletions"
                                           << "settings.confirmBeforeDelete" << false << "click";
        QTest::newRow("review") << "reviewBeforeCleaning"
                                << "settings.cleanupRequireReview" << false << "click";
        QTest::newRow("hidden files") << "showHiddenFiles"
                                      << "settings.showHiddenFilesDefault" << true << "click";
        QTest::newRow("space key") << "showHiddenFiles"
                                   << "settings.showHiddenFilesDefault" << true << "space";
        QTest::newRow("accessible press") << "confirmDeletions"
                                          << "settings.confirmBeforeDelete" << false << "press";
        QTest::newRow("accessible toggle") << "showHiddenFiles"
                                           << "settings.showHiddenFilesDefault" << true << "toggle";
    }
    void switchesStoreAtOnce()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        QFETCH(bool, stored);
        QFETCH(QString, how);
        SettingsView view;
        ToggleSwitch *button = toggle(view, name);
        if (how == u"click") {
            QTest::mouseClick(button, Qt::LeftButton);
        } else if (how == u"space") {
            QTest::keyClick(button, Qt::Key_Space);
        } else {
            // As a screen reader or an automation tool does it.
            QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(button);
            QVERIFY(accessible && accessible->actionInterface());
            QVERIFY(accessible->state().checkable);
            // Before acting, the switch must report the opposite of the value about to be stored.
            QCOMPARE(bool(accessible->state().checked), !stored);
            const QString action = how == u"press" ? QAccessibleActionInterface::pressAction()
                                                   : QAccessibleActionInterface::toggleAction();
            // A checkable button lists only "toggle", but tools send "press" too.
            QVERIFY(accessible->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            // Either action name must flip the switch.
            accessible->actionInterface()->doAction(action);
        }
        // Polled until the key appears in the store.
        QTRY_VERIFY(m_settings->store().contains(key));
        QCOMPARE(m_settings->store().boolValue(key), stored);
        QCOMPARE(button->isChecked(), stored);
        // Written to the file, not just kept in memory.
        SettingsStore reread(m_settings->store().fileName());
        // A second store over the same file reads the value back as the text true or false.
        QCOMPARE(reread.value(key).toString(), stored ? QStringLiteral("true") : QStringLiteral("false"));
    }

    void choosingAnEntryStoresItsValue_data()
    {
        QTest::addColumn<QString>("pickerName");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("value");
        // value is the number stored: 10 MB is 10 × 1024 × 1024 = 10485760 bytes, 1 KB is 1024
        // bytes, and 1 hour is 60 minutes.
        QTest::newRow("10 MB") << "duplicateSizePicker"
                               << "10 MB"
                               << "settings.duplicateMinSize" << qint64(10485760);
        QTest::newRow("1 KB") << "duplicateSizePicker"
                              << "1 KB"
                              << "settings.duplicateMinSize" << qint64(1024);
        QTest::newRow("1 hour") << "cacheLifetimePicker"
                                << "1 hour"
                                << "settings.diskCacheLifetimeMinutes" << qint64(60);
    }
    void choosingAnEntryStoresItsValue()
    {
        QFETCH(QString, pickerName);
        QFETCH(QString, label);
        QFETCH(QString, key);
        QFETCH(qint64, value);
        SettingsView view;
        choose(picker(view, pickerName), label);
        QCOMPARE(m_settings->store().int64Value(key), value);
        // A second store over the same file confirms that the value was written out.
        QCOMPARE(SettingsStore(m_settings->store().fileName()).int64Value(key), value);
        // For the duplicate minimum, the view's static getter and the shared duplicate service
        // must both see the new value.
        if (key == "settings.duplicateMinSize") {
            QCOMPARE(SettingsView::duplicateMinSize(), value);
            // The Duplicate Finder scans with the new minimum at once.
            QCOMPARE(DuplicateService::shared().minFileSize(), value);
        }
    }

    void unlistedValuesShowNoEntryAndStayStored_data()
    {
        QTest::addColumn<QString>("pickerName");
        QTest::addColumn<QString>("key");
        QTest::addColumn<qint64>("value");
        // 4096 bytes and 2 minutes match no entry in their pickers.
        QTest::newRow("4096 bytes") << "duplicateSizePicker"
                                    << "settings.duplicateMinSize" << qint64(4096);
        QTest::newRow("2 minutes") << "cacheLifetimePicker"
                                   << "settings.diskCacheLifetimeMinutes" << qint64(2);
    }
    void unlistedValuesShowNoEntryAndStayStored()
    {
        QFETCH(QString, pickerName);
        QFETCH(QString, key);
        QFETCH(qint64, value);
        // Stored before the view exists, with Advanced open so the cache picker is shown.
        m_settings->store().setInt64(key, value);
        m_settings->store().setBool("settings.showAdvanced", true);
        QSignalSpy changes(&m_settings->store(), &SettingsStore::changed);
        SettingsView view;
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // No entry matches, so the picker shows no selection and blank text; the zero change count
        // shows the view did not overwrite the stored value.
        QCOMPARE(picker(view, pickerName)->currentIndex(), -1);
        QCOMPARE(picker(view, pickerName)->currentText(), QString());
        view.close();
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_settings->store().int64Value(key), value);
    }

    void aChangeMadeElsewhereShowsAtOnce()
    {
        SettingsView view;
        // Written through the static setter, not the picker: 1048576 is 1024 × 1024, shown as 1
        // MB.
        SettingsView::setDuplicateMinSize(1048576);
        QCOMPARE(picker(view, "duplicateSizePicker")->currentText(), QStringLiteral("1 MB"));
        // A write straight to the store updates the switch too.
        m_settings->store().setBool("settings.showHiddenFilesDefault", true);
        QVERIFY(toggle(view, "showHiddenFiles")->isChecked());
    }

    void advancedOpenStateIsKept()
    {
        {
            // The first view is destroyed at the end of this block, before the second is built, so
            // the open state can only come from the store.
            SettingsView view;
            QVERIFY(!view.isAdvancedShown());
            QTest::mouseClick(view.findChild<PillButton *>("advancedHeader"), Qt::LeftButton);
            QVERIFY(view.isAdvancedShown());
            QVERIFY(m_settings->store().boolValue("settings.showAdvanced"));
        }
        SettingsView reopened;
        QVERIFY(reopened.isAdvancedShown());
        // An expander with its state: the toggle action of a screen reader closes it, Space opens it.
        auto *header = reopened.findChild<PillButton *>("advancedHeader");
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(header);
        // While Advanced is open, the header reports itself as checkable and checked.
        QVERIFY(accessible->state().checkable && accessible->state().checked);
        accessible->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QVERIFY(!reopened.isAdvancedShown());
        QVERIFY(!m_settings->store().boolValue("settings.showAdvanced"));
        QVERIFY(!accessible->state().checked);
        // Space on the header opens the section again.
        QTest::keyClick(header, Qt::Key_Space);
        QVERIFY(reopened.isAdvancedShown());
    }

    void resetRemovesTheSettingsButKeepsTheTour()
    {
        SettingsStore &store = m_settings->store();
        // Every key the sheet manages is set away from its default, along with a bookmark list and
        // the onboarding flag.
        store.setBool("settings.confirmBeforeDelete", false);
        store.setBool("settings.showHiddenFilesDefault", true);
        store.setBool("settings.cleanupRequireReview", false);
        store.setInt64("settings.duplicateMinSize", 4096);
        store.setInt64("settings.diskCacheLifetimeMinutes", 60);
        store.setBool("settings.showAdvanced", true);
        store.setStringList("fileBrowser.bookmarks", {"/home/ann/Music"});
        store.setBool("onboarding.completed", true);

        SettingsView view;
        QVERIFY(view.isAdvancedShown());
        QTest::mouseClick(view.findChild<PillButton *>("resetButton"), Qt::LeftButton);

        // Reset removes these keys outright, the bookmarks included.
        for (const char *key :
             {"settings.confirmBeforeDelete", "settings.showHiddenFilesDefault", "settings.cleanupRequireReview",
              "settings.diskCacheLifetimeMinutes", "settings.showAdvanced", "fileBrowser.bookmarks"})
            QVERIFY2(!store.contains(key), key);
        // The duplicate minimum stays stored but is rewritten to 102400 bytes, which is 100 × 1024
        // and shows as 100 KB.
        QVERIFY(store.contains("settings.duplicateMinSize"));
        QCOMPARE(store.int64Value("settings.duplicateMinSize"), qint64(102400));
        // The onboarding flag survives the reset.
        QVERIFY(store.boolValue("onboarding.completed"));

        QVERIFY(!view.isAdvancedShown());
        QVERIFY(toggle(view, "confirmDeletions")->isChecked());
        QVERIFY(!toggle(view, "showHiddenFiles")->isChecked());
        QVERIFY(toggle(view, "reviewBeforeCleaning")->isChecked());
        QCOMPARE(picker(view, "duplicateSizePicker")->currentText(), QStringLiteral("100 KB"));
        QCOMPARE(picker(view, "cacheLifetimePicker")->currentText(), QStringLiteral("5 min"));
    }

    // Space on Reset says it was done; the Advanced section folds away with the button, and the keyboard is on its
    // header, never on whatever came after the button.
    void resetByKeysIsHeard()
    {
        m_settings->store().setBool("settings.showAdvanced", true);
        SettingsView view;
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        PillButton *reset = view.findChild<PillButton *>("resetButton");
        // Focus is placed as if by Tab, so the key press reaches the reset button.
        reset->setFocus(Qt::TabFocusReason);
        // Created before the key press so the announcement and the focus event are caught.
        const AccessibleEvents heard;
        QTest::keyClick(reset, Qt::Key_Space);
        QVERIFY(!view.isAdvancedShown());
        QCOMPARE(heard.announcedIn(&view), QStringList{"All settings are back to their defaults"});
        QCOMPARE(QApplication::focusWidget(), view.findChild<PillButton *>("advancedHeader"));
        QCOMPARE(heard.heardIn(QAccessible::Focus, &view), QStringList{"Advanced"});
    }

    void diagnosticsCopy_data()
    {
        // launched tells whether the log tool ran; text is its output, error its failure text, and
        // clipboard what must end up copied.
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("clipboard");
        // Empty output becomes a note naming the 24-hour window; a failed launch becomes a message
        // ending in the error.
        QTest::newRow("no entries") << true << ""
                                    << ""
                                    << "(no entries in the last 24h)";
        QTest::newRow("entries") << true << "2026-12-01T10:00:00 host com.quillmere.app[1]: [General] x\n"
                                 << ""
                                 << "2026-12-01T10:00:00 host com.quillmere.app[1]: [General] x\n";
        QTest::newRow("tool missing") << false << ""
                                      << "No such file or directory"
                                      << "Couldn't read system log: No such file or directory";
    }
    void diagnosticsCopy()
    {
        QFETCH(bool, launched);
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QString, clipboard);
        FakeLogReader reader;
        reader.setResult(LogReadResult{launched, text, error});
        // The clipboard is primed with other text, so a match proves the copy replaced it.
        QGuiApplication::clipboard()->setText("old");
        SettingsView view;
        QTest::mouseClick(view.findChild<PillButton *>("action:Diagnostic logs"), Qt::LeftButton);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), clipboard);
        // Exactly one read was asked for, over the last 24 hours.
        QCOMPARE(reader.requestedHours(), QList<int>{24});
    }

    void diagnosticsCopyKeepsALogWithABadByte()
    {
        // The journal reader itself, over a log tool that prints one invalid byte among good lines.
        FakeProcessRunner runner;
        // Every process run by the reader prints three lines, the middle one holding a byte that
        // is not valid UTF-8.
        runner.setHandler([](const FakeProcessRunner::Call &) {
            return FakeProcessRunner::output("first line\nbad \xff byte\nlast line\n");
        });
        QGuiApplication::clipboard()->setText("old");
        SettingsView::copyDiagnosticLogs();
        QTRY_VERIFY(QGuiApplication::clipboard()->text().startsWith("first line"));
        // The bad byte becomes U+FFFD, the replacement character, and the lines around it are kept
        // whole.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("first line\nbad \ufffd byte\nlast line\n"));
    }

    // The sheet's last line says whether changes are saved: a write that failed shows that they are not and
    // why, and the line comes back when a write succeeds.
    void theSavedLineTellsTheTruth()
    {
        SettingsView view;
        auto *line = view.findChild<QLabel *>(QStringLiteral("settingsSaveState"));
        QVERIFY(line);
        QCOMPARE(line->text(), QStringLiteral("Changes saved automatically"));
        QVERIFY(line->toolTip().isEmpty());
        SettingsStore &store = m_settings->store();
        {
            // Past this size nothing is written, as on a full disk.
            const FileSizeLimit limit(512);
            QVERIFY(limit.isSet());
            store.setString(QStringLiteral("settings.note"), QString(1500, u'n'));
        }
        // The label is the fixed prefix plus the store's short cause; the tooltip and the
        // accessible description carry the full failure.
        QVERIFY2(line->text().startsWith(QStringLiteral("Changes not saved: ")), qPrintable(line->text()));
        QCOMPARE(line->text(), QStringLiteral("Changes not saved: ") + store.failureCause());
        QCOMPARE(line->toolTip(), store.failure());
        QCOMPARE(line->accessibleDescription(), store.failure());
        // The warning symbol is shown in place of the checkmark.
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("symbol:exclamationmark.triangle.fill"))->isVisibleTo(&view));
        QVERIFY(!view.findChild<QLabel *>(QStringLiteral("symbol:checkmark.circle.fill"))->isVisibleTo(&view));

        // A successful write, here a switch click, brings back the saved line, its empty tooltip
        // and the checkmark.
        toggle(view, "showHiddenFiles")->click();
        QCOMPARE(line->text(), QStringLiteral("Changes saved automatically"));
        QVERIFY(line->toolTip().isEmpty());
        QVERIFY(view.findChild<QLabel *>(QStringLiteral("symbol:checkmark.circle.fill"))->isVisibleTo(&view));
    }

    void rowsThatOpenAnotherSheetCloseThisOneFirst_data()
    {
        // button is the object name of the row's button; opens is the sheet it must bring up.
        QTest::addColumn<QString>("button");
        QTest::addColumn<ContentView::Sheet>("opens");
        QTest::newRow("welcome tour") << "action:Welcome tour" << ContentView::Sheet::Onboarding;
        QTest::newRow("keyboard shortcuts") << "action:Keyboard shortcuts" << ContentView::Sheet::Shortcuts;
    }
    void rowsThatOpenAnotherSheetCloseThisOneFirst()
    {
        QFETCH(QString, button);
        QFETCH(ContentView::Sheet, opens);
        // Onboarding is stored as completed and Advanced as open before the window is built.
        m_settings->store().setBool("onboarding.completed", true);
        m_settings->store().setBool("settings.showAdvanced", true);
        MainWindow window;
        ContentView *content = window.contentView();
        content->openSheet(ContentView::Sheet::Settings);
        QTest::mouseClick(content->sheet(ContentView::Sheet::Settings)->findChild<PillButton *>(button),
                          Qt::LeftButton);
        // Right after the click neither sheet is shown: Settings closes first, and the other opens
        // only later, which QTRY_VERIFY waits for.
        QVERIFY(!content->isSheetShown(ContentView::Sheet::Settings));
        QVERIFY(!content->isSheetShown(opens));
        QTRY_VERIFY(content->isSheetShown(opens));
        QVERIFY(!content->isSheetShown(ContentView::Sheet::Settings));
    }

private:
    // Q_ASSERT instead of QVERIFY because the helper returns a pointer; the check runs only in
    // debug builds.
    static ToggleSwitch *toggle(SettingsView &view, const QString &name)
    {
        auto *found = view.findChild<ToggleSwitch *>(name);
        Q_ASSERT(found);
        return found;
    }
    static QComboBox *picker(SettingsView &view, const QString &name)
    {
        auto *found = view.findChild<QComboBox *>(name);
        Q_ASSERT(found);
        return found;
    }
    // As the menu does when the user picks an entry.
    static void choose(QComboBox *box, const QString &label)
    {
        const int index = box->findText(label);
        // QVERIFY here returns only from choose, so the caller goes on, though the failure is
        // still recorded.
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
        // setCurrentIndex alone does not emit activated, so it is emitted by hand, as a user's
        // pick would emit it.
        Q_EMIT box->activated(index);
    }

    std::unique_ptr<TestSettings> m_settings;
};

QUILLMERE_TEST(SettingsViewTest)
#include "tst_SettingsView.moc"
