/*
 * Drives BulkRenameModel over a RenameService against real folders. Each test sets rules with
 * useRules, picks a folder with setSourceFolder, starts performRename or undoLastRename, and waits
 * for jobFinished through finishes. It then compares the folder's entries from contentsOf and the
 * result line. The cases cover names that collide or are invalid, names that are not UTF-8,
 * case-only renames through a fake case-insensitive volume, undo order and its checks, folders
 * that refuse changes, items changed after the preview, exclusions, one job at a time, runs that
 * outlive their model, listing order, adding rules, and the date a run uses.
 */
#include "FailingFolder.h"
#include "FakeCaseInsensitiveVolume.h"
#include "FixtureTree.h"
#include "RawFiles.h"
#include "RenameTestRules.h"
#include "TestRegistry.h"

#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"
#include "rename/BulkRenameModel.h"
#include "rename/RenameService.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using Type = RenameRule::RuleType;
using Contents = QMap<QString, QByteArray>;
using namespace RenameTestRules;

// Every entry of the folder by name: a file's bytes, "<folder>" or "<link>".
Contents contentsOf(const QString &folder)
{
    Contents contents;
    for (const QByteArray &name : RawFiles::names(FileName::encode(folder))) {
        const QString path = folder + u'/' + FileName::decode(name);
        // Every entry is read, but the bytes are used only for plain files.
        const QByteArray bytes = RawFiles::readFile(FileName::encode(path));
        const FileStatus status = FileStatus::of(path);
        // The link check comes before isDirectory, so a link to a folder shows as "<link>".
        contents.insert(FileName::decode(name),
                        status.kind == FileStatus::Kind::SymbolicLink ? "<link>"
                            : status.isDirectory()                    ? "<folder>"
                                                                      : bytes);
    }
    return contents;
}

// A model over the folder whose only rules are the given ones.
void useRules(BulkRenameModel &model, const QList<RenameRule> &rules)
{
    // This also removes the rule a new model starts with, so only the given rules apply.
    while (!model.rules().isEmpty())
        model.removeRule(model.rules().constFirst().id);
    for (const RenameRule &rule : rules) {
        RenameRule added = rule;
        // addRule creates a fresh id. The copy takes that id, so setRule fills in the new rule;
        // the id carried by the given rule is not used.
        added.id = model.addRule(rule.type);
        model.setRule(added);
    }
}

bool finishes(BulkRenameModel &model, bool undo = false)
{
    // The spy exists before the job starts, so a quick finish is not missed.
    QSignalSpy finished(&model, &BulkRenameModel::jobFinished);
    if (!(undo ? model.undoLastRename() : model.performRename()))
        return false;
    // Returns false if the model refuses to start, if no finish arrives within 5 seconds, or if
    // the model still reports renaming.
    return finished.wait(5000) && !model.isRenaming();
}

} // namespace

class BulkRenameModelTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void runNeverLosesOrReplacesAFile_data()
    {
        QTest::addColumn<Contents>("files");
        QTest::addColumn<QList<RenameRule>>("rules");
        QTest::addColumn<Contents>("after");
        QTest::addColumn<QString>("result");

        auto rule = [](const QString &find, const QString &replace) { return findReplace(find, replace); };
        // A whole-name sequence turns "a.txt", sorted first, into "file_001.txt" while that name
        // still exists. So "a.txt" fails and the later "file_001.txt" becomes "file_002.txt".
        const RenameRule whole = sequential(1, 3, true);
        QTest::newRow("target taken by a later entry")
            << Contents{{"a.txt", "A"}, {"file_001.txt", "F"}} << QList<RenameRule>{whole}
            << Contents{{"a.txt", "A"}, {"file_002.txt", "F"}}
            << "Renamed 1, 1 errors. An item with the same name is already there.";
        // Both names become "a". a1 comes first and takes it; a2 is refused.
        QTest::newRow("two names mapped to one")
            << Contents{{"a1", "1"}, {"a2", "2"}} << QList<RenameRule>{rule("1", ""), rule("2", "")}
            << Contents{{"a", "1"}, {"a2", "2"}} << "Renamed 1, 1 errors. An item with the same name is already there.";
        // Applying the rules in order maps a to b and b to a. Each target exists, so both fail and
        // no temporary name is used.
        QTest::newRow("swap") << Contents{{"a", "A"}, {"b", "B"}}
                              << QList<RenameRule>{rule("a", "x"), rule("b", "a"), rule("x", "b")}
                              << Contents{{"a", "A"}, {"b", "B"}}
                              << "Renamed 0, 2 errors. An item with the same name is already there.";
        // a becomes c first, which frees "a" for b.
        QTest::newRow("name freed earlier")
            << Contents{{"a", "A"}, {"b", "B"}} << QList<RenameRule>{rule("a", "c"), rule("b", "a")}
            << Contents{{"a", "B"}, {"c", "A"}} << "✓ Renamed 2 files successfully";
        // An empty folder and a link with no target both count as taken names.
        QTest::newRow("empty folder and dangling link in the way")
            << Contents{{"x", "X"}, {"y", "Y"}, {"Folder", "<folder>"}, {"Link", "<link>"}}
            << QList<RenameRule>{rule("x", "Folder"), rule("y", "Link")}
            << Contents{{"x", "X"}, {"y", "Y"}, {"Folder", "<folder>"}, {"Link", "<link>"}}
            << "Renamed 0, 2 errors. An item with the same name is already there.";
        // The extension rule puts a "/" into every entry's new name, so all four entries fail with
        // one message.
        QTest::newRow("names that leave the folder or are empty")
            << Contents{{"a", "A"}, {"b", "B"}, {"c", "C"}, {"x", "<folder>"}}
            << QList<RenameRule>{rule("a", "../x"), rule("b", ""), withText(Type::ChangeExtension, "/x")}
            << Contents{{"a", "A"}, {"b", "B"}, {"c", "C"}, {"x", "<folder>"}}
            << "Renamed 0, 4 errors. A new name is empty, \".\" or \"..\", or holds \"/\".";
        // 502 one-byte characters exceed the 255-byte limit.
        QTest::newRow("a name of 502 bytes")
            << Contents{{"a", "A"}} << QList<RenameRule>{rule("a", QString(502, u'n'))} << Contents{{"a", "A"}}
            << "Renamed 0, 1 errors. A name is longer than 255 bytes.";
        // On Linux these are two names; only the matched text changes in each.
        QTest::newRow("decomposed and composed spellings side by side")
            << Contents{{QStringLiteral("Cafe\u0301_x.txt"), "D"}, {QStringLiteral("Caf\u00e9_x.txt"), "C"}}
            << QList<RenameRule>{rule("_x", "_y")}
            << Contents{{QStringLiteral("Cafe\u0301_y.txt"), "D"}, {QStringLiteral("Caf\u00e9_y.txt"), "C"}}
            << "✓ Renamed 2 files successfully";
        QTest::newRow("folders are renamed like files")
            << Contents{{"Photos.2024", "<folder>"}} << QList<RenameRule>{rule("2024", "old")}
            << Contents{{"Photos.old", "<folder>"}} << "✓ Renamed 1 files successfully";
    }
    void runNeverLosesOrReplacesAFile()
    {
        QFETCH(Contents, files);
        QFETCH(QList<RenameRule>, rules);
        QFETCH(Contents, after);
        QFETCH(QString, result);
        FixtureTree tree;
        // The "<folder>" and "<link>" markers build those kinds of entries. The links point at
        // "nowhere", which does not exist.
        for (auto file = files.cbegin(); file != files.cend(); ++file) {
            if (file.value() == "<folder>")
                tree.folder(file.key());
            else if (file.value() == "<link>")
                tree.link(file.key(), tree.path("nowhere"));
            else
                tree.file(file.key(), file.value());
        }
        RenameService service;
        BulkRenameModel model(service);
        useRules(model, rules);
        model.setSourceFolder(tree.root());

        QVERIFY(finishes(model));
        QCOMPARE(contentsOf(tree.root()), after);
        QCOMPARE(*model.renameResult(), result);
        // A result is a failure exactly when it reports errors.
        QCOMPARE(model.resultIsFailure(), result.contains("errors"));
    }

    void renamesNamesThatAreNotUtf8Exactly()
    {
        FixtureTree tree;
        // The byte 0xE9 on its own is not valid UTF-8. The name on disk must keep that byte with
        // the prefix, and the listing must show it in rawName form.
        const QString odd = FixtureTree::rawName("caf\xe9");
        tree.file(odd, QByteArray("bytes"));
        RenameService service;
        BulkRenameModel model(service);
        RenameRule prefix = RenameRule::make(Type::AddPrefix);
        prefix.prefix = "new_";
        useRules(model, {prefix});
        model.setSourceFolder(tree.root());
        QCOMPARE(model.changedCount(), 1);

        QVERIFY(finishes(model));
        QCOMPARE(RawFiles::names(FileName::encode(tree.root())), QList<QByteArray>{"new_caf\xe9"});
        QCOMPARE(model.sourceFiles(), QStringList{FixtureTree::rawName("new_caf\xe9")});
    }

    void caseOnlyRenameAndItsUndo()
    {
        FixtureTree tree;
        tree.file("notes.txt", QByteArray("mine"));
        FakeCaseInsensitiveVolume volume;
        RenameService service;
        BulkRenameModel model(service);
        // Rename calls go through the fake volume, so "notes.txt" and "Notes.txt" name the same
        // entry. The rename must not count that as a collision, and neither must its undo.
        model.setRenameCalls(volume.calls());
        useRules(model, {findReplace("n", "N")});
        model.setSourceFolder(tree.root());

        QVERIFY(finishes(model));
        QCOMPARE(*model.renameResult(), QStringLiteral("✓ Renamed 1 files successfully"));
        QCOMPARE(contentsOf(tree.root()), (Contents{{"Notes.txt", "mine"}}));
        QVERIFY(finishes(model, true));
        QCOMPARE(*model.renameResult(), QStringLiteral("↩ Undid 1 renames"));
        QCOMPARE(contentsOf(tree.root()), (Contents{{"notes.txt", "mine"}}));
    }

    void undoReplaysLastFirstInTheRunsFolder()
    {
        FixtureTree tree;
        tree.file("run/a.txt", QByteArray("A"));
        tree.file("run/b.txt", QByteArray("B"));
        tree.file("other/a.txt", QByteArray("other"));
        RenameService service;
        BulkRenameModel model(service);
        // a.txt becomes x.txt before b.txt takes "a.txt". Undo must go last-first: a.txt back to
        // b.txt, then x.txt to a.txt. Forward order would find a.txt taken.
        useRules(model, {findReplace("a", "x"), findReplace("b", "a")});
        model.setSourceFolder(tree.path("run"));
        QVERIFY(finishes(model));
        QCOMPARE(contentsOf(tree.path("run")), (Contents{{"a.txt", "B"}, {"x.txt", "A"}}));
        QStringList record;
        for (const RenameRecordEntry &entry : model.lastRenamePairs())
            record.append(entry.oldName + " -> " + entry.newName);
        QCOMPARE(record, QStringList({"a.txt -> x.txt", "b.txt -> a.txt"}));

        // Switching to a folder that has its own a.txt shows that undo acts in the run's folder,
        // not the current one.
        model.setSourceFolder(tree.path("other"));
        QVERIFY(finishes(model, true));
        QCOMPARE(*model.renameResult(), QStringLiteral("↩ Undid 2 renames"));
        QVERIFY(!model.resultIsFailure());
        QVERIFY(model.lastRenamePairs().isEmpty());
        QCOMPARE(contentsOf(tree.path("run")), (Contents{{"a.txt", "A"}, {"b.txt", "B"}}));
        QCOMPARE(contentsOf(tree.path("other")), (Contents{{"a.txt", "other"}}));
        // The completion lists the folder chosen now.
        QCOMPARE(model.sourceFiles(), QStringList{"a.txt"});
        QCOMPARE(*model.sourceFolder(), tree.path("other"));
    }

    // Every name stays for one cause of the folder's disk: the result line names it. A rename needs no room and writes
    // nothing, so a full disk and a file size limit never stop one.
    void aFailedRunNamesItsCause_data()
    {
        QTest::addColumn<bool>("undoing");
        QTest::addColumn<int>("cause");
        for (bool undoing : {false, true}) {
            // Every pairing of rename or undo with each cause gets its own row, named after both.
            for (FailingFolder::Cause cause : {FailingFolder::Cause::PermissionDenied, FailingFolder::Cause::ReadOnly})
                QTest::newRow(qPrintable((undoing ? QStringLiteral("undo, ") : QStringLiteral("rename, "))
                                         + FailingFolder::name(cause)))
                    << undoing << int(cause);
        }
    }
    void aFailedRunNamesItsCause()
    {
        QFETCH(bool, undoing);
        QFETCH(int, cause);
        FixtureTree tree;
        FailingFolder failing(FailingFolder::Cause(cause), tree.path("disk"));
        // FailingFolder reports a skip reason when it cannot set up this cause here.
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        tree.file("disk/items/a1", QByteArray("1"));
        tree.file("disk/items/a2", QByteArray("2"));
        RenameService service;
        BulkRenameModel model(service);
        useRules(model, {findReplace("a", "b")});
        model.setSourceFolder(failing.folder());
        // For undo, a successful rename first leaves a record to undo; the folder is made to fail
        // only afterwards.
        if (undoing)
            QVERIFY(finishes(model));
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));

        const bool ended = finishes(model, undoing);
        // The folder is released before any check that could end the test early.
        failing.release();
        QVERIFY(ended);
        const QString said = FailingFolder::sentence(FailingFolder::Cause(cause), false);
        // Both entries fail, and the cause's sentence follows the counts.
        QCOMPARE(
            *model.renameResult(),
            (undoing ? QStringLiteral("Undid 0, 2 could not be restored. ") : QStringLiteral("Renamed 0, 2 errors. "))
                + said);
        QVERIFY(model.resultIsFailure());
    }

    void undoOfAVanishedItemFailsThatEntryOnly()
    {
        FixtureTree tree;
        tree.file("a", QByteArray("A"));
        tree.file("b", QByteArray("B"));
        RenameService service;
        BulkRenameModel model(service);
        RenameRule prefix = RenameRule::make(Type::AddPrefix);
        prefix.prefix = "new_";
        useRules(model, {prefix});
        model.setSourceFolder(tree.root());
        QVERIFY(finishes(model));
        // With new_a gone, undo can restore only new_b to b, yet the whole record is dropped and a
        // second undo is refused.
        QVERIFY(QFile::remove(tree.path("new_a")));

        QVERIFY(finishes(model, true));
        QCOMPARE(*model.renameResult(), QStringLiteral("Undid 1, 1 could not be restored"));
        QVERIFY(model.resultIsFailure());
        QVERIFY(model.lastRenamePairs().isEmpty());
        QCOMPARE(contentsOf(tree.root()), (Contents{{"b", "B"}}));
        QVERIFY(!model.undoLastRename());
    }

    void undoRenamesBackOnlyTheItemItRenamed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another photo took the name") << "replaced";
        QTest::newRow("rewritten in place") << "rewritten";
    }

    void undoRenamesBackOnlyTheItemItRenamed()
    {
        QFETCH(QString, change);
        FixtureTree tree;
        tree.file("run/photo.jpg", QByteArray("mine"));
        RenameService service;
        BulkRenameModel model(service);
        useRules(model, {findReplace("photo", "beach")});
        model.setSourceFolder(tree.path("run"));
        QVERIFY(finishes(model));
        const QString renamed = tree.path("run/beach.jpg");
        // In both rows, what now stands at beach.jpg is not the item the run renamed, so undo must
        // leave it.
        if (change == "replaced") {
            // Renamed on by hand, then another photo copied in under the new name.
            QVERIFY(QFile::rename(renamed, tree.path("run/beach-1.jpg")));
            tree.file("run/beach.jpg", QByteArray("other"));
        } else {
            tree.file("run/beach.jpg", QByteArray("edit"));
            // "edit" and "mine" are both 4 bytes, so the size stays the same. The modified time is
            // moved 60 seconds ahead so it differs from that of the renamed file.
            QVERIFY(FixtureTree::setModified(renamed, QDateTime::currentDateTimeUtc().addSecs(60)));
        }

        QVERIFY(finishes(model, true));
        QCOMPARE(*model.renameResult(), QStringLiteral("Undid 0, 1 could not be restored"));
        QVERIFY(model.resultIsFailure());
        Contents expected{{"beach.jpg", change == "replaced" ? "other" : "edit"}};
        if (change == "replaced")
            expected.insert("beach-1.jpg", "mine");
        QCOMPARE(contentsOf(tree.path("run")), expected);
    }

    // What stands at a listed name when the run comes must be what the listing found there: a folder, a link or an
    // edit in its place is left under its name and said; the entry beside it is renamed.
    void aRunRenamesOnlyTheItemsItListed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArray>("left"); // what stays at the name, as contentsOf() shows it
        QTest::newRow("replaced by a folder") << "folder" << QByteArray("<folder>");
        QTest::newRow("replaced by a link to a file elsewhere") << "link" << QByteArray("<link>");
        QTest::newRow("edited") << "edit" << QByteArray("edited");
    }
    void aRunRenamesOnlyTheItemsItListed()
    {
        QFETCH(QString, change);
        QFETCH(QByteArray, left);
        FixtureTree tree;
        const QString listed = tree.file("run/a.txt", QByteArray("A"));
        tree.file("run/b.txt", QByteArray("B"));
        const QString elsewhere = tree.file("elsewhere/passwd", QByteArray("secret"));
        RenameService service;
        BulkRenameModel model(service);
        useRules(model, {findReplace(".txt", ".md")});
        model.setSourceFolder(tree.path("run"));
        // The listing is taken when the folder is set, before a.txt is replaced.
        QCOMPARE(model.sourceFiles(), (QStringList{"a.txt", "b.txt"}));

        // Removing and then recreating a.txt puts a different entry at the listed name.
        QVERIFY(QFile::remove(listed));
        if (change == u"folder")
            tree.folder("run/a.txt");
        else if (change == u"link")
            tree.link("run/a.txt", elsewhere);
        else
            tree.file("run/a.txt", QByteArray("edited"));
        QVERIFY(finishes(model));
        QCOMPARE(*model.renameResult(),
                 QStringLiteral("Renamed 1, 1 errors. It is no longer the item the preview listed and was left as it "
                                "is."));
        QVERIFY(model.resultIsFailure());
        QCOMPARE(contentsOf(tree.path("run")), (Contents{{"a.txt", left}, {"b.md", "B"}}));
        // The link's target keeps its bytes; the run does not follow the link.
        QCOMPARE(FixtureTree::contents(elsewhere), QByteArray("secret"));
    }

    // A run replaces the undo record also with an empty one: a run in which every rename fails leaves
    // nothing to undo, and the run before can no longer be undone.
    void aRunThatRenamesNothingDropsTheEarlierRecord()
    {
        FixtureTree tree;
        tree.file("a", QByteArray("A"));
        tree.file("b", QByteArray("B"));
        RenameService service;
        BulkRenameModel model(service);
        useRules(model, {findReplace("a", "c")});
        model.setSourceFolder(tree.root());
        QVERIFY(finishes(model));
        QCOMPARE(model.lastRenamePairs().size(), 1);

        useRules(model, {findReplace("c", "b")});
        // The second run tries to turn c into b, which exists. It fails and leaves an empty record
        // in place of the first run's.
        QVERIFY(finishes(model));
        QCOMPARE(*model.renameResult(),
                 QStringLiteral("Renamed 0, 1 errors. An item with the same name is already there."));
        QVERIFY(model.lastRenamePairs().isEmpty());
        QVERIFY(!model.undoLastRename());
        QVERIFY(!model.isRenaming());

        // With every change excluded nothing starts, and the last result stays.
        model.selectNone();
        QCOMPARE(model.changedCount(), 0);
        QVERIFY(!model.performRename());
        QVERIFY(!model.isRenaming());
        QCOMPARE(*model.renameResult(),
                 QStringLiteral("Renamed 0, 1 errors. An item with the same name is already there."));
        QCOMPARE(contentsOf(tree.root()), (Contents{{"c", "A"}, {"b", "B"}}));
    }

    // A run cannot start without a folder, and while one runs, neither a new run nor an undo
    // starts.
    void oneJobAtATime()
    {
        FixtureTree tree;
        tree.file("a", QByteArray("A"));
        RenameService service;
        BulkRenameModel model(service);
        useRules(model, {findReplace("a", "b")});
        QVERIFY(!model.performRename()); // no folder yet
        model.setSourceFolder(tree.root());
        QVERIFY(model.performRename());
        QVERIFY(model.isRenaming());
        QVERIFY(!model.performRename());
        QVERIFY(!model.undoLastRename());
        QSignalSpy finished(&model, &BulkRenameModel::jobFinished);
        QVERIFY(finished.wait(5000));
        QVERIFY(!model.isRenaming());
        QCOMPARE(contentsOf(tree.root()), (Contents{{"b", "A"}}));
    }

    // The run belongs to the service: it goes on without the page that started it, and the model built next
    // shows its folder with the new names, its result and its undo.
    void aModelGoneMidRunLeavesTheRunToItsService()
    {
        FixtureTree tree;
        for (int i = 0; i < 50; ++i)
            tree.file(QStringLiteral("f%1").arg(i), QByteArray("x"));
        RenameService service;
        auto model = std::make_unique<BulkRenameModel>(service);
        RenameRule prefix = RenameRule::make(Type::AddPrefix);
        prefix.prefix = "new_";
        useRules(*model, {prefix});
        model->setSourceFolder(tree.root());
        QVERIFY(model->performRename());
        // The model is destroyed right after the run starts; the wait is on the service's own
        // signal.
        model.reset();
        QSignalSpy ended(&service, &RenameService::runFinished);
        QVERIFY(ended.wait(5000));
        QCOMPARE(service.lastRenamePairs().size(), 50);

        // A model built on the same service takes the folder, listing, result and record from it.
        BulkRenameModel next(service);
        QCOMPARE(next.sourceFolder(), std::optional<QString>(tree.root()));
        QCOMPARE(next.sourceFiles().size(), 50);
        QVERIFY(next.sourceFiles().constFirst().startsWith("new_"));
        QCOMPARE(*next.renameResult(), QStringLiteral("✓ Renamed 50 files successfully"));
        QCOMPARE(next.lastRenamePairs().size(), 50);
    }

    void exclusionsFollowNamesAcrossFolders()
    {
        FixtureTree tree;
        tree.file("one/a.txt");
        tree.file("one/b.txt");
        tree.file("two/b.txt");
        tree.file("two/keep");
        RenameService service;
        BulkRenameModel model(service);
        useRules(model, {findReplace(".txt", ".md")});
        model.setSourceFolder(tree.path("one"));
        // Both .txt names would change, and excluding b.txt leaves one.
        QCOMPARE(model.changedCount(), 2);
        model.toggleExclusion(true, "b.txt");
        QCOMPARE(model.changedCount(), 1);

        // b.txt stays excluded by name in the new folder. keep has no change, so nothing here
        // would change.
        model.setSourceFolder(tree.path("two"));
        QVERIFY(model.isExcluded("b.txt"));
        QCOMPARE(model.changedCount(), 0);
        model.setExcluded("keep", true);
        model.selectNone();
        // After selectNone, b.txt is still excluded, while keep, which the rule does not change,
        // is not.
        QVERIFY(model.isExcluded("b.txt"));
        QVERIFY(!model.isExcluded("keep"));
        model.includeAll();
        QCOMPARE(model.changedCount(), 1);
        QCOMPARE(model.excludedCount(), 0);
    }

    void listingSkipsDotNamesAndSortsByCodePoints()
    {
        FixtureTree tree;
        for (const char *name : {"b", ".hidden", "a", "B", "file10", "file2"})
            tree.file(name);
        RenameService service;
        BulkRenameModel model(service);
        model.setSourceFolder(tree.root());
        // ".hidden" is skipped. Code-point order puts "B" (0x42) before "a" (0x61), and "file10"
        // before "file2" because '1' precedes '2'.
        QCOMPARE(model.sourceFiles(), (QStringList{"B", "a", "b", "file10", "file2"}));
        model.setSourceFolder(tree.path("missing"));
        QVERIFY(model.sourceFiles().isEmpty());
        QCOMPARE(*model.sourceFolder(), tree.path("missing"));
        // An empty folder is ignored, and the last folder stays.
        model.setSourceFolder(QString()); // a cancelled panel
        QCOMPARE(*model.sourceFolder(), tree.path("missing"));
        // join adds a "/" only when the folder does not already end with one.
        QCOMPARE(RenameRun::join("/", "name"), QStringLiteral("/name"));
        QCOMPARE(RenameRun::join("/data/", "name"), QStringLiteral("/data/name"));
        QCOMPARE(RenameRun::join("/data", "name"), QStringLiteral("/data/name"));
    }

    void addRuleEnabling()
    {
        RenameService service;
        BulkRenameModel model(service);
        // A new model starts with one Find & Replace rule whose find text is empty. Another of
        // that type can be added only once the first is filled in.
        QVERIFY(!model.canAddRule(Type::FindReplace));
        RenameRule first = model.rules().constFirst();
        first.find = "x";
        model.setRule(first);
        QVERIFY(model.canAddRule(Type::FindReplace));
        model.addRule(Type::FindReplace);
        QVERIFY(!model.canAddRule(Type::FindReplace));
        const QUuid extension = model.addRule(Type::ChangeExtension);
        RenameRule filled = *model.rule(extension);
        filled.newExt = "txt";
        model.setRule(filled);
        // Even when filled in, a Change Extension rule blocks a second one, while Date Prefix can
        // still be added.
        QVERIFY(!model.canAddRule(Type::ChangeExtension));
        QVERIFY(model.canAddRule(Type::DatePrefix));
        model.removeRule(extension);
        QVERIFY(model.canAddRule(Type::ChangeExtension));

        // gone carries the id of the rule just removed, so setRule finds no match and the count
        // stays at 2.
        RenameRule gone = filled;
        model.setRule(gone); // its rule is gone: nothing happens
        QCOMPARE(model.rules().size(), 2);
        while (!model.rules().isEmpty())
            model.removeRule(model.rules().constFirst().id);
        QVERIFY(model.noEffectRuleIDs().isEmpty());
    }

    void oneDatePerRun()
    {
        FixtureTree tree;
        tree.file("notes.txt");
        RenameService service;
        BulkRenameModel model(service);
        model.setClock([] { return QDate(2026, 4, 16); });
        useRules(model, {RenameRule::make(Type::DatePrefix)});
        model.setSourceFolder(tree.root());
        // The preview uses the clock's date at the time the folder was set.
        QCOMPARE(model.previewPairs().constFirst().renamed, QStringLiteral("2026-04-16_notes.txt"));
        model.setClock([] { return QDate(2026, 4, 17); });
        // The run reads the clock again, so the new names carry the 17th, not the date from the
        // preview.
        QVERIFY(finishes(model));
        QCOMPARE(model.sourceFiles(), QStringList{"2026-04-17_notes.txt"});
    }
};

QUILLMERE_TEST(BulkRenameModelTest)
#include "tst_BulkRenameModel.moc"
