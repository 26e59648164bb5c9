/*
 * Tests OrganizerRule on FileItems built in memory, so no files are needed except for the fixture
 * home that the default rules take their destinations from. They cover the six built-in rules and
 * their order of precedence, the titles of the match types, matching by extension list, name, size
 * and age, the strict whole-number parser the size and age values go through, the short name, and
 * TildePath::expand, which only expands a leading "~".
 */
#include "OrganizerHome.h"
#include "TestRegistry.h"

#include "foundation/DistantPast.h"
#include "foundation/TildePath.h"
#include "organizer/OrganizerRule.h"

#include <QTest>

class OrganizerRuleTest : public QObject
{
    Q_OBJECT

private:
    // With no modified time given, the file is stamped with the current UTC time, so age rules see
    // a brand-new file.
    static FileItem fileNamed(const QString &name, qint64 size = 0, const QDateTime &modified = {})
    {
        FileItem file;
        file.name = name;
        file.size = size;
        file.modified = modified.isValid() ? modified : QDateTime::currentDateTimeUtc();
        return file;
    }

    // Only the match type and value are set; everything else keeps the OrganizerRule defaults.
    static OrganizerRule ruleOf(OrganizerRule::MatchType type, const QString &value)
    {
        OrganizerRule rule;
        rule.matchType = type;
        rule.matchValue = value;
        return rule;
    }

    // The 1-based number of the first built-in rule that takes the name, 0 for none.
    static int firstBuiltIn(const QString &name, const QList<int> &switchedOff = {})
    {
        // Rules are tried in table order, so the lowest-numbered enabled match wins.
        const QList<OrganizerRule> rules = OrganizerRule::defaultRules();
        for (int i = 0; i < rules.size(); ++i) {
            // switchedOff holds 1-based rule numbers, the same numbering as the result.
            if (!switchedOff.contains(i + 1) && rules.at(i).matches(fileNamed(name)))
                return i + 1;
        }
        return 0;
    }

private Q_SLOTS:
    void builtInTableFollowsTheHome()
    {
        // The destinations come from the fixture home's folder names, for example
        // home.path("Pics") for Images.
        OrganizerHome home;
        const QList<OrganizerRule> rules = OrganizerRule::defaultRules();
        QCOMPARE(rules.size(), 6);
        QStringList names;
        QStringList destinations;
        for (const OrganizerRule &rule : rules) {
            QVERIFY(rule.enabled);
            names.append(rule.name);
            destinations.append(rule.destination);
        }
        QCOMPARE(names,
                 QStringList({"Images → Pictures", "Documents → Documents", "Videos → Videos", "Music → Music",
                              "Archives → Archives", "Screenshots → Screenshots"}));
        QCOMPARE(destinations,
                 QStringList({home.path("Pics"), home.path("Docs"), home.path("Vids"), home.path("Tunes"),
                              home.path("Docs/Archives"), home.path("Pics/Screenshots")}));
        // The Screenshots rule matches by name prefix, not by extension.
        QCOMPARE(rules.at(5).matchType, OrganizerRule::MatchType::NamePrefix);
        // One set of ids per process, whatever home a copy was made for.
        QCOMPARE(OrganizerRule::defaultRules().at(2).id, rules.at(2).id);
        // Distinct rules have distinct ids.
        QVERIFY(rules.at(0).id != rules.at(1).id);
    }

    void matchTypeTitles()
    {
        QStringList titles;
        for (OrganizerRule::MatchType type : OrganizerRule::allMatchTypes()) {
            titles.append(OrganizerRule::title(type));
            // Each title maps back to its own type.
            QCOMPARE(OrganizerRule::matchTypeFromTitle(titles.last()), type);
        }
        QCOMPARE(titles,
                 QStringList({"File Extension", "Name Contains", "Name Starts With", "Size Greater Than (MB)",
                              "Older Than (days)"}));
        // Title lookup is case-sensitive: a lower-cased title maps to no type.
        QVERIFY(!OrganizerRule::matchTypeFromTitle("file extension"));
    }

    void builtInMatching_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<int>>("off");
        // The rule column is the 1-based number of the winning rule, 0 for none; off lists rules
        // switched off.
        QTest::addColumn<int>("rule");

        QTest::newRow("upper-case extension") << "IMG_0001.JPG" << QList<int>{} << 1;
        // Only the text after the last dot counts, so "gz" picks Archives and "tar" is ignored.
        QTest::newRow("last extension only") << "backup.tar.gz" << QList<int>{} << 5;
        QTest::newRow("no extension") << "README" << QList<int>{} << 0;
        QTest::newRow("prefix ignores case") << "screenshot_7.tiff" << QList<int>{} << 6;
        // A prefix rule matches only at the start of the name.
        QTest::newRow("prefix must lead") << "My Screenshot.tiff" << QList<int>{} << 0;
        QTest::newRow("first rule wins") << "Screenshot 2024-05-01 at 10.00.00.png" << QList<int>{} << 1;
        QTest::newRow("next rule when first off") << "Screenshot 2024-05-01 at 10.00.00.png" << QList<int>{1} << 6;
        QTest::newRow("video") << "clip.MKV" << QList<int>{} << 3;
        // A trailing dot leaves an empty extension, which no built-in rule takes.
        QTest::newRow("trailing dot") << "notes." << QList<int>{} << 0;
    }

    void builtInMatching()
    {
        QFETCH(QString, name);
        QFETCH(QList<int>, off);
        QFETCH(int, rule);
        QCOMPARE(firstBuiltIn(name, off), rule);
    }

    void extensionLists_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");

        // The value is split on commas and each piece is trimmed of spaces and tabs.
        QTest::newRow("pieces trimmed") << "jpg, png ,gif"
                                        << "a.png" << true;
        QTest::newRow("tabs trimmed") << "jpg,\tpng\t"
                                      << "a.png" << true;
        // Pieces that only become empty after trimming are kept, and they match a name with no
        // extension.
        QTest::newRow("blank piece takes no extension") << ", ,"
                                                        << "README" << true;
        // Pieces that are empty before trimming are dropped, so ",," matches nothing.
        QTest::newRow("empty pieces dropped") << ",,"
                                              << "README" << false;
        // Extensions compare as whole texts: "jpe" is not taken by "jpeg".
        QTest::newRow("whole texts only") << "jpeg"
                                          << "a.jpe" << false;
        QTest::newRow("value lower-cased") << "PDF"
                                           << "x.pdf" << true;
    }

    void extensionLists()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(ruleOf(OrganizerRule::MatchType::Extension, value).matches(fileNamed(name)), matches);
    }

    void nameTests_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("matches");

        const int contains = int(OrganizerRule::MatchType::NameContains);
        const int prefix = int(OrganizerRule::MatchType::NamePrefix);
        QTest::newRow("contains ignores case") << contains << "report"
                                               << "Q3 Report.pdf" << true;
        // Case folding also covers non-ASCII letters, here Ä and ä.
        QTest::newRow("contains non-ASCII case") << contains << "ÄRGER"
                                                 << "mein ärger.txt" << true;
        // An empty Contains value matches nothing, while an empty prefix matches every name.
        QTest::newRow("empty contains nothing") << contains << ""
                                                << "a.txt" << false;
        QTest::newRow("empty prefix takes all") << prefix << ""
                                                << "a.txt" << true;
        QTest::newRow("prefix elsewhere") << prefix << "shot"
                                          << "Screenshot.png" << false;
    }

    void nameTests()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, name);
        QFETCH(bool, matches);
        QCOMPARE(ruleOf(OrganizerRule::MatchType(type), value).matches(fileNamed(name)), matches);
    }

    void sizeAndAge_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("ageSeconds"); // -1: the distant past
        QTest::addColumn<bool>("matches");

        const int size = int(OrganizerRule::MatchType::SizeGreaterThan);
        const int age = int(OrganizerRule::MatchType::OlderThan);
        // One MB is 1048576 bytes, and the size must be strictly greater.
        QTest::newRow("exactly one MB") << size << "1" << qint64(1048576) << qint64(0) << false;
        QTest::newRow("one byte more") << size << "1" << qint64(1048577) << qint64(0) << true;
        // The value goes through parseWholeNumber, so "1.5" and " 1" count as 0 and any file of 1
        // byte or more matches.
        QTest::newRow("decimal is 0") << size << "1.5" << qint64(1) << qint64(0) << true;
        QTest::newRow("space is 0") << size << " 1" << qint64(1) << qint64(0) << true;
        QTest::newRow("0 leaves empty files") << size << "x" << qint64(0) << qint64(0) << false;
        // The MB count times 1048576 would overflow qint64. The threshold saturates instead, so
        // even the largest size does not exceed it.
        QTest::newRow("huge saturates") << size << "9223372036854775807" << qint64(9223372036854775807LL) << qint64(0)
                                        << false;
        // A negative threshold lets even an empty file match.
        QTest::newRow("negative takes empty files") << size << "-1" << qint64(0) << qint64(0) << true;
        // Exactly 30 days old is not older than 30 days; one second more is.
        QTest::newRow("exactly 30 days") << age << "30" << qint64(0) << qint64(30 * 86400) << false;
        QTest::newRow("a second more") << age << "+30" << qint64(0) << qint64(30 * 86400 + 1) << true;
        QTest::newRow("distant past") << age << "30" << qint64(0) << qint64(-1) << true;
        // The lowest qint64 in days saturates too, so a file modified now still counts as older.
        QTest::newRow("negative age saturates") << age << "-9223372036854775808" << qint64(0) << qint64(0) << true;
    }

    void sizeAndAge()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(qint64, size);
        QFETCH(qint64, ageSeconds);
        QFETCH(bool, matches);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Both the age and matches use the same now, so the exact boundary rows do not drift with
        // the clock.
        const QDateTime modified = ageSeconds < 0 ? distantPast() : now.addSecs(-ageSeconds);
        QCOMPARE(ruleOf(OrganizerRule::MatchType(type), value).matches(fileNamed("f", size, modified), now), matches);
    }

    void strictNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("value");

        // The whole text must be an optional sign and ASCII digits. Anything else, an empty text
        // or a value outside qint64 gives 0, while the lowest qint64 itself parses.
        QTest::newRow("plain") << "42" << qint64(42);
        QTest::newRow("plus") << "+7" << qint64(7);
        QTest::newRow("minus") << "-7" << qint64(-7);
        QTest::newRow("lowest") << "-9223372036854775808" << std::numeric_limits<qint64>::min();
        QTest::newRow("past 64 bits") << "9223372036854775808" << qint64(0);
        QTest::newRow("sign alone") << "-" << qint64(0);
        QTest::newRow("empty") << "" << qint64(0);
        QTest::newRow("trailing space") << "1 " << qint64(0);
        QTest::newRow("Arabic-Indic digit") << "\u0661" << qint64(0);
    }

    void strictNumbers()
    {
        QFETCH(QString, text);
        QFETCH(qint64, value);
        QCOMPARE(OrganizerRule::parseWholeNumber(text), value);
    }

    void shortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");

        // The short name is the text before the first arrow without its trailing space; a name
        // with no arrow is kept whole.
        QTest::newRow("arrow") << "Images → Pictures"
                               << "Images";
        QTest::newRow("no arrow") << "Images"
                                  << "Images";
        QTest::newRow("leading arrow") << " → Pictures"
                                       << "";
        QTest::newRow("two arrows") << "A → B → C"
                                    << "A";
    }

    void shortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        OrganizerRule rule;
        rule.name = name;
        QCOMPARE(rule.shortName(), shortName);
    }

    void tildeOnlyLeadsHome_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expanded");

        // The home is passed in as "/h". Only "~" alone or followed by "/" expands, and the
        // "~user" form is left as written.
        QTest::newRow("leading") << "~/Documents/Archives"
                                 << "/h/Documents/Archives";
        QTest::newRow("alone") << "~"
                               << "/h";
        QTest::newRow("inside a name") << "/data/photos~2024"
                                       << "/data/photos~2024";
        QTest::newRow("user form") << "~bob/x"
                                   << "~bob/x";
        QTest::newRow("absolute") << "/srv/x"
                                  << "/srv/x";
    }

    void tildeOnlyLeadsHome()
    {
        QFETCH(QString, path);
        QFETCH(QString, expanded);
        QCOMPARE(TildePath::expand(path, "/h"), expanded);
    }
};

QUILLMERE_TEST(OrganizerRuleTest)
#include "tst_OrganizerRule.moc"
