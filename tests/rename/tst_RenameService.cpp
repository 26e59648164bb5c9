#include "FixtureTree.h"
#include "PageListing.h"
#include "RawFiles.h"
#include "RenameTestRules.h"
#include "RunGate.h"
#include "TestRegistry.h"

#include "foundation/RunTracker.h"
#include "platform/FileName.h"
#include "rename/BulkRenameModel.h"
#include "rename/RenameService.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Type = RenameRule::RuleType;

// A folder of a few files and a page model over it whose one rule prefixes every name with "new_".
struct PrefixPage
{
    FixtureTree tree;
    RenameService service;
    std::unique_ptr<BulkRenameModel> model;

    explicit PrefixPage(const QStringList &names = {"a", "b", "c", "d", "e"})
    {
        for (const QString &name : names)
            tree.file(name, name.toUtf8());
        model = std::make_unique<BulkRenameModel>(service);
        prefix(*model);
        model->setSourceFolder(tree.root());
    }

    static void prefix(BulkRenameModel &model)
    {
        RenameRule rule = *model.rule(model.rules().constFirst().id);
        model.removeRule(rule.id);
        RenameRule added = *model.rule(model.addRule(Type::AddPrefix));
        added.prefix = "new_";
        model.setRule(added);
    }

    QStringList names() const
    {
        QStringList names;
        for (const QByteArray &name : RawFiles::names(FileName::encode(tree.root())))
            names.append(FileName::decode(name));
        names.sort();
        return names;
    }

    // Starts the run or the undo and waits for its end.
    bool finishes(bool undo = false)
    {
        QSignalSpy ended(&service, &RenameService::runFinished);
        return PageListing::settled(*model) && (undo ? model->undoLastRename() : model->performRename())
            && ended.wait(5000) && PageListing::settled(*model);
    }

    // Starts the run or the undo, lets it do that many items and stops it as a quit does.
    bool stopsAfter(int items, bool undo = false)
    {
        QSignalSpy ended(&service, &RenameService::runFinished);
        RunGate gate(items);
        if (!PageListing::settled(*model) || !(undo ? model->undoLastRename() : model->performRename()))
            return false;
        if (!QTest::qWaitFor([&gate] { return gate.isReached(); }, 5000))
            return false;
        RunTracker::shared().stopAll();
        gate.release();
        const bool ends = ended.wait(5000);
        RunTracker::shared().resume();
        return ends;
    }
};

} // namespace

// The run and its undo belong to the service: a stop keeps what was done, a page built during a run shows it
// and starts nothing, and a result stays until a page has shown it.
class RenameServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { RunTracker::shared().resume(); }

    void aStoppedRunKeepsTheRecordOfWhatItRenamed()
    {
        PrefixPage page;
        QVERIFY(page.stopsAfter(2));
        QCOMPARE(*page.model->renameResult(),
                 QStringLiteral("Renamed 2 of 5 files. Stopped when Quillmere quit: 3 item(s) left as they were."));
        QVERIFY(!page.model->resultIsFailure());
        QCOMPARE(page.names(), QStringList({"c", "d", "e", "new_a", "new_b"}));
        QCOMPARE(page.model->lastRenamePairs().size(), 2);
        // The quit ends the process next: the folder is not listed again on the way out.
        QCOMPARE(page.model->sourceFiles(), QStringList({"a", "b", "c", "d", "e"}));

        QVERIFY(page.finishes(true));
        QCOMPARE(*page.model->renameResult(), QStringLiteral("↩ Undid 2 renames"));
        QCOMPARE(page.names(), QStringList({"a", "b", "c", "d", "e"}));
    }

    void aStoppedUndoKeepsTheEntriesItDidNotReach()
    {
        PrefixPage page;
        QVERIFY(page.finishes());
        QVERIFY(page.stopsAfter(2, true));
        QCOMPARE(*page.model->renameResult(),
                 QStringLiteral("Undid 2 of 5 renames. Stopped when Quillmere quit: 3 item(s) left as they were."));
        // Last first: the two last renames went back.
        QCOMPARE(page.names(), QStringList({"d", "e", "new_a", "new_b", "new_c"}));
        QCOMPARE(page.model->lastRenamePairs().size(), 3);

        QVERIFY(page.finishes(true));
        QCOMPARE(*page.model->renameResult(), QStringLiteral("↩ Undid 3 renames"));
        QCOMPARE(page.names(), QStringList({"a", "b", "c", "d", "e"}));
        QVERIFY(page.model->lastRenamePairs().isEmpty());
    }

    void aPageBuiltDuringARunShowsItAndStartsNothing()
    {
        PrefixPage page({"a", "b"});
        // A first run leaves a record, so an undo could start but for the second run.
        QVERIFY(page.finishes());
        QSignalSpy ended(&page.service, &RenameService::runFinished);
        RunGate gate(1);
        QVERIFY(page.model->performRename());
        QTRY_VERIFY(gate.isReached());

        BulkRenameModel again(page.service);
        QCOMPARE(again.sourceFolder(), std::optional<QString>(page.tree.root()));
        QVERIFY(again.isRenaming());
        QVERIFY(again.isListingHeldBack());
        QVERIFY(again.sourceFiles().isEmpty());
        QVERIFY(!again.renameResult());
        again.setShowConfirm(true);
        QVERIFY(!again.showConfirm());
        PrefixPage::prefix(again);
        QVERIFY(!again.performRename());
        QVERIFY(!again.undoLastRename());
        QVERIFY(!page.model->performRename());

        // A listing asked for meanwhile, on either page, waits for the end.
        page.model->loadFiles(page.tree.root());
        QVERIFY(page.model->isListingHeldBack());
        QVERIFY(page.model->sourceFiles().isEmpty());
        QCOMPARE(page.model->changedCount(), 0);

        gate.release();
        QVERIFY(ended.wait(5000));
        QVERIFY(PageListing::settled(again));
        QVERIFY(PageListing::settled(*page.model));
        const QStringList renamed{"new_new_a", "new_new_b"};
        QCOMPARE(page.names(), renamed);
        QCOMPARE(again.sourceFiles(), renamed);
        QCOMPARE(page.model->sourceFiles(), renamed);
        QVERIFY(!again.isListingHeldBack());
        QCOMPARE(*again.renameResult(), QStringLiteral("✓ Renamed 2 files successfully"));
        QCOMPARE(again.lastRenamePairs().constFirst().newName, QStringLiteral("new_new_a"));
    }

    void aResultStaysUntilAPageHasShownIt()
    {
        PrefixPage page({"a", "b"});
        QVERIFY(page.finishes());
        page.model.reset();

        // The page built next shows the run's folder with the new names and its result.
        auto shown = std::make_unique<BulkRenameModel>(page.service);
        QVERIFY(PageListing::settled(*shown));
        QCOMPARE(shown->sourceFolder(), std::optional<QString>(page.tree.root()));
        QCOMPARE(shown->sourceFiles(), QStringList({"new_a", "new_b"}));
        QCOMPARE(*shown->renameResult(), QStringLiteral("✓ Renamed 2 files successfully"));
        shown->noteResultShown();

        // The undo's result comes after the one that page showed: it stays for the next page.
        QSignalSpy ended(&page.service, &RenameService::runFinished);
        QVERIFY(shown->undoLastRename());
        QVERIFY(ended.wait(5000));
        shown.reset();
        auto later = std::make_unique<BulkRenameModel>(page.service);
        QVERIFY(PageListing::settled(*later));
        QCOMPARE(*later->renameResult(), QStringLiteral("↩ Undid 2 renames"));
        QCOMPARE(later->sourceFiles(), QStringList({"a", "b"}));
        later->noteResultShown();
        later.reset();

        // Seen: a page built afresh starts afresh.
        BulkRenameModel fresh(page.service);
        QVERIFY(!fresh.renameResult());
        QVERIFY(!fresh.sourceFolder());
        QVERIFY(fresh.lastRenamePairs().isEmpty());
    }
};

QUILLMERE_TEST(RenameServiceTest)
#include "tst_RenameService.moc"
