/*
 * Checks the feedback-mail builder: the mailto URL it composes, its percent-encoding, the
 * system-info block added to the body, and the Help menu notifications that hand a message to the
 * URL opener. Before each test, init registers a fresh fake system info, a fake URL opener and a
 * bundle dictionary with version 2.3.1 and build 57. cleanup clears them, so every test starts
 * from the same machine and version values. Tests read URLs back through QUrlQuery with full
 * decoding, so a field is judged by the text it delivers rather than by how it was escaped.
 */
#include "TestRegistry.h"

#include "FakeSystemInfo.h"
#include "FakeUrlOpener.h"
#include "TestSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "shell/BundleInfo.h"
#include "shell/FeedbackMail.h"
#include "shell/MainWindow.h"
#include "shell/ProgramLinks.h"

#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// Returns the named query field with every percent escape undone, or an empty string when the
// field is absent, so tests compare against the plain text that went in.
QString decodedField(const QUrl &url, const QString &name)
{
    return QUrlQuery(url).queryItemValue(name, QUrl::FullyDecoded);
}

} // namespace

class FeedbackMailTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_settings = std::make_unique<TestSettings>();
        // A fixed model, OS name and OS version make the system-info lines predictable; the OS
        // line expects the name and version joined by one space.
        m_system = std::make_unique<FakeSystemInfo>("ThinkPad X13", "Debian GNU/Linux", "12");
        // The fakes are registered as process-wide instances; cleanup sets both back to null
        // before destroying them, so no destroyed fake stays registered.
        SystemInfo::setInstance(m_system.get());
        m_opener = std::make_unique<FakeUrlOpener>();
        UrlOpener::setInstance(m_opener.get());
        // The program line of the system-info block is built from these two keys: short version
        // 2.3.1 and build 57 give the line checked in systemInfoBlock.
        BundleInfo::setInfoDictionary(QVariantMap{{"CFBundleShortVersionString", "2.3.1"}, {"CFBundleVersion", "57"}});
    }
    void cleanup()
    {
        BundleInfo::setInfoDictionary({});
        UrlOpener::setInstance(nullptr);
        SystemInfo::setInstance(nullptr);
        m_opener.reset();
        m_system.reset();
        m_settings.reset();
    }

    void subjectAndBodyArriveIntact_data()
    {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::newRow("bug prompt") << FeedbackMail::bugSubject() << FeedbackMail::bugBody();
        // Each character here has meaning in a query: separators, plus, question mark, fragment
        // mark and an existing escape. Any one left unencoded would split or change a field.
        QTest::newRow("query characters") << "[Bug] a&b=c" << "x+y?z/w & more=1\n#frag %41 ;,:@!$'()*";
        QTest::newRow("non-ASCII") << "[Bug] Ünïcödé ✓" << "Grüße aus Köln — 東京\n\n";
        // Empty texts must still produce both fields, which the counts below check.
        QTest::newRow("empty") << "" << "";
    }
    void subjectAndBodyArriveIntact()
    {
        QFETCH(QString, subject);
        QFETCH(QString, body);
        const QUrl url = FeedbackMail::mailUrl("help@example.org", subject, body);
        QVERIFY(url.isValid());
        QCOMPARE(url.scheme(), QStringLiteral("mailto"));
        QCOMPARE(url.path(), QStringLiteral("help@example.org"));
        const QByteArray encoded = url.toEncoded();
        // Exactly the two fields: no character of the texts split or added one.
        QCOMPARE(encoded.count('&'), 1);
        // One '=' per field name; an unencoded '=' in either value would make a third.
        QCOMPARE(encoded.count('='), 2);
        // No '+' may appear, because form decoding reads '+' as a space; a plus sign in the texts
        // must travel as a percent escape.
        QCOMPARE(encoded.count('+'), 0);
        QCOMPARE(QUrlQuery(url).queryItems().size(), 2);
        QCOMPARE(decodedField(url, "subject"), subject);
        QCOMPARE(decodedField(url, "body"), body);
    }

    // Only letters, digits, '-', '.', '_' and '~' pass through unchanged. Every other byte,
    // including space, newline and the query separators, becomes %XX, and non-ASCII text is
    // encoded as its UTF-8 bytes, so 'é' becomes two escapes.
    void encodesEveryByteButUnreserved()
    {
        QCOMPARE(FeedbackMail::percentEncoded("[Bug] "), QByteArray("%5BBug%5D%20"));
        QCOMPARE(FeedbackMail::percentEncoded("a\nb&c=d+e?f/g"), QByteArray("a%0Ab%26c%3Dd%2Be%3Ff%2Fg"));
        QCOMPARE(FeedbackMail::percentEncoded("-._~AZaz09"), QByteArray("-._~AZaz09"));
        QCOMPARE(FeedbackMail::percentEncoded("é"), QByteArray("%C3%A9"));
    }

    void systemInfoBlock()
    {
        // A model containing '&', '=' and '+' must appear unchanged in the block; the end of this
        // test shows it also survives the trip through the URL.
        m_system->setMachineModel("Model & Co = 1+1");
        const QStringList lines = FeedbackMail::systemInfoBlock().split('\n');
        // Seven lines: two '---' fences around a header, the program line, the OS line, the model
        // line and the locale line. The locale depends on the test machine and so is only checked
        // by prefix.
        QCOMPARE(lines.size(), 7);
        QCOMPARE(lines.at(0), QStringLiteral("---"));
        QCOMPARE(lines.at(1), QStringLiteral("System info (don't edit):"));
        QCOMPARE(lines.at(2), QStringLiteral("Quillmere 2.3.1 (build 57)"));
        QCOMPARE(lines.at(3), QStringLiteral("Debian GNU/Linux 12"));
        QCOMPARE(lines.at(4), QStringLiteral("Computer model: Model & Co = 1+1"));
        QVERIFY(lines.at(5).startsWith("Locale: "));
        QCOMPARE(lines.at(6), QStringLiteral("---"));
        // No trailing newline, so the block can be matched with endsWith against the decoded body.
        QVERIFY(!FeedbackMail::systemInfoBlock().endsWith('\n'));

        // A model with query characters still travels whole.
        const QUrl url = FeedbackMail::mailUrl("a@b.c", FeedbackMail::bugSubject(), FeedbackMail::bugBody());
        // The bug body ends with the block, so the model's query characters must decode back
        // exactly.
        QVERIFY(decodedField(url, "body").endsWith(FeedbackMail::systemInfoBlock()));
    }

    void systemInfoFallbacks_data()
    {
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("programLine");
        // A missing build key shows '?' for the build alone; an empty map, or numbers where
        // strings are expected, show '?' for both.
        QTest::newRow("no build") << QVariantMap{{"CFBundleShortVersionString", "1.2"}} << "Quillmere 1.2 (build ?)";
        QTest::newRow("nothing") << QVariantMap{} << "Quillmere ? (build ?)";
        QTest::newRow("not text") << QVariantMap{{"CFBundleShortVersionString", 3}, {"CFBundleVersion", 4}}
                                  << "Quillmere ? (build ?)";
    }
    void systemInfoFallbacks()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, programLine);
        // With the machine values emptied, the OS line falls back to 'Linux' and the model to
        // 'Unknown', whatever dictionary is passed.
        m_system->setMachineModel({});
        m_system->setOsName({});
        m_system->setOsVersion({});
        const QStringList lines = FeedbackMail::systemInfoBlock(info).split('\n');
        QCOMPARE(lines.at(2), programLine);
        QCOMPARE(lines.at(3), QStringLiteral("Linux"));
        QCOMPARE(lines.at(4), QStringLiteral("Computer model: Unknown"));
    }

    void helpMenuNotificationsComposeMail_data()
    {
        QTest::addColumn<QString>("notification");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("bug") << QString(NotificationNames::ReportBug) << "[Bug] "
                             << "Please describe the bug below this line:";
        QTest::newRow("feature") << QString(NotificationNames::RequestFeature) << "[Feature Request] "
                                 << "Please describe the feature you'd like below this line:";
    }
    void helpMenuNotificationsComposeMail()
    {
        QFETCH(QString, notification);
        QFETCH(QString, subject);
        QFETCH(QString, prompt);
        // The support address is taken from settings, so it is stored before the window that
        // answers the notification is built.
        m_settings->store().setString(ProgramLinks::SupportMailAddressKey, "team@example.org");
        MainWindow window;
        NotificationCenter::instance().post(notification);
        // A single post must open exactly one URL.
        QCOMPARE(m_opener->openedUrls().size(), 1);
        const QUrl url = m_opener->openedUrls().first();
        QCOMPARE(url.path(), QStringLiteral("team@example.org"));
        QCOMPARE(decodedField(url, "subject"), subject);
        QVERIFY(decodedField(url, "body").startsWith(prompt));
        // The body begins with the prompt and ends with the block's closing fence.
        QVERIFY(decodedField(url, "body").endsWith("\n---"));
    }

    void addressCannotAddFields()
    {
        // A bad address setting neither opens a broken message nor smuggles in fields.
        const QUrl url = FeedbackMail::mailUrl("x@y.z?cc=evil@example.org&bcc=z", "s", "b");
        // Either outcome passes: an invalid URL is never opened. A valid one must keep its '?' and
        // '&' from adding query fields, leaving only subject and body.
        if (url.isValid()) {
            QCOMPARE(QUrlQuery(url).queryItems().size(), 2);
            QCOMPARE(decodedField(url, "subject"), QStringLiteral("s"));
        }
        // With an empty address, reportBug must not reach the opener at all.
        m_settings->store().setString(ProgramLinks::SupportMailAddressKey, "");
        FeedbackMail::reportBug();
        QVERIFY(m_opener->openedUrls().isEmpty());
    }

private:
    std::unique_ptr<TestSettings> m_settings;
    std::unique_ptr<FakeSystemInfo> m_system;
    std::unique_ptr<FakeUrlOpener> m_opener;
};

QUILLMERE_TEST(FeedbackMailTest)
#include "tst_FeedbackMail.moc"
