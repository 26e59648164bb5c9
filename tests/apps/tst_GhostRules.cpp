/*
 * Table-driven Qt tests pin down GhostRules, the naming rules behind the ghost scan. They check
 * whether a name under the home has the shape of a reverse-domain id and whether that id belongs
 * to something installed. The static helpers are checked one at a time: prefix stripping,
 * exclusion, vendor and maker extraction, path-component checks, the candidate shape and display
 * names. The instance checks build a GhostRules around a lambda that answers whether one id is
 * installed, and pass a LookupCache so that a repeated question is asked only once. The
 * resemblance tables feed sets of installed names and ids to fuzzyMatchesInstalled and record
 * which word matches count.
 */
#include "TestRegistry.h"

#include "apps/GhostRules.h"

#include <QTest>

// Each test slot has a matching _data slot. QTest runs the test slot once per row that the _data
// slot adds, and QFETCH reads that row's values by the column names given to addColumn.
class GhostRulesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void containerPrefix_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // A leading "group." is stripped whatever its case, and so is a ten-character prefix of
        // capitals and digits. Only that one component goes, so "group.Com.Vendor.Tool" keeps its
        // capitals as "Com.Vendor.Tool".
        QTest::newRow("group") << "group.com.vendor.tool" << "com.vendor.tool";
        QTest::newRow("Groups, any case") << "Groups.com.vendor.tool" << "com.vendor.tool";
        QTest::newRow("team prefix") << "A1B2C3D4E5.com.vendor.tool" << "com.vendor.tool";
        // These rows keep the prefix: letters only, digits only, a five-character mix and one with
        // punctuation. So "A1B2C3D4E5." is stripped, but "A1B2C." and "AB-12345." are not.
        QTest::newRow("letters only") << "ABCDEF.com.vendor.tool" << "ABCDEF.com.vendor.tool";
        QTest::newRow("five digits") << "12345.com.vendor.tool" << "12345.com.vendor.tool";
        QTest::newRow("five mixed is too short") << "A1B2C.com.vendor.tool" << "A1B2C.com.vendor.tool";
        QTest::newRow("punctuation in prefix") << "AB-12345.com.vendor.tool" << "AB-12345.com.vendor.tool";
        // With only two components nothing is stripped, so "group.vendor" comes back whole.
        QTest::newRow("two components") << "group.vendor" << "group.vendor";
        QTest::newRow("case kept") << "group.Com.Vendor.Tool" << "Com.Vendor.Tool";
    }
    void containerPrefix()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // strippingContainerPrefix is called statically, with no installed-id lookup involved.
        QCOMPARE(GhostRules::strippingContainerPrefix(text), expected);
    }

    void exclusion_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("excluded");
        // A name of four characters is excluded outright. A system name such as "Caches" is
        // excluded only when it is the whole name, so "caches.old" is not. A system id is excluded
        // even behind a "group." or team prefix.
        QTest::newRow("four characters") << "abcd" << true;
        QTest::newRow("system prefix") << "com.apple.Safari" << true;
        QTest::newRow("system group") << "group.com.apple.notes" << true;
        QTest::newRow("system after team prefix") << "ABCDE12345.com.apple.foo" << true;
        QTest::newRow("system name") << "Caches" << true;
        QTest::newRow("system name with suffix") << "caches.old" << false;
        // Component prefixes are excluded both bare and behind "group.", as
        // "group.io.branch.links" shows.
        QTest::newRow("component prefix") << "com.crashlytics.data" << true;
        QTest::newRow("component prefix in a group") << "group.io.branch.links" << true;
        // The swiftpm row expects a match even though the listed prefix runs straight into more
        // letters with no dot between them.
        QTest::newRow("swiftpm without dot") << "org.swift.swiftpmcache" << true;
        // An ordinary three-part id that none of the lists name is not excluded.
        QTest::newRow("ordinary") << "com.vendor.gone" << false;
    }
    void exclusion()
    {
        QFETCH(QString, text);
        QFETCH(bool, excluded);
        QCOMPARE(GhostRules::isExcludedIdentifier(text), excluded);
    }

    void vendorPrefixAndComponents()
    {
        // vendorPrefix lower-cases the first two components. It returns an empty optional when no
        // third component follows them, as with "com.vendor".
        QCOMPARE(GhostRules::vendorPrefix(QStringLiteral("Com.Vendor.App")), QStringLiteral("com.vendor"));
        QVERIFY(!GhostRules::vendorPrefix(QStringLiteral("com.vendor")));
        // components keeps the empty piece between two adjacent dots. textContains is false for an
        // empty needle, even when the text is empty too.
        QCOMPARE(GhostRules::components(QStringLiteral("a..b")), (QStringList{"a", "", "b"}));
        QVERIFY(!GhostRules::textContains(QStringLiteral("abc"), QString()));
        QVERIFY(!GhostRules::textContains(QString(), QString()));
        QVERIFY(GhostRules::textContains(QStringLiteral("abc"), QStringLiteral("b")));
    }

    // Under a namespace that unrelated makers share, the maker is the component past it.
    void makerOfAnId_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("makerWord");
        QTest::addColumn<QString>("sharedNamespace");
        // Under an ordinary domain the vendor is the first two components, and the maker word is
        // the second one, lower-cased. Under a shared namespace such as "com.github", the vendor
        // takes one more component and the maker word is that component, so "KRTirtho" gives
        // "krtirtho".
        QTest::newRow("a maker's domain") << "com.vendor.App" << "com.vendor" << "vendor" << "";
        QTest::newRow("a forge's user") << "com.github.KRTirtho.Spotube" << "com.github.krtirtho" << "krtirtho"
                                        << "com.github";
        QTest::newRow("a forge's pages") << "io.github.celluloid_player.Celluloid" << "io.github.celluloid_player"
                                         << "celluloid_player" << "io.github";
        // A desktop project's namespace gives a vendor but no maker word. The namespace reported
        // for "org.gnome.gitlab.somas.Apostrophe" is the outer "org.gnome", although the forge
        // inside still supplies the maker word "somas".
        QTest::newRow("a desktop project's app") << "org.gnome.Nautilus" << "org.gnome.nautilus" << "" << "org.gnome";
        QTest::newRow("a forge inside a desktop project")
            << "org.gnome.gitlab.somas.Apostrophe" << "org.gnome.gitlab.somas" << "somas" << "org.gnome";
        // A three-letter second component such as "abc" gives a vendor but no maker word. Two
        // components give neither, and no namespace either.
        QTest::newRow("a short maker") << "com.abc.tool" << "com.abc" << "" << "";
        QTest::newRow("two components") << "com.vendor" << "" << "" << "";
    }
    void makerOfAnId()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, vendor);
        QFETCH(QString, makerWord);
        QFETCH(QString, sharedNamespace);
        // value_or(QString()) turns an empty optional into an empty string, so a row writes ""
        // where the helper returns nothing.
        QCOMPARE(GhostRules::vendorPrefix(identifier).value_or(QString()), vendor);
        QCOMPARE(GhostRules::makerWord(identifier).value_or(QString()), makerWord);
        QCOMPARE(GhostRules::sharedNamespace(identifier), sharedNamespace);
    }

    void pathComponent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("usable");
        // Plain names, "unknown" and a leading dash are accepted. An empty name, ".", "..", any
        // slash and an embedded NUL are refused.
        QTest::newRow("plain") << "com.vendor.app" << true;
        QTest::newRow("unknown") << "unknown" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("dot") << "." << false;
        QTest::newRow("dot dot") << ".." << false;
        QTest::newRow("slash") << "../../Documents" << false;
        // QChar(u'\0') places a real NUL inside the string, between "a" and "b".
        QTest::newRow("nul") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b") << false;
        QTest::newRow("leading dash") << "-rf" << true;
    }
    void pathComponent()
    {
        QFETCH(QString, name);
        QFETCH(bool, usable);
        QCOMPARE(GhostRules::isPathComponent(name), usable);
    }

    void reverseDomainShape_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("candidate");
        // Rows that pass have at least three dot-separated parts. The first part is two or more
        // lower-case ASCII letters. Each part starts with a letter or an underscore and then holds
        // letters, digits, dashes or underscores. A file suffix such as ".plist" counts as one
        // more part.
        QTest::newRow("three parts") << "com.vendor.app" << true;
        QTest::newRow("Flatpak style") << "org.gnome.TextEditor" << true;
        QTest::newRow("underscore and dash") << "io.github._my-app.Tool_2" << true;
        QTest::newRow("file suffix as a fourth part") << "com.vendor.app.plist" << true;
        QTest::newRow("group prefix") << "group.com.vendor.app" << true;
        QTest::newRow("two parts") << "vendor.app" << false;
        QTest::newRow("no dot") << "kdeglobals" << false;
        // Names in which a dot is only part of a larger word fail, because the first part holds a
        // dash, a digit or a capital.
        QTest::newRow("Plasma's applet layout") << "plasma-org.kde.plasma.desktop-appletsrc" << false;
        QTest::newRow("sound cache named by hash and triple")
            << "event-sound-cache.tdb.d41d8cd98f00b204e9800998ecf8427e.x86_64-pc-linux-gnu" << false;
        QTest::newRow("versioned theme cache") << "plasma_theme_breeze-dark_v5.27.kcache" << false;
        QTest::newRow("capital first part") << "QtProject.conf.lock" << false;
        // The first part must be two or more ASCII letters, so "x" and "c0m" fail. A team prefix
        // fails as a whole name rather than being stripped here.
        QTest::newRow("one-letter domain") << "x.vendor.app" << false;
        QTest::newRow("domain with a digit") << "c0m.vendor.app" << false;
        QTest::newRow("team prefix") << "ABCDE12345.com.vendor.app" << false;
        QTest::newRow("part starting with a digit") << "com.vendor.2app" << false;
        QTest::newRow("part starting with a dash") << "com.-vendor.app" << false;
        QTest::newRow("empty part") << "com..vendor.app" << false;
        QTest::newRow("trailing dot") << "com.vendor.app." << false;
        QTest::newRow("leading dot") << ".com.vendor.app" << false;
        QTest::newRow("space") << "com.vendor.my app" << false;
        QTest::newRow("quote") << "com.vendor.it's" << false;
        QTest::newRow("tilde backup") << "monitors.xml.bak~" << false;
        // Only ASCII counts, so a non-ASCII letter and fullwidth forms both fail the shape.
        QTest::newRow("non-ASCII letter") << QStringLiteral("com.vendor.caf\u00e9") << false;
        QTest::newRow("fullwidth letters") << QStringLiteral("\uff43\uff4f\uff4d.vendor.app") << false;
        // "group." is stripped before the count of parts, so "group.vendor.app" is left with two
        // parts and fails.
        QTest::newRow("group prefix leaving two parts") << "group.vendor.app" << false;
    }
    void reverseDomainShape()
    {
        QFETCH(QString, name);
        QFETCH(bool, candidate);
        QCOMPARE(GhostRules::isCandidateName(name), candidate);
    }

    void identifierWalkAsksEachFormOnce()
    {
        QStringList asked;
        // The lookup records every id it is asked about and answers false, so the walk runs
        // through every form it tries.
        const GhostRules rules([&asked](const QString &identifier) {
            asked.append(identifier);
            return false;
        });
        GhostRules::LookupCache cache;
        QVERIFY(!rules.matchesInstalledIdentifier(QStringLiteral("com.vendor.app-beta-agent"), cache));
        // The walk drops one trailing dash segment at a time: "com.vendor.app-beta-agent", then
        // "com.vendor.app-beta", then "com.vendor.app".
        QCOMPARE(asked, (QStringList{"com.vendor.app-beta-agent", "com.vendor.app-beta", "com.vendor.app"}));
        // The cache answers the second time.
        QVERIFY(!rules.matchesInstalledIdentifier(QStringLiteral("com.vendor.app-beta"), cache));
        // Both forms of the second id were already answered, so the cache serves them and the
        // count stays at 3.
        QCOMPARE(asked.size(), 3);
    }

    void identifierWalkFindsAShorterForm()
    {
        const GhostRules rules([](const QString &identifier) { return identifier == QLatin1String("com.vendor.app"); });
        GhostRules::LookupCache cache;
        // The dotted tail ".helper.x" is dropped to reach "com.vendor.app", and in the next call
        // the "-agent" suffix is dropped. "com.vendor.other" never reaches that id.
        QVERIFY(rules.matchesInstalledIdentifier(QStringLiteral("com.vendor.app.helper.x"), cache));
        QVERIFY(rules.matchesInstalledIdentifier(QStringLiteral("com.vendor.app-agent"), cache));
        QVERIFY(!rules.matchesInstalledIdentifier(QStringLiteral("com.vendor.other"), cache));
    }

    void belonging_data()
    {
        QTest::addColumn<QString>("candidate");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<bool>("belongs");
        // A candidate belongs when it sits below an installed id, when an installed id sits below
        // it, or when they share a vendor.
        QTest::newRow("extension below installed") << "com.vendor.app.extension" << QStringList{"com.vendor.app"} << true;
        QTest::newRow("installed below candidate") << "com.vendor.app" << QStringList{"com.vendor.app.pro"} << true;
        QTest::newRow("same vendor") << "com.vendor.other" << QStringList{"com.vendor.app"} << true;
        // "acmetools" is found inside the installed second component "acmetools-suite". "abc" is
        // too short to count, even though "abcd" holds it.
        QTest::newRow("second component inside") << "com.acmetools.x" << QStringList{"org.acmetools-suite.y"} << true;
        QTest::newRow("short second component") << "com.abc.x" << QStringList{"org.abcd.y"} << false;
        QTest::newRow("cookies of installed") << "com.vendor.app.binarycookies" << QStringList{"com.vendor.app"} << true;
        QTest::newRow("unrelated") << "com.vendor.gone" << QStringList{"org.other.app"} << false;
        QTest::newRow("group prefix stripped") << "group.com.vendor.app" << QStringList{"com.vendor.app"} << true;
        // Under a forge namespace the vendor includes the user, so another user's id does not
        // belong, while the same user's id does. The forge word "github" alone links nothing.
        QTest::newRow("another user of the same forge")
            << "com.github.rafostar.Clapper" << QStringList{"com.github.tchx84.flatseal"} << false;
        QTest::newRow("the same user of a forge")
            << "com.github.tchx84.Other" << QStringList{"com.github.tchx84.flatseal"} << true;
        QTest::newRow("the forge's word inside an installed id")
            << "io.github.celluloid_player.Celluloid" << QStringList{"com.github.tchx84.flatseal"} << false;
        // Two apps under a desktop project's namespace are not linked by sharing that namespace.
        QTest::newRow("another app of a desktop project")
            << "org.gnome.Lollypop" << QStringList{"org.gnome.nautilus"} << false;
        // Under a forge, the maker word "wwmmtools" found inside the installed component
        // "wwmmtools-suite" is enough.
        QTest::newRow("a user's word inside an installed id")
            << "io.github.wwmmtools.x.y" << QStringList{"org.wwmmtools-suite.y"} << true;
    }
    void belonging()
    {
        QFETCH(QString, candidate);
        QFETCH(QStringList, installed);
        QFETCH(bool, belongs);
        // The lookup always answers false, so only the identifier and vendor sets decide these
        // rows.
        const GhostRules rules([](const QString &) { return false; });
        GhostRules::LookupCache cache;
        QSet<QString> identifiers(installed.cbegin(), installed.cend());
        QSet<QString> vendors;
        for (const QString &identifier : installed)
            vendors.insert(*GhostRules::vendorPrefix(identifier));
        QCOMPARE(rules.belongsToInstalledApp(candidate, cache, identifiers, vendors), belongs);
    }

    void belongingAsksTheIndexInBothCases()
    {
        QStringList asked;
        const GhostRules rules([&asked](const QString &identifier) {
            asked.append(identifier);
            // Only the exact id "com.vendor.Tool", with its capitals, is reported as installed.
            return identifier == QLatin1String("com.vendor.Tool");
        });
        GhostRules::LookupCache cache;
        QVERIFY(rules.belongsToInstalledApp(QStringLiteral("ABCDE12345.com.vendor.Tool"), cache, {}, {}));
        // The team prefix is stripped before the first question, and the case is kept.
        QCOMPARE(asked.first(), QStringLiteral("com.vendor.Tool"));
        asked.clear();
        // When nothing matches, the index is asked both the id as written and its lower-cased
        // form.
        QVERIFY(!rules.belongsToInstalledApp(QStringLiteral("Com.Other.X"), cache, {}, {}));
        QVERIFY(asked.contains(QStringLiteral("Com.Other.X")));
        QVERIFY(asked.contains(QStringLiteral("com.other.x")));
    }

    // Names and ids compared by whole words (also joined), never by generic words or shared namespaces.
    void resemblance_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<QString>("groupName");
        QTest::addColumn<QString>("groupIdentifier");
        QTest::addColumn<bool>("looksInstalled");
        // This one installed id gives the second component "acmetools" that the "second component"
        // row finds in "com.acmetools.x".
        const QStringList acme{"org.acmetools.suite"};
        QTest::newRow("name inside installed") << QStringList{"notes pro"} << acme << "notes" << "notes" << true;
        // The group name "abc" is too short to be matched inside "abc tool", while the exact name
        // "gone" matches.
        QTest::newRow("short name") << QStringList{"abc tool"} << acme << "abc" << "abc" << false;
        QTest::newRow("exact name") << QStringList{"gone"} << acme << "gone" << "com.vendor.gone" << true;
        QTest::newRow("second component") << QStringList{} << acme << "x" << "com.acmetools.x" << true;
        QTest::newRow("nothing related") << QStringList{"editor"} << acme << "gone" << "com.vendor.gone" << false;
        // A word of the id, "pot" from "pot-app", can match an installed name. The top-level
        // domain "com" cannot, and neither can a word under three letters such as "qt".
        QTest::newRow("a word of the id is an installed name")
            << QStringList{"pot"} << acme << "desktop" << "com.pot-app.desktop" << true;
        QTest::newRow("a word of the id past its domain only")
            << QStringList{"com"} << acme << "desktop" << "com.pot-app.desktop" << false;
        QTest::newRow("a word shorter than 3") << QStringList{"qt"} << acme << "viewer" << "org.qt_tools.viewer"
                                               << false;
        // A whole component can match an installed program name, either with dashes
        // ("gitbutler-tauri") or with underscores ("localsend_app").
        QTest::newRow("a whole component is an installed program")
            << QStringList{"gitbutler-tauri", "version control"} << acme << "app" << "com.gitbutler-tauri.app" << true;
        QTest::newRow("a whole component with underscores")
            << QStringList{"localsend_app"} << acme << "localsend app" << "org.localsend.localsend_app" << true;
        // Whole words only: "ark" inside "darktable" and "pot" inside "spotube" do not count.
        QTest::newRow("darktable holds no ark")
            << QStringList{"ark"} << QStringList{"org.kde.ark"} << "darktable" << "org.darktable.darktable" << false;
        QTest::newRow("spotube holds no pot")
            << QStringList{"pot"} << QStringList{"com.pot-app.desktop"} << "spotube" << "com.github.krtirtho.spotube"
            << false;
        // A generic last component such as "desktop" matches nothing, even when installed names
        // and ids hold that word.
        QTest::newRow("a generic last component")
            << QStringList{"element-desktop", "xdg-desktop-portal-gtk", "element"}
            << QStringList{"im.riot.riot", "xdg-desktop-portal-gtk"} << "desktop" << "io.hoppscotch.desktop" << false;
        QTest::newRow("generic words alone")
            << QStringList{"foo desktop app"} << QStringList{} << "desktop app" << "com.vendor.desktop-app" << false;
        // Words of other makers' forge ids do not link a third maker's id under the same forge.
        QTest::newRow("a forge's word inside installed ids")
            << QStringList{"flatseal"} << QStringList{"com.github.tchx84.flatseal", "io.github.flattool.warehouse"}
            << "foliate" << "com.github.johnfactotum.foliate" << false;
        // With no names given, the maker word "rafostar" of an installed id under the same forge
        // is enough.
        QTest::newRow("a maker's word in another of its ids")
            << QStringList{} << QStringList{"com.github.rafostar.clapper"} << "other" << "com.github.rafostar.other"
            << true;
        // The hyphenated name "bruno-tauri" is found inside the component "usebruno-tauri", but
        // "ab-cd", five characters, is not found inside "xab-cdx".
        QTest::newRow("a hyphenated program inside a component")
            << QStringList{"bruno-tauri"} << QStringList{} << "app" << "com.usebruno-tauri.app" << true;
        QTest::newRow("a hyphenated program of five characters")
            << QStringList{"ab-cd"} << QStringList{} << "tool" << "com.xab-cdx.tool" << false;
        // Words are also compared joined, so "tiny rdm" meets "tinyrdm" in either direction.
        QTest::newRow("a name's words joined")
            << QStringList{"tiny rdm"} << QStringList{} << "app" << "com.tinyrdm.app" << true;
        QTest::newRow("the group's words joined")
            << QStringList{"tinyrdm"} << QStringList{} << "tiny rdm" << "com.vendor.tiny-rdm" << true;
        // A name may hold the group name, or sit inside it, when matched by whole words.
        QTest::newRow("a name holding the group's by whole words")
            << QStringList{"notes pro"} << QStringList{} << "notes" << "com.vendor.notes" << true;
        QTest::newRow("a name inside the group's by whole words")
            << QStringList{"tiny rdm"} << QStringList{} << "tiny rdm viewer"
            << "com.vendor.tiny-rdm-viewer" << true;
        // Where a capital letter or a digit begins a word, a new word begins, on either side.
        QTest::newRow("a word of a name in camel case") << QStringList{"FlClash"} << acme << "Clash"
                                                        << "com.follow.clash" << true;
        QTest::newRow("a word of a name in camel case, the id past a generic part")
            << QStringList{"SchildiChat"} << acme << "Schildi"
            << "chat.schildi.desktop" << true;
        QTest::newRow("a name in the group's camel case") << QStringList{"WhatsApp"} << acme << "WhatsAppDesktop"
                                                          << "io.github.mimbrero.WhatsAppDesktop" << true;
        QTest::newRow("a digit begins a word") << QStringList{"Krusader2"} << acme << "Krusader"
                                               << "org.vendor.krusader" << true;
        // A capital inside a top-level namespace word does not split it, so "SourceForge" never
        // yields "Forge".
        QTest::newRow("a namespace in camel case stays one word")
            << QStringList{"SourceForge Downloader"} << acme << "Forge"
            << "com.vendor.forge" << false;
        // An all-lower-case name has no boundaries to split on, so "flclash" does not yield
        // "clash".
        QTest::newRow("a word of a name in small letters only") << QStringList{"flclash"} << acme << "Clash"
                                                                << "com.follow.clash" << false;
    }
    void resemblance()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, identifiers);
        QFETCH(QString, groupName);
        QFETCH(QString, groupIdentifier);
        QFETCH(bool, looksInstalled);
        // Each QSet is built from the row's list through its iterators, which drops any
        // duplicates.
        QCOMPARE(GhostRules::fuzzyMatchesInstalled(QSet<QString>(names.cbegin(), names.cend()), groupName,
                                                   QSet<QString>(identifiers.cbegin(), identifiers.cend()),
                                                   groupIdentifier),
                 looksInstalled);
    }

    // An installed app's item against every other installed app: the app's own names and ids, no other app's,
    // are left out.
    void resemblanceOfAnotherApp_data()
    {
        QTest::addColumn<QStringList>("ownNames");
        QTest::addColumn<QStringList>("ownIds");
        QTest::addColumn<QString>("groupIdentifier");
        QTest::addColumn<bool>("looksInstalled");
        // Installed: the names "spotube" and "gimp", the ids "com.github.krtirtho.spotube" and "org.acmetools.suite".
        QTest::newRow("its own name alone") << QStringList{"spotube"} << QStringList{"com.github.krtirtho.spotube"}
                                            << "com.github.krtirtho.spotube" << false;
        QTest::newRow("a name another app has") << QStringList{} << QStringList{"com.github.krtirtho.spotube"}
                                                << "com.github.krtirtho.spotube" << true;
        QTest::newRow("an id another app has") << QStringList{"spotube"} << QStringList{}
                                               << "com.github.krtirtho.spotube" << true;
        QTest::newRow("a word of the id is another app's name")
            << QStringList{"spotube"} << QStringList{"com.github.krtirtho.spotube"} << "org.gimp-app.desktop" << true;
        // "acmetools" counts when it is inside another app's id, but not when the only id holding
        // it is the app's own.
        QTest::newRow("the second component inside another app's id")
            << QStringList{} << QStringList{} << "com.acmetools.x" << true;
        QTest::newRow("the second component inside its own id alone")
            << QStringList{} << QStringList{"org.acmetools.suite"} << "com.acmetools.x" << false;
    }
    void resemblanceOfAnotherApp()
    {
        QFETCH(QStringList, ownNames);
        QFETCH(QStringList, ownIds);
        QFETCH(QString, groupIdentifier);
        QFETCH(bool, looksInstalled);
        const QSet<QString> names{QStringLiteral("spotube"), QStringLiteral("gimp")};
        const QSet<QString> identifiers{QStringLiteral("com.github.krtirtho.spotube"),
                                        QStringLiteral("org.acmetools.suite")};
        // The group name is the inferred display name, lower-cased. The last two sets hold the
        // app's own names and ids, which are left out of the match.
        QCOMPARE(GhostRules::fuzzyMatchesInstalled(AppNameIndex(names),
                                                   GhostRules::inferredAppName(groupIdentifier).toLower(),
                                                   GhostRules::IdentifierIndex(identifiers), groupIdentifier,
                                                   QSet<QString>(ownNames.cbegin(), ownNames.cend()),
                                                   QSet<QString>(ownIds.cbegin(), ownIds.cend())),
                 looksInstalled);
    }

    void displayName_data()
    {
        QTest::addColumn<QString>("identifier");
        QTest::addColumn<QString>("expected");
        // The last component is split on dashes and underscores, and each piece is capitalised.
        // Empty pieces are dropped, so "--gone__" gives "Gone".
        QTest::newRow("dashes and underscores") << "com.vendor.my-cool_app" << "My Cool App";
        QTest::newRow("two components") << "vendor.app" << "vendor.app";
        QTest::newRow("empty pieces dropped") << "com.vendor.--gone__" << "Gone";
        // Upper-casing is full, not per character: the leading sharp s becomes the two letters
        // "SS".
        QTest::newRow("full upper-casing") << QStringLiteral("com.vendor.\u00dftool") << QStringLiteral("SStool");
        // An id with two components comes back unchanged, and an empty last component gives an
        // empty name.
        QTest::newRow("empty last component") << "com.vendor." << "";
        // A generic last component such as "desktop" gives way to the component before it. When
        // every component after the top level is generic, as in "io.github.desktop", the last one
        // is still used.
        QTest::newRow("generic last component") << "org.telegram.desktop" << "Telegram";
        QTest::newRow("generic last component under a namespace") << "io.github.shiftey.desktop" << "Shiftey";
        QTest::newRow("every component past the top level generic") << "io.github.desktop" << "Desktop";
    }
    void displayName()
    {
        QFETCH(QString, identifier);
        QFETCH(QString, expected);
        QCOMPARE(GhostRules::inferredAppName(identifier), expected);
    }
};

// The .moc include supplies the meta-object code for a Q_OBJECT class declared in a .cpp file.
// Without it, the signals and slots machinery would not link.
QUILLMERE_TEST(GhostRulesTest)
#include "tst_GhostRules.moc"
