/*
 * Checks FDABanner widgets that read one shared FDAService and show, for their own context name,
 * no notice, a denial notice or a granted notice. The Access fixture wraps the service around a
 * probe lambda whose answer the test sets, counts probes and quit requests, and installs a
 * FakeUrlOpener. The service applies denials and dismissals on a later turn of the event loop, so
 * the tests wait for them with QTRY macros before reading a banner's state. Visible texts and
 * buttons are read back from each banner's child widgets.
 */
#include "FakeProcessRunner.h"
#include "FakeUrlOpener.h"
#include "TestRegistry.h"

#include "foundation/FDABanner.h"
#include "foundation/FDAService.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using State = FDABanner::State;

namespace {

// Upper bound, in milliseconds, for every QTRY wait in this file.
constexpr int Timeout = 5000;

// An access service over a probe the test answers, with quitting and URL opening caught.
struct Access {
    // The probe returns answer and increments probes; both are declared before fda, so they are
    // initialized before the service that calls the probe.
    FolderAccess::State answer = FolderAccess::State::Unlistable;
    int probes = 0;
    int quits = 0;
    FDAService fda{QStringLiteral("/home/nobody"), [this](const QString &) {
                       ++probes;
                       return answer;
                   }};
    FakeUrlOpener urls;

    Access()
    {
        fda.setQuitHandler([this] { ++quits; });
        // The destructor resets the global opener to nullptr so later tests do not reach this
        // fixture's opener once it is destroyed.
        UrlOpener::setInstance(&urls);
    }
    ~Access() { UrlOpener::setInstance(nullptr); }

    // Access goes from a probed "no" to a probed "yes".
    void grant()
    {
        // The service is first given a probed "no" and then a "yes"; FDAServiceTest shows that a
        // "yes" on the very first probe never sets grantedAfterPrompt.
        answer = FolderAccess::State::Unlistable;
        fda.recheckAccess();
        answer = FolderAccess::State::Listable;
        fda.recheckAccess();
        QTRY_VERIFY_WITH_TIMEOUT(fda.grantedAfterPrompt(), Timeout);
    }
    void deny(const QString &context)
    {
        // The denial is applied on a later turn of the event loop, hence the wait.
        fda.markDenied(context);
        QTRY_VERIFY_WITH_TIMEOUT(fda.deniedContexts().contains(context), Timeout);
    }
};

// Labels come first, then push buttons, each in findChildren order, so an expected list ends with
// the button texts; hidden widgets and empty labels are skipped.
QStringList visibleTexts(const QWidget &banner)
{
    QStringList texts;
    for (const QLabel *label : banner.findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            texts.append(label->text());
    }
    for (const QPushButton *button : banner.findChildren<QPushButton *>()) {
        if (button->isVisible())
            texts.append(button->text());
    }
    return texts;
}

// Matches on text or tooltip, so buttons that are found by their tooltip can be looked up the same
// way; returns nullptr when no visible button matches.
QAbstractButton *visibleButton(const QWidget &banner, const QString &textOrTip)
{
    for (QAbstractButton *button : banner.findChildren<QAbstractButton *>()) {
        if (button->isVisible() && (button->text() == textOrTip || button->toolTip() == textOrTip))
            return button;
    }
    return nullptr;
}

} // namespace

class FDABannerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The page is shown so that isVisible reports true for the banner's children; two banners
    // share the service, but each follows only its own context.
    void deniedContextShowsUntilHidden()
    {
        Access access;
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *banner = new FDABanner(QStringLiteral("Disk Analyzer"), access.fda);
        auto *other = new FDABanner(QStringLiteral("Smart Cleanup"), access.fda);
        layout->addWidget(banner);
        layout->addWidget(other);
        page.show();
        QCOMPARE(banner->state(), State::None);
        // With no notice the banner asks for zero height, so it takes no room in the layout.
        QCOMPARE(banner->sizeHint().height(), 0);

        access.deny("Disk Analyzer");
        access.deny("Smart Cleanup");
        QCOMPARE(banner->state(), State::Denied);
        QCOMPARE(visibleTexts(*banner),
                 QStringList({"Some folders couldn't be scanned",
                              "Quillmere needs Full Disk Access to read protected folders. Find Quillmere in the "
                              "list and toggle the switch on.",
                              "Open System Settings"}));
        QVERIFY(banner->sizeHint().height() > 0);

        QAbstractButton *hide = visibleButton(*banner, "Hide for this session");
        QVERIFY(hide);
        QCOMPARE(hide->accessibleName(), "Hide for this session");
        hide->click();
        QTRY_COMPARE_WITH_TIMEOUT(banner->state(), State::None, Timeout);
        QVERIFY(visibleTexts(*banner).isEmpty());
        // Another context keeps its banner; a new denial of the hidden one stays hidden for the run.
        QCOMPARE(other->state(), State::Denied);
        // The context is cleared and denied again, yet the banner stays at None: hiding lasts for
        // the rest of the run, not just for one denial.
        access.fda.clearDenied("Disk Analyzer");
        access.deny("Disk Analyzer");
        QCOMPARE(banner->state(), State::None);
    }

    void openSystemSettingsStartsThePoll()
    {
        Access access;
        FDABanner banner(QStringLiteral("Duplicate Finder"), access.fda);
        access.deny("Duplicate Finder");
        banner.show();
        QAbstractButton *open = visibleButton(banner, "Open System Settings");
        QVERIFY(open);
        open->click();
        // One click opens exactly the service's settings URL and starts grant polling.
        QCOMPARE(access.urls.openedUrls(), QList<QUrl>{QUrl(QString::fromLatin1(FDAService::SettingsUrl))});
        QVERIFY(access.fda.isGrantPolling());
    }

    // The dashboard context never shows a denial, and after a grant both banners switch to
    // Granted, including the one whose denial was dismissed; Restart starts /bin/sh detached
    // through the fake runner, and the quit comes later.
    void dashboardShowsOnlyTheGrant()
    {
        Access access;
        FakeProcessRunner runner;
        FDABanner dashboard(QStringLiteral("Dashboard"), access.fda);
        FDABanner analyzer(QStringLiteral("Disk Analyzer"), access.fda);
        access.deny("Disk Analyzer");
        access.fda.dismiss("Disk Analyzer");
        QTRY_VERIFY_WITH_TIMEOUT(access.fda.dismissedContexts().contains("Disk Analyzer"), Timeout);
        dashboard.show();
        QCOMPARE(dashboard.state(), State::None);
        QCOMPARE(analyzer.state(), State::None);

        access.grant();
        QCOMPARE(dashboard.state(), State::Granted);
        QCOMPARE(analyzer.state(), State::Granted); // also where the notice was hidden
        QCOMPARE(visibleTexts(dashboard), QStringList({"Full Disk Access enabled",
                                                       "Restart Quillmere to start using protected folders.",
                                                       "Restart now"}));
        // The granted notice offers no hide button.
        QVERIFY(!visibleButton(dashboard, "Hide for this session"));
        QAbstractButton *restart = visibleButton(dashboard, "Restart now");
        QVERIFY(restart);
        QCOMPARE(restart->toolTip(), "Quit and reopen Quillmere so the new permission takes effect");
        restart->click();
        QCOMPARE(runner.calls().size(), 1);
        QVERIFY(runner.calls().first().detached);
        QCOMPARE(runner.calls().first().program, "/bin/sh");
        QTRY_COMPARE_WITH_TIMEOUT(access.quits, 1, Timeout);
    }

    // hasFullDiskAccess caches a "no" from the default Unlistable answer; building the banner does
    // not probe, but showing it rechecks, and with the answer now Listable it reaches Granted.
    void comingOnScreenRechecksAccess()
    {
        Access access;
        access.fda.hasFullDiskAccess();
        const int before = access.probes;
        FDABanner banner(QStringLiteral("Dashboard"), access.fda);
        QCOMPARE(access.probes, before);
        access.answer = FolderAccess::State::Listable;
        banner.show();
        QVERIFY(access.probes > before);
        QTRY_COMPARE_WITH_TIMEOUT(banner.state(), State::Granted, Timeout);
    }
};

QUILLMERE_TEST(FDABannerTest)
#include "tst_FDABanner.moc"
