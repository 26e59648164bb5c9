/*
 * Tests for the onboarding tour, first on its own and then as the sheet that MainWindow's content
 * view opens: its buttons per page, what a screen reader hears as pages turn, where the keyboard
 * lands, when completion is stored, the full disk access page, and the relaunch after a grant.
 * init gives each test a fresh TestSettings store, an FDAService whose folder probe reads
 * m_probe.granted, a fake URL opener and plain-widget pages, after stopping any DiskService scan.
 * cleanup undoes them in reverse, so no test sees another's opener, builder or service. Tests flip
 * m_probe.granted to move the service between denied and granted.
 */
#include "TestRegistry.h"

#include "AccessibleEvents.h"
#include "FakeProcessRunner.h"
#include "FakeUrlOpener.h"
#include "TestSettings.h"
#include "foundation/DiskService.h"
#include "foundation/FDAService.h"
#include "foundation/PillButton.h"
#include "platform/JobPools.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/PlatformText.h"
#include "shell/MainWindow.h"
#include "shell/OnboardingView.h"
#include "shell/PageFactory.h"
#include "shell/ProgressDots.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>
#include <QTest>

#include <memory>

namespace {

// A probe answering "denied" until granted.
struct SwitchableProbe
{
    // Read by the probe lambda on every call, so setting it after the FDAService is built changes
    // what that service sees from then on.
    bool granted = false;
    FDAService::FolderProbe function()
    {
        // Captures this, so the probe must outlive any FDAService given this function; the fixture
        // keeps that by its member order.
        return [this](const QString &) {
            return granted ? FolderAccess::State::Listable : FolderAccess::State::Unlistable;
        };
    }
};

} // namespace

class OnboardingViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // granted is reset to false on each init, so every test starts denied unless it sets the flag
    // itself before building a view.
    void init()
    {
        m_settings = std::make_unique<TestSettings>();
        m_fda = std::make_unique<FDAService>("/home/ann", m_probe.function());
        m_fda->setGrantPollInterval(10);
        m_probe.granted = false;
        UrlOpener::setInstance(&m_opener);
        // Plain pages, and no scan left running by an earlier window: their `du` runs would count as
        // relaunch calls.
        DiskService &disk = DiskService::shared();
        disk.cancelStorageBreakdown();
        disk.cancelLargestDirectories();
        disk.cancelAnalyzerScan();
        // Waiting for the blocking pool and then processing events lets cancelled scans finish and
        // deliver their results before the next window exists.
        QVERIFY(JobPools::blocking().waitForDone(60000));
        QCoreApplication::processEvents();
        // Every sidebar page becomes an empty QWidget, so a MainWindow built here starts no page
        // work of its own.
        PageFactory::setBuilderForTesting(
            [](SidebarItem, const PageFactory::Context &, QWidget *parent) { return new QWidget(parent); });
    }
    // Builder and opener are cleared so later tests get the real ones; the service goes before the
    // settings, the reverse of init.
    void cleanup()
    {
        PageFactory::setBuilderForTesting({});
        UrlOpener::setInstance(nullptr);
        m_fda.reset();
        m_settings.reset();
    }

    // Walks steps 0 to 4: Skip shows only on step 0, Back from step 1 on, and Next reads "Get
    // Started" only on step 4.
    void buttonsFollowThePage()
    {
        int finished = 0;
        OnboardingView view([&finished] { ++finished; }, *m_fda);
        QCOMPARE(view.size(), QSize(580, 520));
        for (int step = 0; step < 5; ++step) {
            QCOMPARE(view.step(), step);
            QCOMPARE(view.skipButton()->isHidden(), step >= 1);
            QCOMPARE(view.backButton()->isHidden(), step < 1);
            QCOMPARE(view.nextButton()->text(), step == 4 ? QStringLiteral("Get Started") : QStringLiteral("Next"));
            QCOMPARE(view.dots()->current(), step);
            QCOMPARE(view.dots()->count(), 5);
            // The Next on step 4 is never clicked, since that would finish; so finished stays 0
            // through the walk and the four steps back.
            if (step < 4)
                QTest::mouseClick(view.nextButton(), Qt::LeftButton);
        }
        QTest::mouseClick(view.backButton(), Qt::LeftButton);
        QCOMPARE(view.step(), 3);
        view.back();
        view.back();
        view.back();
        QCOMPARE(view.step(), 0);
        QVERIFY(!view.skipButton()->isHidden());
        QCOMPARE(finished, 0);
    }

    // Each page the user turns to is heard: its place, heading and text. Back to the first page leaves the keyboard
    // on Next, as Back goes.
    void pagesTurnedToAreHeard()
    {
        OnboardingView view([] {}, *m_fda);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        view.nextButton()->setFocus(Qt::TabFocusReason);
        const AccessibleEvents heard;
        // Each key in a turn of the event loop of its own.
        QTest::keyClick(view.nextButton(), Qt::Key_Space);
        QCoreApplication::processEvents();
        QTest::keyClick(&view, Qt::Key_Return);
        QCoreApplication::processEvents();
        view.backButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.backButton(), Qt::Key_Space);
        QCoreApplication::processEvents();
        QTest::keyClick(view.backButton(), Qt::Key_Space);
        // Trace: Space on Next goes 0 to 1, Return on the view 1 to 2, Space on Back 2 to 1 and
        // again 1 to 0, giving these four announcements in order.
        QCOMPARE(heard.announcedIn(&view),
                 (QStringList{"Step 2 of 5: Your toolkit. Quillmere gives you everything to understand and manage your "
                              "disk.",
                              "Step 3 of 5: Pro tips. A few shortcuts that will make you feel right at home.",
                              "Step 2 of 5: Your toolkit. Quillmere gives you everything to understand and manage your "
                              "disk.",
                              QStringLiteral("Step 1 of 5: Welcome to Quillmere. A file manager for %1 that helps you "
                                             "keep your disk organized, clean, and tidy.")
                                  .arg(PlatformText::osName())}));
        // On step 0 Back is hidden, as buttonsFollowThePage shows, so the keyboard moves from Back
        // to Next.
        QCOMPARE(QApplication::focusWidget(), view.nextButton());
        // pageText takes a zero-based index: 3 is the fourth page, the access page.
        QCOMPARE(view.pageText(3),
                 QStringLiteral("Step 4 of 5: Grant Full Disk Access. Optional, but Quillmere can do a "
                                "lot more with it turned on."));
    }

    // The access page's Open button has the keyboard (access not granted yet) as the page turns: the keyboard goes
    // to Next, heard by what it now says, never to the page shown, a frame without a name. Return is the tour's
    // Next, passed on by the button; Next and Back are clicked, which leaves the keyboard where it was.
    void turningFromTheAccessPageLeavesTheKeyboardOnNext_data()
    {
        QTest::addColumn<QString>("turn");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("landsOn");
        // From step 3, Return and Next both reach step 4, where Next reads "Get Started"; Back
        // reaches step 2, where it still reads "Next".
        QTest::newRow("return") << "return" << 4 << "Get Started";
        QTest::newRow("next clicked") << "next" << 4 << "Get Started";
        QTest::newRow("back clicked") << "back" << 2 << "Next";
    }
    void turningFromTheAccessPageLeavesTheKeyboardOnNext()
    {
        QFETCH(QString, turn);
        QFETCH(int, step);
        QFETCH(QString, landsOn);
        OnboardingView view([] {}, *m_fda);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        // Three turns from step 0 reach step 3, the full disk access page, where the denied probe
        // leaves the Open button shown.
        for (int i = 0; i < 3; ++i)
            view.next();
        PillButton *open = view.openSettingsButton();
        QVERIFY(open->isVisible());
        open->setFocus(Qt::TabFocusReason);
        // QTRY because the focus change may take a pass of the event loop to arrive.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(open));

        const AccessibleEvents heard;
        if (turn == u"return")
            QTest::keyClick(open, Qt::Key_Return);
        else
            QTest::mouseClick(turn == u"next" ? view.nextButton() : view.backButton(), Qt::LeftButton);
        QCOMPARE(view.step(), step);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(view.nextButton()));
        QVERIFY(view.nextButton()->isVisible() && view.nextButton()->isEnabled());
        QCOMPARE(view.nextButton()->accessibleName(), landsOn);
        // Exactly one focus event is heard, and it carries the button's new name.
        QCOMPARE(heard.heardIn(QAccessible::Focus, &view), QStringList{landsOn});
    }

    void welcomeNamesTheDistribution()
    {
        OnboardingView view([] {}, *m_fda);
        const QWidget *welcome = view.findChild<QWidget *>("welcomePage");
        QVERIFY(welcome);
        const QString expected = QStringLiteral("A file manager for %1 that helps you keep your disk organized, clean, "
                                                "and tidy.")
                                     .arg(PlatformText::osName());
        bool found = false;
        // Passes if any label on the welcome page carries the exact sentence.
        for (const QLabel *label : welcome->findChildren<QLabel *>())
            found = found || label->text() == expected;
        QVERIFY(found);
    }

    void tipTextsSitLevelWithTheirKeys()
    {
        OnboardingView view([] {}, *m_fda);
        view.show();
        view.next();
        view.next();
        QCOMPARE(view.step(), 2);
        const QWidget *tips = view.findChild<QWidget *>("tipsPage");
        QVERIFY(tips && tips->isVisible());
        const QList<QLabel *> chips = tips->findChildren<QLabel *>("keyChip");
        QCOMPARE(chips.size(), 5);
        for (const QLabel *chip : chips) {
            // The tip text is looked up among the chip's siblings, under the same parent widget.
            const QLabel *text = chip->parentWidget()->findChild<QLabel *>("tipText");
            QVERIFY(text);
            // Where the label draws its lines: their block, placed in the label by its alignment.
            const QRect contents = text->contentsRect();
            // Word-wrapped height of the text at the label's content width; the 10000 high
            // rectangle only leaves the height unbounded.
            const QSize lines = text->fontMetrics()
                                    .boundingRect(QRect(0, 0, contents.width(), 10000), Qt::TextWordWrap, text->text())
                                    .size();
            const QRect drawn = QStyle::alignedRect(Qt::LeftToRight, text->alignment(), lines, contents);
            const int textMiddle = text->mapTo(chip->parentWidget(), drawn.center()).y();
            // The middle of the drawn text block and the chip's middle may differ by at most one
            // pixel.
            QVERIFY2(qAbs(textMiddle - chip->geometry().center().y()) <= 1, qPrintable(text->text()));
        }
    }

    // The view is built on its own here, so skip only calls the finish callback and leaves the
    // store untouched.
    void skipFinishesFromTheFirstPage()
    {
        int finished = 0;
        OnboardingView view([&finished] { ++finished; }, *m_fda);
        QTest::mouseClick(view.skipButton(), Qt::LeftButton);
        QCOMPARE(finished, 1);
        QCOMPARE(view.step(), 0);
        // Skip never stored completion itself; the finish action does.
        QVERIFY(!m_settings->store().contains("onboarding.completed"));
    }

    void returnAdvancesThenFinishesAndEscapeDoesNothing()
    {
        int finished = 0;
        OnboardingView view([&finished] { ++finished; }, *m_fda);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Escape is ignored: the view stays shown.
        QTest::keyClick(&view, Qt::Key_Escape);
        QVERIFY(view.isVisible());
        for (int step = 1; step <= 4; ++step) {
            QTest::keyClick(&view, Qt::Key_Return);
            QCOMPARE(view.step(), step);
        }
        QCOMPARE(finished, 0);
        // Return on step 4 finishes instead of turning, so the step stays at 4.
        QTest::keyClick(&view, Qt::Key_Return);
        QCOMPARE(finished, 1);
        QCOMPARE(view.step(), 4);
    }

    void reachingTheAccessPageStoresCompletion()
    {
        // An empty finish callback: only the storing done by the page turn is tested.
        OnboardingView view({}, *m_fda);
        view.next();
        view.next();
        // Steps 0 to 2 store nothing; arriving at step 3 sets completion, and turning back leaves
        // it set.
        QVERIFY(!m_settings->store().boolValue("onboarding.completed"));
        view.next();
        QCOMPARE(view.step(), 3);
        QVERIFY(m_settings->store().boolValue("onboarding.completed"));
        view.back();
        QVERIFY(m_settings->store().boolValue("onboarding.completed"));
    }

    void accessPageSwitchesToGrantedForm()
    {
        OnboardingView view({}, *m_fda);
        for (int i = 0; i < 3; ++i)
            view.next();
        QVERIFY(!view.showsGrantedForm());
        // Clicking Open sends the settings URL to the opener and starts polling; once the probe
        // says granted, the poll records a grant after the prompt and the view swaps to its
        // granted form.
        QTest::mouseClick(view.openSettingsButton(), Qt::LeftButton);
        QCOMPARE(m_opener.openedUrls().size(), 1);
        QCOMPARE(m_opener.openedUrls().first().toString(), QString::fromLatin1(FDAService::SettingsUrl));
        QVERIFY(m_fda->isGrantPolling());
        m_probe.granted = true;
        QTRY_VERIFY(m_fda->grantedAfterPrompt());
        QTRY_VERIFY(view.showsGrantedForm());
    }

    // Already granted before the tour: the page titles itself enabled and hides Open, but the
    // granted form is kept for a grant made after the prompt, and none was made.
    void accessPageShowsAlreadyGrantedForm()
    {
        m_probe.granted = true;
        OnboardingView view({}, *m_fda);
        for (int i = 0; i < 3; ++i)
            view.next();
        QCOMPARE(view.findChild<QLabel *>("accessTitle")->text(), QStringLiteral("Full Disk Access enabled"));
        QVERIFY(!view.openSettingsButton()->isVisibleTo(&view));
        QVERIFY(!view.showsGrantedForm());
        QVERIFY(!m_fda->grantedAfterPrompt());
    }

    void finishRelaunchesOnlyAfterAGrant_data()
    {
        // granted means access granted during the tour; alreadyGranted means granted from the
        // start, with settings opened anyway.
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("alreadyGranted");
        QTest::newRow("granted during the tour") << true << false;
        QTest::newRow("no grant") << false << false;
        QTest::newRow("granted from the start, settings opened") << false << true;
    }
    void finishRelaunchesOnlyAfterAGrant()
    {
        QFETCH(bool, granted);
        QFETCH(bool, alreadyGranted);
        FakeProcessRunner runner;
        int quits = 0;
        m_fda->setQuitHandler([&quits] { ++quits; });
        // Shorter poll interval than init's, so the QTRY waits below settle quickly.
        m_fda->setGrantPollInterval(1);
        if (granted) {
            QVERIFY(!m_fda->hasFullDiskAccess());
            m_probe.granted = true;
            // Rechecking after the flip records a grant after the prompt.
            m_fda->recheckAccess();
            QTRY_VERIFY(m_fda->grantedAfterPrompt());
        }
        if (alreadyGranted) {
            m_probe.granted = true;
            // Opening settings while already granted ends polling without recording a grant after
            // the prompt.
            m_fda->openFullDiskAccessSettings();
            QTRY_VERIFY(!m_fda->isGrantPolling());
            QCoreApplication::processEvents();
            QVERIFY(!m_fda->grantedAfterPrompt());
        }
        m_settings->store().setBool("onboarding.completed", true);
        MainWindow window;
        ContentView *content = window.contentView();
        content->setPermissionService(m_fda.get());
        // The notification makes the content view show the tour as its Onboarding sheet.
        NotificationCenter::instance().post(QString(NotificationNames::OpenOnboarding));
        QVERIFY(content->isSheetShown(ContentView::Sheet::Onboarding));
        auto *tour = qobject_cast<OnboardingView *>(content->sheet(ContentView::Sheet::Onboarding));
        QVERIFY(tour);
        // Four turns reach step 4 and the fifth finishes, closing the sheet.
        for (int i = 0; i < 5; ++i)
            tour->next();

        QVERIFY(!content->isSheetShown(ContentView::Sheet::Onboarding));
        QVERIFY(m_settings->store().boolValue("onboarding.completed"));
        // Not at once: 0.4 s later.
        QVERIFY(runner.calls().isEmpty());
        // Only a grant during the tour leads to the relaunch: one detached /bin/sh call, then one
        // call of the quit handler.
        if (granted) {
            QTRY_COMPARE(runner.calls().size(), 1);
            QCOMPARE(runner.calls().first().program, QStringLiteral("/bin/sh"));
            QVERIFY(runner.calls().first().detached);
            QTRY_COMPARE(quits, 1);
        } else {
            // Waits 200 ms past the relaunch delay to show that no relaunch comes late.
            QTest::qWait(ContentView::RelaunchDelayMs + 200);
            QVERIFY(runner.calls().isEmpty());
            QCOMPARE(quits, 0);
        }
    }

    // A finished tour can be opened again; it starts on step 0, and skip closes it and leaves
    // completion stored.
    void replayOpensTheTourAgain()
    {
        m_settings->store().setBool("onboarding.completed", true);
        MainWindow window;
        ContentView *content = window.contentView();
        content->setPermissionService(m_fda.get());
        NotificationCenter::instance().post(QString(NotificationNames::OpenOnboarding));
        auto *tour = qobject_cast<OnboardingView *>(content->sheet(ContentView::Sheet::Onboarding));
        QVERIFY(tour);
        QCOMPARE(tour->step(), 0);
        tour->skip();
        QVERIFY(!content->isSheetShown(ContentView::Sheet::Onboarding));
        QVERIFY(m_settings->store().boolValue("onboarding.completed"));
    }

private:
    std::unique_ptr<TestSettings> m_settings;
    // Declared before m_fda, so it is destroyed after it and the service's probe never calls into
    // a destroyed object.
    SwitchableProbe m_probe;
    std::unique_ptr<FDAService> m_fda;
    FakeUrlOpener m_opener;
};

// Registers the test class with the test runner.
QUILLMERE_TEST(OnboardingViewTest)
#include "tst_OnboardingView.moc"
