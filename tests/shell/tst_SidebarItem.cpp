/*
 * Tests how sidebar page keys map to display titles, how the catalogue looks up items and sections
 * by exact title, and how its pages are split across sections.
 */
#include "TestRegistry.h"

#include "shell/SidebarItem.h"

#include <QTest>

class SidebarItemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only the exact camel-case keys map to their titles; a title, the wrong case, an empty key or
    // an unknown word falls back to Dashboard.
    void pageKeyGivesTitle_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("cleanup key") << "cleanup" << "Cleanup";
        QTest::newRow("app manager key") << "appManager" << "App Manager";
        QTest::newRow("title used as key") << "Cleanup" << "Dashboard";
        QTest::newRow("dashboard title as key") << "Dashboard" << "Dashboard";
        QTest::newRow("key in capitals") << "CLEANUP" << "Dashboard";
        QTest::newRow("empty") << "" << "Dashboard";
        QTest::newRow("unrelated word") << "banana" << "Dashboard";
    }
    void pageKeyGivesTitle()
    {
        QFETCH(QString, key);
        QFETCH(QString, title);
        QCOMPARE(sidebarDisplayName(key), title);
        // Every title the mapping produces must also resolve back to an item through the
        // catalogue.
        QVERIFY(SidebarCatalogue::itemFromTitle(sidebarDisplayName(key)).has_value());
    }

    // Lookups are sensitive to case and spacing and return an empty optional when nothing matches.
    void titleLookupIsExact()
    {
        QCOMPARE(SidebarCatalogue::itemFromTitle("File Browser"), SidebarItem::FileBrowser);
        QVERIFY(!SidebarCatalogue::itemFromTitle("file browser"));
        QVERIFY(!SidebarCatalogue::itemFromTitle("fileBrowser"));
        QCOMPARE(SidebarCatalogue::sectionFromTitle("Tools"), SidebarSection::Tools);
        QVERIFY(!SidebarCatalogue::sectionFromTitle("TOOLS"));
    }

    void sectionsHoldThreeFiveAndOnePages()
    {
        QList<int> counts(3, 0);
        for (SidebarItem item : SidebarCatalogue::allItems())
            ++counts[int(SidebarCatalogue::section(item))];
        QCOMPARE(counts, (QList<int>{3, 5, 1}));
        QCOMPARE(SidebarCatalogue::allItems().first(), SidebarItem::Dashboard);
        QCOMPARE(SidebarCatalogue::allItems().last(), SidebarItem::AppManager);
    }
};

QUILLMERE_TEST(SidebarItemTest)
#include "tst_SidebarItem.moc"
