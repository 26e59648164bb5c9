/*
 * Tests for FileOrganizerModel's preview, run against the fixture home from OrganizerHome, whose
 * downloads folder "Dl" is the model's default source. Each step that builds or rebuilds the
 * preview (runPreview, a chosen destination, a rule switch once a preview exists, a new source) is
 * followed by PageListing::settled before the results are read. The checks cover which files enter
 * the preview, grouping by rule, sort order, exclusions and collapsed groups, copying a
 * destination and the dry-run main action.
 */
#include "OrganizerHome.h"
#include "PageListing.h"
#include "TestRegistry.h"

#include "foundation/FileSystemService.h"
#include "organizer/FileOrganizerModel.h"
#include "organizer/OrganizerPreview.h"
#include "organizer/OrganizerService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

// Each slot builds its own OrganizerHome and model, so no state carries from one test to the next.
class OrganizerPreviewTest : public QObject
{
    Q_OBJECT

private:
    // Keeps the input order, so the sort tests compare order and not just content.
    static QStringList names(const QList<FileItem> &files)
    {
        QStringList list;
        for (const FileItem &file : files)
            list.append(file.name);
        return list;
    }

    // Builds "name@short rule name" and sorts the list, so comparisons ignore the order the
    // preview lists its files in.
    static QStringList previewNames(const FileOrganizerModel &model)
    {
        QStringList list;
        for (const OrganizeItem &item : model.previewResults())
            list.append(item.file.name + u'@' + item.rule.shortName());
        list.sort();
        return list;
    }

    // Only id, name and size are set; each call gets a new random id, so files with equal names
    // and sizes stay distinct.
    static FileItem item(const QString &name, qint64 size)
    {
        FileItem file;
        file.id = QUuid::createUuid();
        file.name = name;
        file.size = size;
        return file;
    }

private Q_SLOTS:
    // A new model on an empty home holds the six default rules and starts in dry-run mode, sorted
    // by size, with nothing run and no undo message.
    void freshState()
    {
        OrganizerHome home;
        OrganizerService service;
        FileOrganizerModel model(service);
        QCOMPARE(model.rules().size(), 6);
        QCOMPARE(model.sourceDirectory(), home.path("Dl"));
        QVERIFY(model.isDryRun());
        QVERIFY(model.previewResults().isEmpty());
        QCOMPARE(model.previewSortBy(), PreviewSort::Size);
        QVERIFY(!model.isRunning());
        QVERIFY(!model.hasRun());
        QVERIFY(model.lastMovePairs().isEmpty());
        QVERIFY(!model.undoMessage());
    }

    // The hidden file, the folder named like an image and README (which no rule matches) stay out.
    // The dangling link and the name that is not valid UTF-8 are still taken.
    void previewTakesLooseFilesOnly()
    {
        OrganizerHome home;
        home.download("a.jpg");
        home.download("b.PDF");
        home.download("README");
        home.download(".hidden.png");
        home.tree.folder("Dl/folder.png");
        home.tree.link("Dl/link.mp3", "nowhere");
        home.download(FixtureTree::rawName("caf\xe9.zip"));
        OrganizerService service;
        FileOrganizerModel model(service);
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        QCOMPARE(previewNames(model),
                 QStringList({"a.jpg@Images", "b.PDF@Documents", FixtureTree::rawName("caf\xe9.zip") + "@Archives",
                              "link.mp3@Music"}));
    }

    void aPreviewedFileIsMadeWholeAsListed()
    {
        // Held small, each file comes back as a look at it gives it, with its identity for the run's check, under an
        // id of its own that stays the same each time it is asked for.
        OrganizerHome home;
        // Different sizes give the size comparison something to catch.
        home.download("a.jpg", 300);
        home.download("b.pdf", 20);
        home.tree.link("Dl/link.mp3", "nowhere");
        OrganizerService service;
        FileOrganizerModel model(service);
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        const QList<OrganizeItem> items = model.previewResults();
        QCOMPARE(items.size(), 3);
        QSet<QUuid> ids;
        for (const OrganizeItem &item : items) {
            const FileItem &file = item.file;
            // A fresh listing of the same path is the reference every field of the preview's item
            // must equal.
            const std::optional<FileItem> listed = FileSystemService::shared().makeFileItem(file.path);
            QVERIFY2(listed, qPrintable(file.path));
            QCOMPARE(file.name, listed->name);
            QCOMPARE(file.size, listed->size);
            QCOMPARE(file.isDirectory, listed->isDirectory);
            QCOMPARE(file.isSymlink, listed->isSymlink);
            QCOMPARE(file.modified, listed->modified);
            QCOMPARE(file.created, listed->created);
            QCOMPARE(file.ext, listed->ext);
            // The identity must be known, not just equal, since two unknown identities could
            // compare equal.
            QVERIFY2(file.identity.known && file.identity == listed->identity, qPrintable(file.path));
            ids.insert(file.id);
        }
        // Three distinct ids, and the second call below must return the same ones.
        QCOMPARE(ids.size(), 3);
        for (const OrganizeItem &item : model.previewResults())
            QVERIFY(ids.contains(item.file.id));
    }

    // A source folder that does not exist settles into an empty preview and no groups, with
    // nothing to fail on.
    void missingSourceGivesEmptyPreview()
    {
        OrganizerHome home;
        OrganizerService service;
        FileOrganizerModel model(service);
        model.setSourceDirectory(home.path("gone"));
        QVERIFY(PageListing::settled(model));
        QVERIFY(model.previewResults().isEmpty());
        QVERIFY(model.groupedPreview().isEmpty());
    }

    void groupsByRuleInNameOrder()
    {
        OrganizerHome home;
        for (const char *name : {"x.mp4", "a.png", "b.zip", "c.png", "d.mp3", "Screenshot 1.tiff", "e.txt"})
            home.download(QString::fromUtf8(name));
        OrganizerService service;
        FileOrganizerModel model(service);
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        QStringList order;
        for (const PreviewGroup &group : model.groupedPreview())
            order.append(group.rule.shortName() + u':' + QString::number(group.size()));
        // Groups come in alphabetical order of the short rule name, not in rule order. e.txt
        // matches no rule and forms no group. The expected counts show that the .tiff file goes to
        // Screenshots and only the two .png files go to Images.
        QCOMPARE(order, QStringList({"Archives:1", "Documents:1", "Images:2", "Music:1", "Screenshots:1", "Videos:1"}));
    }

    void sortIsStable_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QStringList>("expected");

        // Size sorts largest first: b and B (5), a (3), A2 (2), c (1). The tie b/B keeps input
        // order, which shows the sort is stable.
        QTest::newRow("size") << int(PreviewSort::Size) << "en_US" << QStringList({"b", "B", "a", "A2", "c"});
        QTest::newRow("name") << int(PreviewSort::Name) << "en_US" << QStringList({"a", "A2", "b", "B", "c"});
        // The C locale gives the same case-insensitive order as en_US, so name sorting does not
        // fall back to byte order, where "B" would lead.
        QTest::newRow("name in C") << int(PreviewSort::Name) << "C" << QStringList({"a", "A2", "b", "B", "c"});
    }

    void sortIsStable()
    {
        QFETCH(int, sort);
        QFETCH(QString, locale);
        QFETCH(QStringList, expected);
        // The saved locale is restored before the comparison, because a failing QCOMPARE returns
        // and would otherwise leave the changed default for later tests.
        const QLocale saved;
        QLocale::setDefault(QLocale(locale));
        // The input puts b before B and mixes sizes, so both an unstable sort and a wrong key
        // would show up.
        const QList<FileItem> files{item("b", 5), item("c", 1), item("B", 5), item("a", 3), item("A2", 2)};
        const QStringList sorted = names(OrganizerPreview::sortedFiles(files, PreviewSort(sort)));
        QLocale::setDefault(saved);
        QCOMPARE(sorted, expected);
    }

    void switchesAndDestinations()
    {
        OrganizerHome home;
        home.download("Screenshot 2024-05-01 at 10.00.00.png");
        OrganizerService service;
        FileOrganizerModel model(service);
        // Counts every preview rebuild; the steps below check exactly when one happens.
        QSignalSpy previews(&model, &FileOrganizerModel::previewChanged);

        // Before any preview a switch only stores.
        model.setRuleEnabled(1, false);
        QVERIFY(!model.rules().at(1).enabled);
        QCOMPARE(previews.size(), 0);
        model.setRuleEnabled(1, true);

        // A cancelled panel changes nothing; a chosen destination always previews.
        model.setDestination(0, QString());
        QCOMPARE(previews.size(), 0);
        // A tilde inside the path is stored as given.
        model.setDestination(0, "/data/photos~2024");
        QVERIFY(PageListing::settled(model));
        QCOMPARE(previews.size(), 1);
        QCOMPARE(model.rules().at(0).destination, QStringLiteral("/data/photos~2024"));
        // A screenshot named .png is taken by Images, the first matching rule, not by Screenshots.
        QCOMPARE(previewNames(model), QStringList({"Screenshot 2024-05-01 at 10.00.00.png@Images"}));

        // Excluded, then a switch: the preview is rebuilt and the file included again.
        const QUuid id = model.previewResults().first().file.id;
        model.excludeFile(id);
        QCOMPARE(model.selectedCount(), 0);
        // With Images off, the rebuilt preview sends the file to Screenshots and drops the earlier
        // exclusion.
        model.setRuleEnabled(0, false);
        QVERIFY(PageListing::settled(model));
        QCOMPARE(previews.size(), 2);
        QCOMPARE(previewNames(model), QStringList({"Screenshot 2024-05-01 at 10.00.00.png@Screenshots"}));
        QCOMPARE(model.selectedCount(), 1);

        // Unknown rule ids do nothing.
        model.changeGroupDestination(QUuid::createUuid(), "/x");
        QCOMPARE(previews.size(), 2);
        // A known rule id stores the new destination.
        model.changeGroupDestination(model.rules().at(5).id, "/y");
        QCOMPARE(model.rules().at(5).destination, QStringLiteral("/y"));
    }

    void collapseAndExclusions()
    {
        OrganizerHome home;
        for (const char *name : {"a.png", "b.png", "c.zip"})
            home.download(QString::fromUtf8(name));
        OrganizerService service;
        FileOrganizerModel model(service);
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        const QList<PreviewGroup> groups = model.groupedPreview();
        // Two groups, Archives (c.zip) and then Images (two .png files), by name order.
        QCOMPARE(groups.size(), 2);
        QVERIFY(!model.allGroupsCollapsed());

        model.toggleAllGroups(false);
        QVERIFY(model.allGroupsCollapsed());
        // Opens only the Archives group; Images stays collapsed.
        model.toggleGroupCollapsed(true, groups.at(0).rule.id);
        QVERIFY(!model.allGroupsCollapsed());
        QVERIFY(model.isCollapsed(groups.at(1).rule.id));

        model.excludeGroup(groups.at(1));
        // Excludes the single zip. With Images excluded too, nothing is selected.
        model.toggleFileExclusion(true, groups.at(0).fileId(0));
        QCOMPARE(model.selectedCount(), 0);
        // Including Images again restores its two files, but not the zip excluded on its own.
        model.includeGroup(groups.at(1));
        QCOMPARE(model.selectedCount(), 2);
        QVERIFY(!model.isIncluded(groups.at(0).fileId(0)));

        // Collapse state survives exclusions and sorting; a preview opens everything and includes all.
        model.setPreviewSortBy(PreviewSort::Name);
        QVERIFY(model.isCollapsed(groups.at(1).rule.id));
        model.runPreview();
        QVERIFY(PageListing::settled(model));
        QVERIFY(model.collapsedGroups().isEmpty());
        QCOMPARE(model.selectedCount(), 3);
    }

    void copiedDestinationExpandsLeadingTildeOnly()
    {
        OrganizerHome home;
        OrganizerService service;
        FileOrganizerModel model(service);
        // Rule 4 is the Archives rule.
        OrganizerRule rule = model.rules().at(4);
        rule.destination = "~/Documents/Archives";
        // Only a leading "~" becomes the home path; a tilde elsewhere is copied as written.
        model.copyDestinationPath(rule);
        QCOMPARE(QGuiApplication::clipboard()->text(), home.home() + "/Documents/Archives");
        rule.destination = "/data/photos~2024";
        model.copyDestinationPath(rule);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("/data/photos~2024"));
    }

    void dryRunOnlyPreviews()
    {
        OrganizerHome home;
        const QString file = home.download("a.png");
        OrganizerService service;
        FileOrganizerModel model(service);
        QSignalSpy states(&model, &FileOrganizerModel::runStateChanged);
        // The fresh model is in dry-run mode, so the main action only builds a preview. The file
        // stays in place and runStateChanged never fires.
        model.performMainAction();
        QVERIFY(PageListing::settled(model));
        QCOMPARE(model.previewResults().size(), 1);
        QVERIFY(FixtureTree::exists(file));
        QVERIFY(!model.isRunning());
        QVERIFY(!model.hasRun());
        QCOMPARE(states.size(), 0);
    }
};

QUILLMERE_TEST(OrganizerPreviewTest)
#include "tst_OrganizerPreview.moc"
