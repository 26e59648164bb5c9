/*
 * Drives the shell's modal sheets, shortcut list and About window through Qt Test, and each slot
 * builds its own widgets. init installs a fresh TestSettings that records onboarding as completed,
 * and it routes URL opening to a FakeUrlOpener, so link clicks are recorded rather than opened.
 * cleanup undoes both and resets any bundle dictionary a slot installed. Each data-driven slot
 * pairs a _data method that adds columns and rows with a body that QFETCHes them. Slots that build
 * a QuillmereApp remove its delegate's application event filter before they return.
 */
#include "TestRegistry.h"

#include "FakeUrlOpener.h"
#include "TestSettings.h"
#include "shell/AboutButton.h"
#include "shell/AboutView.h"
#include "shell/AppCommands.h"
#include "shell/BuildVersion.h"
#include "shell/BundleInfo.h"
#include "shell/FeedbackMail.h"
#include "shell/MainWindow.h"
#include "shell/ProgramLinks.h"
#include "shell/QuillmereApp.h"
#include "shell/QuillmereAppDelegate.h"
#include "shell/SettingsView.h"
#include "shell/ShortcutsView.h"
#include "foundation/PillButton.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QUrlQuery>

#include <memory>

// Keeps the per-slot settings and the fake opener as members, so init and cleanup bracket every
// slot with the same starting state.
class SheetsAndAboutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // A new store for each slot keeps values written by one slot, such as the website key, out
        // of the next.
        m_settings = std::make_unique<TestSettings>();
        // Set before any window is built, so every slot starts with onboarding recorded as
        // completed.
        m_settings->store().setBool("onboarding.completed", true);
        // The opener is a member that lives across slots, so it is installed and then cleared to
        // make its record belong to this slot alone.
        UrlOpener::setInstance(&m_opener);
        m_opener.clear();
    }
    void cleanup()
    {
        // The global opener is detached before the settings are dropped, so nothing later reaches
        // this object's fake.
        UrlOpener::setInstance(nullptr);
        BundleInfo::setInfoDictionary({});
        m_settings.reset();
    }

    // Each row gives a sheet, the fixed size it must open at, and whether Escape dismisses it;
    // only the onboarding tour ignores Escape.
    void sheetsOpenAtTheirSizeAndEscapeClosesAllButTheTour_data()
    {
        QTest::addColumn<ContentView::Sheet>("sheet");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("escapeCloses");
        QTest::newRow("settings") << ContentView::Sheet::Settings << QSize(500, 520) << true;
        QTest::newRow("shortcuts") << ContentView::Sheet::Shortcuts << QSize(520, 580) << true;
        QTest::newRow("history") << ContentView::Sheet::History << QSize(720, 540) << true;
        QTest::newRow("tour") << ContentView::Sheet::Onboarding << QSize(580, 520) << false;
    }
    void sheetsOpenAtTheirSizeAndEscapeClosesAllButTheTour()
    {
        QFETCH(ContentView::Sheet, sheet);
        QFETCH(QSize, size);
        QFETCH(bool, escapeCloses);
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ContentView *content = window.contentView();
        content->openSheet(sheet);
        QDialog *dialog = content->sheet(sheet);
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // Size, minimum and maximum are all equal, so the sheet opens at exactly this size and
        // cannot be resized.
        QCOMPARE(dialog->size(), size);
        QCOMPARE(dialog->minimumSize(), size);
        QCOMPARE(dialog->maximumSize(), size);
        QCOMPARE(dialog->windowModality(), Qt::WindowModal);
        QTest::keyClick(dialog, Qt::Key_Escape);
        // isSheetShown stays true after Escape only for the tour row.
        QCOMPARE(content->isSheetShown(sheet), !escapeCloses);
        // The tour is rejected by hand so that every row ends with its sheet closed before the
        // active-window check.
        if (!escapeCloses)
            dialog->reject();
        // Closed, it leaves the keyboard to the window it came over.
        QTRY_COMPARE(QApplication::activeWindow(), &window);
    }

    // Rows pair each sheet with the accessible name its closeButton must carry; Settings names
    // what it closes, the other two just say Close.
    void closeButtonsDismiss_data()
    {
        QTest::addColumn<ContentView::Sheet>("sheet");
        QTest::addColumn<QString>("accessibleName");
        QTest::newRow("settings") << ContentView::Sheet::Settings << "Close Settings";
        QTest::newRow("shortcuts") << ContentView::Sheet::Shortcuts << "Close";
        QTest::newRow("history") << ContentView::Sheet::History << "Close";
    }
    void closeButtonsDismiss()
    {
        QFETCH(ContentView::Sheet, sheet);
        QFETCH(QString, accessibleName);
        // The window is never shown here, and a click on the close button must still leave the
        // sheet marked as not shown.
        MainWindow window;
        ContentView *content = window.contentView();
        content->openSheet(sheet);
        auto *close = content->sheet(sheet)->findChild<PillButton *>("closeButton");
        QVERIFY(close);
        QCOMPARE(close->accessibleName(), accessibleName);
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!content->isSheetShown(sheet));
    }

    // Checks the group titles, the item count of each group and that every key string uses the
    // desktop's key text.
    void shortcutsUseTheDesktopsKeyNames()
    {
        const QList<ShortcutsView::ShortcutGroup> groups = ShortcutsView::groups();
        QStringList titles;
        QList<int> sizes;
        for (const auto &group : groups) {
            titles.append(group.title);
            sizes.append(int(group.items.size()));
        }
        QCOMPARE(titles, (QStringList{"Navigation", "General", "File Browser", "Mouse"}));
        QCOMPARE(sizes, (QList<int>{6, 5, 5, 4}));
        QCOMPARE(groups.at(0).items.at(5).keys, QStringLiteral("Ctrl+K"));
        // The expected text comes from Qt's NativeText rendering rather than a literal, so it
        // follows the platform the test runs on.
        QCOMPARE(groups.at(2).items.at(2).keys, QKeySequence("Shift+Ctrl+N").toString(QKeySequence::NativeText));
        QCOMPARE(groups.at(3).items.at(1).keys, QStringLiteral("Ctrl+click"));
        // No key text may contain either of the two listed characters, and a failure prints the
        // offending keys.
        for (const auto &group : groups) {
            for (const auto &item : group.items)
                QVERIFY2(!item.keys.contains(QChar(0x2318)) && !item.keys.contains(QChar(0x21E7)),
                         qPrintable(item.keys));
        }
        ShortcutsView view;
        QStringList headers;
        for (QLabel *label : view.findChildren<QLabel *>("sectionTitle"))
            headers.append(label->text());
        // The view shows each group title in capitals, in the same order that groups() returns
        // them.
        QCOMPARE(headers, (QStringList{"NAVIGATION", "GENERAL", "FILE BROWSER", "MOUSE"}));
    }

    void aboutFallbacks_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("copyright");
        QTest::newRow("nothing") << QVariantMap{} << "Version 1.0" << "Build 1" << AboutView::builtInCopyright();
        QTest::newRow("not text") << QVariantMap{{"CFBundleShortVersionString", 2}, {"CFBundleVersion", 7.5},
                                                 {"NSHumanReadableCopyright", QStringList{"x"}}}
                                  << "Version 1.0" << "Build 1" << AboutView::builtInCopyright();
        QTest::newRow("given") << QVariantMap{{"CFBundleShortVersionString", "3.1"}, {"CFBundleVersion", "412"},
                                              {"NSHumanReadableCopyright", "© Someone"}}
                               << "Version 3.1" << "Build 412" << "© Someone";
    }
    void aboutFallbacks()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, version);
        QFETCH(QString, build);
        QFETCH(QString, copyright);
        BundleInfo::setInfoDictionary(info);
        AboutView view;
        // The window keeps its 380 by 480 size whatever the dictionary holds.
        QCOMPARE(view.size(), QSize(380, 480));
        QCOMPARE(view.versionLabel()->text(), version);
        QCOMPARE(view.buildLabel()->text(), build);
        QCOMPARE(view.copyrightLabel()->text(), copyright);
    }

    // About, Settings and the bug mail state the one version the build was made with.
    void oneVersionEverywhere()
    {
        TestSettings settings;
        // Unlike the empty map in aboutFallbacks, which gives Version 1.0, a null QVariant makes
        // About show BuildVersion's values, which the pattern below requires to have three parts.
        BundleInfo::setInfoDictionary(QVariant());
        const QString version = BuildVersion::version();
        const QString build = BuildVersion::buildNumber();
        // The version must be three dot-separated numbers such as 2.4.1, and the build must be all
        // digits or the word dev.
        QVERIFY2(QRegularExpression("^\\d+\\.\\d+\\.\\d+$").match(version).hasMatch(), qPrintable(version));
        QVERIFY2(QRegularExpression("^(\\d+|dev)$").match(build).hasMatch(), qPrintable(build));

        AboutView about;
        QCOMPARE(about.versionLabel()->text(), "Version " + version);
        QCOMPARE(about.buildLabel()->text(), "Build " + build);
        SettingsView settingsView;
        const QLabel *settingsVersion = settingsView.findChild<QLabel *>("settingsVersion");
        QVERIFY(settingsVersion);
        QCOMPARE(settingsVersion->text(), "Quillmere v" + version);
        const QStringList mail = FeedbackMail::systemInfoBlock().split('\n');
        // The system block is split on newlines, so the version must stand as a whole line, for
        // example Quillmere 2.4.1 (build 87).
        QVERIFY(mail.contains("Quillmere " + version + " (build " + build + ")"));
    }

    void aboutTwiceShowsOneWindow()
    {
        // QuillmereApp wraps the running QApplication, and its About action is looked up by its
        // text through the main window's commands.
        QuillmereApp quillmere(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        QAction *about = quillmere.mainWindow()->commands()->action("About Quillmere");
        QVERIFY(about);
        about->trigger();
        AboutView *first = quillmere.aboutWindow();
        QVERIFY(first);
        QVERIFY(first->isVisible());
        // A second trigger must hand back the same window, and counting AboutView instances among
        // the top-level widgets confirms that exactly one exists.
        about->trigger();
        QCOMPARE(quillmere.aboutWindow(), first);
        int abouts = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            abouts += qobject_cast<AboutView *>(widget) != nullptr;
        QCOMPARE(abouts, 1);

        // Closed, it can be opened again.
        QPointer<AboutView> closed = first;
        // The QPointer goes null only once the closed window has been deleted, so QTRY waits for
        // that before About is triggered again.
        first->close();
        QTRY_VERIFY(closed.isNull());
        about->trigger();
        QVERIFY(quillmere.aboutWindow());
        // The delegate was installed as an event filter on the application, and removing it keeps
        // it out of later slots.
        qApp->removeEventFilter(quillmere.delegate());
    }

    // About is a dialog of the main window: announced as one, opened over the main window's middle rather than
    // at a corner of the screen, and closed by Escape, which leaves the keyboard to the main window.
    void aboutIsADialogOverTheMainWindow()
    {
        QuillmereApp quillmere(*qobject_cast<QApplication *>(QCoreApplication::instance()));
        MainWindow *main = quillmere.mainWindow();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        // The main window's middle left of the screen's, where About fits whole on the screen.
        const QRect screen = main->screen()->availableGeometry();
        // A point three eighths of the way across and halfway down the available area; a 1920 by
        // 1080 screen at the origin gives (720, 540).
        const QPoint middle = screen.topLeft() + QPoint(screen.width() * 3 / 8, screen.height() / 2);
        // Adding the gap between that point and the frame's current centre to pos moves the
        // frame's centre onto the point, and QTRY waits for the move to settle.
        main->move(middle - main->frameGeometry().center() + main->pos());
        QTRY_COMPARE(main->frameGeometry().center(), middle);
        main->commands()->action("About Quillmere")->trigger();
        QPointer<AboutView> about = quillmere.aboutWindow();
        QVERIFY(about);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QVERIFY(qobject_cast<QDialog *>(about.data()));
        QCOMPARE(about->parentWidget(), main);
        QCOMPARE(QAccessible::queryAccessibleInterface(about)->role(), QAccessible::Dialog);
        QCOMPARE(about->size(), AboutView::WindowSize);
        const QPoint offset = about->frameGeometry().center() - middle;
        QVERIFY2(qAbs(offset.x()) <= 2 && qAbs(offset.y()) <= 2,
                 qPrintable(QStringLiteral("About is %1, %2 off the main window's middle").arg(offset.x()).arg(offset.y())));

        // About is activated first so that Escape goes to it; after that About must be deleted and
        // the keyboard must return to the main window.
        about->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), about.data());
        QTest::keyClick(about, Qt::Key_Escape);
        QTRY_VERIFY(about.isNull());
        QTRY_COMPARE(QApplication::activeWindow(), main);
        qApp->removeEventFilter(quillmere.delegate());
    }

    // With the website key set, the five clicks must open, in order, the site, the privacy page,
    // the terms page, a feature-request mail and a bug mail.
    void aboutLinksAndMail()
    {
        m_settings->store().setString(ProgramLinks::WebsiteKey, "https://example.org/quill/");
        AboutView view;
        const auto tiles = view.findChildren<AboutButton *>();
        // There are exactly three AboutButton tiles: the website first and then the two mails, as
        // the order of opened URLs below shows.
        QCOMPARE(tiles.size(), 3);
        QTest::mouseClick(tiles.at(0), Qt::LeftButton);
        QTest::mouseClick(view.findChild<PillButton *>("link:Privacy"), Qt::LeftButton);
        QTest::mouseClick(view.findChild<PillButton *>("link:Terms"), Qt::LeftButton);
        QTest::mouseClick(tiles.at(1), Qt::LeftButton);
        QTest::mouseClick(tiles.at(2), Qt::LeftButton);
        const QList<QUrl> opened = m_opener.openedUrls();
        QCOMPARE(opened.size(), 5);
        QCOMPARE(opened.at(0), QUrl("https://example.org/quill/"));
        QCOMPARE(opened.at(1), QUrl("https://example.org/privacy.html"));
        QCOMPARE(opened.at(2), QUrl("https://example.org/terms.html"));
        // The two mail URLs are told apart only by their decoded subject query item.
        QCOMPARE(QUrlQuery(opened.at(3)).queryItemValue("subject", QUrl::FullyDecoded),
                 QStringLiteral("[Feature Request] "));
        QCOMPARE(QUrlQuery(opened.at(4)).queryItemValue("subject", QUrl::FullyDecoded), QStringLiteral("[Bug] "));
    }

    // Each row is a website value that must not produce an openable URL: free text, an empty value
    // and a host that contains a space.
    void badLinkOpensNothing_data()
    {
        QTest::addColumn<QString>("site");
        QTest::newRow("not a URL") << "not a web address";
        QTest::newRow("empty") << "";
        QTest::newRow("bad characters") << "https://exa mple.org/";
    }
    void badLinkOpensNothing()
    {
        QFETCH(QString, site);
        m_settings->store().setString(ProgramLinks::WebsiteKey, site);
        // openLink is static and receives the ProgramLinks results directly, so no view is built,
        // and none of the three calls may reach the opener.
        AboutView::openLink(ProgramLinks::websiteURL());
        AboutView::openLink(ProgramLinks::privacyURL());
        AboutView::openLink(ProgramLinks::termsURL());
        QVERIFY(m_opener.openedUrls().isEmpty());
    }

private:
    // Recreated in init and reset in cleanup, so each slot gets its own store.
    std::unique_ptr<TestSettings> m_settings;
    // Lives as long as the test object; init installs it as the UrlOpener instance and clears what
    // it has recorded.
    FakeUrlOpener m_opener;
};

QUILLMERE_TEST(SheetsAndAboutTest)
#include "tst_SheetsAndAbout.moc"
