/*
 * Tests LastScannedPill, a widget telling how long ago a scan ran, against a fixed Now so every
 * age is exact. relativeAgeText turns an age into coarse text; setValues(date, lifetime, now) sets
 * the pill's text, help text and tooltip, switching to a stale form once the age reaches the
 * lifetime. setNow and setDate update it afterwards, and the pill hides whenever it has no date.
 */
#include "TestRegistry.h"

#include "foundation/LastScannedPill.h"

#include <QTest>
#include <QVBoxLayout>

namespace {

// A fixed instant, so each row's age is exact to the millisecond.
const QDateTime Now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);

QDateTime ago(double seconds)
{
    // Converts fractional seconds to milliseconds, truncating: 4.9 gives 4900 ms before Now, and a
    // negative age gives a date after Now.
    return Now.addMSecs(-qint64(seconds * 1000));
}

} // namespace

class LastScannedPillTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ageText_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("text");
        // Under five seconds reads as "just now"; five is the first counted value.
        QTest::newRow("4.9 s") << 4.9 << "just now";
        QTest::newRow("5 s") << 5.0 << "5 sec ago";
        // Units truncate rather than round: 59.9 s is still 59 sec.
        QTest::newRow("59.9 s") << 59.9 << "59 sec ago";
        QTest::newRow("60 s") << 60.0 << "1 min ago";
        QTest::newRow("3,599 s") << 3599.0 << "59 min ago";
        QTest::newRow("3,600 s") << 3600.0 << "1 hr ago";
        QTest::newRow("86,399 s") << 86399.0 << "23 hr ago";
        QTest::newRow("86,400 s") << 86400.0 << "1 day ago";
        // 172,799 s is just under two days, so the count stays at 1.
        QTest::newRow("172,799 s") << 172799.0 << "1 day ago";
        QTest::newRow("172,800 s") << 172800.0 << "2 days ago";
        // A date after Now is clamped to "just now" rather than shown as a negative age.
        QTest::newRow("a scan date in the future") << -7.0 << "just now";
        // The count is printed without thousands separators.
        QTest::newRow("many days, no grouping") << 86400.0 * 1234 << "1234 days ago";
    }
    void ageText()
    {
        QFETCH(double, age);
        QFETCH(QString, text);
        QCOMPARE(LastScannedPill::relativeAgeText(ago(age), Now), text);
    }

    void cachedAndStaleForms_data()
    {
        QTest::addColumn<double>("lifetime");
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("help");
        const QString expired = QStringLiteral("Cache expired \u2014 next view will re-scan automatically.");
        const QString stale = QStringLiteral("Stale \u00b7 refreshing soon");
        // The countdown is lifetime minus age: 300 − 5 = 295 s, shown as 4 min 55 sec.
        QTest::newRow("fresh") << 300.0 << 5.0 << QStringLiteral("Cached \u00b7 5 sec ago")
                               << "Last scanned 5 sec ago. Auto-refresh in 4 min 55 sec, or click Refresh to "
                                  "update now.";
        // 300 − 174.3 = 125.7 s truncates to 125 s, or 2 min 5 sec, while the age itself reads 2
        // min.
        QTest::newRow("countdown truncates") << 300.0 << 174.3 << QStringLiteral("Cached \u00b7 2 min ago")
                                             << "Last scanned 2 min ago. Auto-refresh in 2 min 5 sec, or click "
                                                "Refresh to update now.";
        // Stale as soon as the age reaches the lifetime, not only once it passes it.
        QTest::newRow("age equal to the lifetime") << 300.0 << 300.0 << stale << expired;
        QTest::newRow("older than the lifetime") << 300.0 << 4000.0 << stale << expired;
        // A lifetime of zero makes any age stale.
        QTest::newRow("lifetime 0") << 0.0 << 1.0 << stale << expired;
        // The age text clamps to "just now", but the countdown counts from the future date: 300 +
        // 3 = 303 s, or 5 min 3 sec.
        QTest::newRow("a scan date in the future")
            << 300.0 << -3.0 << QStringLiteral("Cached \u00b7 just now")
            << "Last scanned just now. Auto-refresh in 5 min 3 sec, or click Refresh to update now.";
    }
    void cachedAndStaleForms()
    {
        QFETCH(double, lifetime);
        QFETCH(double, age);
        QFETCH(QString, text);
        QFETCH(QString, help);
        LastScannedPill pill;
        pill.setValues(ago(age), lifetime, Now);
        QCOMPARE(pill.text(), text);
        QCOMPARE(pill.helpText(), help);
        // The tooltip carries the same text as helpText.
        QCOMPARE(pill.toolTip(), help);
        // The size hint must make room for more than the symbol alone.
        QVERIFY(pill.sizeHint().width() > LastScannedPill::SymbolSize);
    }

    void noDateShowsNothing()
    {
        QWidget page;
        auto *layout = new QVBoxLayout(&page);
        auto *pill = new LastScannedPill;
        layout->addWidget(pill);
        page.show();
        // With no date the pill stays hidden even though its page is shown.
        QVERIFY(!pill->isVisible());
        QVERIFY(pill->text().isEmpty());
        QVERIFY(pill->toolTip().isEmpty());

        pill->setValues(ago(30), 300, Now);
        QVERIFY(pill->isVisible());
        QCOMPARE(pill->text(), QStringLiteral("Cached \u00b7 30 sec ago"));
        // The owner's clock moves the pill on.
        pill->setNow(Now.addSecs(30));
        // 30 + 30 = 60 s crosses from seconds into minutes.
        QCOMPARE(pill->text(), QStringLiteral("Cached \u00b7 1 min ago"));

        // Clearing the date hides the pill and empties its tooltip again.
        pill->setDate(std::nullopt);
        QVERIFY(!pill->isVisible());
        QVERIFY(pill->toolTip().isEmpty());

        // Given its date before it joins a page, it shows with the page.
        auto *early = new LastScannedPill;
        early->setValues(ago(400), 300, Now);
        layout->addWidget(early);
        // A pill given a date before being added shows when its page does.
        QVERIFY(early->isVisible());
        QCOMPARE(early->text(), QStringLiteral("Stale \u00b7 refreshing soon"));
    }
};

QUILLMERE_TEST(LastScannedPillTest)
#include "tst_LastScannedPill.moc"
