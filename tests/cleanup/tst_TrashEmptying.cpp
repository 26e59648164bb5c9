#include "CleanupHome.h"
#include "DuReference.h"
#include "FileSizeLimit.h"
#include "HistoryMark.h"
#include "MemoryLogSink.h"
#include "TestRegistry.h"

#include "cleanup/CleaningRun.h"
#include "cleanup/CleanupCategoryScan.h"
#include "cleanup/CleanupFileLister.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunControl.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <utility>

namespace {

CleanupCategory scannedTrash(const QString &files)
{
    CleanupCategory category;
    category.id = QStringLiteral("trash");
    category.name = QStringLiteral("Trash");
    category.paths = {files};
    category.checked = true;
    QList<CleanupCategory> scanned{category};
    CleanupCategoryScan::recordFolders(scanned);
    return scanned.constFirst();
}

QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QDateTime longAgo()
{
    return QDateTime::currentDateTimeUtc().addDays(-2);
}

int filesBelow(const QString &folder)
{
    int count = 0;
    for (QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories); it.hasNext();
         it.next())
        ++count;
    return count;
}

} // namespace

// What other Trash tools read after Smart Cleanup empties the Trash or a part of it: no record without its item,
// no directorysizes line whose size no longer tells.
class TrashEmptyingTest : public QObject
{
    Q_OBJECT

private:
    struct Emptying {
        CleanupHome home;
        CleaningRun::Snapshot snapshot;

        Emptying()
        {
            snapshot.trashFiles = home.trashFiles();
            snapshot.trashInfo = home.path(".local/share/Trash/info");
        }
        QString trash(const QString &relative) const { return home.path(".local/share/Trash/" + relative); }
        QString record(const QString &entry, const QDateTime &written = longAgo())
        {
            const QString path = home.tree.file(".local/share/Trash/info/" + entry + ".trashinfo",
                                                QByteArray("[Trash Info]\nPath=/somewhere\n"));
            FixtureTree::setModified(path, written);
            return path;
        }
        // The Trash category, whole or with the listed files of these names chosen.
        void check(const QStringList &chosenNames)
        {
            const CleanupCategory trash = scannedTrash(home.trashFiles());
            snapshot.categories = {trash};
            const QList<CleanupPreviewEntry> entries = CleanupFileLister::list(trash, QDateTime::currentDateTimeUtc());
            snapshot.previews.insert(trash.id, entries);
            for (const CleanupPreviewEntry &entry : entries) {
                if (chosenNames.contains(entry.name))
                    snapshot.chosenPaths[trash.id].insert(entry.path);
            }
        }
    };

private Q_SLOTS:
    void emptyingWholeRemovesRecordsWithoutItems_data()
    {
        QTest::addColumn<QString>("ghost");      // what info/ghost.trashinfo is
        QTest::addColumn<QString>("how");        // how the run goes
        QTest::addColumn<QStringList>("records"); // what info/ holds afterwards
        const QStringList notes{"notes.txt"};
        const QStringList ghost{"ghost.trashinfo", "notes.txt"};
        QTest::newRow("settled record without item") << "record" << "whole" << notes;
        QTest::newRow("record written a moment ago") << "young record" << "whole" << ghost;
        QTest::newRow("link named as a record") << "link" << "whole" << ghost;
        QTest::newRow("folder named as a record") << "folder" << "whole" << ghost;
        QTest::newRow("only chosen files removed")
                << "record" << "chosen" << QStringList{"ghost.trashinfo", "kept.txt.trashinfo", "notes.txt"};
        QTest::newRow("stop asked for during the last entry") << "record" << "stopped" << ghost;
        QTest::newRow("files folder replaced since the scan")
                << "record" << "swapped"
                << QStringList{"a.txt.trashinfo", "ghost.trashinfo", "kept.txt.trashinfo", "notes.txt"};
    }
    void emptyingWholeRemovesRecordsWithoutItems()
    {
        QFETCH(QString, ghost);
        QFETCH(QString, how);
        QFETCH(QStringList, records);
        Emptying emptying;
        const QString item = emptying.home.tree.file(".local/share/Trash/files/a.txt", 5000);
        emptying.record("a.txt");
        const QString kept = emptying.home.tree.file(".local/share/Trash/files/kept.txt", 10);
        emptying.record("kept.txt");
        // Not a record: another tool's file in info/ stays whatever happens.
        emptying.home.tree.file(".local/share/Trash/info/notes.txt", QByteArray("mine"));
        const QString target = emptying.home.tree.file("Documents/target.trashinfo", QByteArray("[Trash Info]\n"));
        if (ghost == "record")
            emptying.record("ghost");
        else if (ghost == "young record")
            emptying.record("ghost", QDateTime::currentDateTimeUtc());
        else if (ghost == "link")
            FixtureTree::setModified(emptying.home.tree.link(".local/share/Trash/info/ghost.trashinfo", target),
                                     longAgo());
        else
            FixtureTree::setModified(emptying.home.tree.folder(".local/share/Trash/info/ghost.trashinfo"), longAgo());
        emptying.home.tree.file(".local/share/Trash/directorysizes", QByteArray("4096 1 ghost\n4096 2 elsewhere\n"));

        emptying.check(how == "chosen" ? QStringList{"a.txt"} : QStringList());
        if (how == "swapped") {
            QVERIFY(QDir().rename(emptying.home.trashFiles(), emptying.trash("files.old")));
            QVERIFY(QDir().mkdir(emptying.home.trashFiles()));
        }
        const qint64 freed = DuReference::ownBlocks(item) + (how == "chosen" ? 0 : DuReference::ownBlocks(kept));
        // Asked for while the worker counts before the last entry: that entry still goes, nothing after it.
        RunControl control;
        int steps = 0;
        if (how == "stopped")
            RunControl::setStepHook([&] {
                if (++steps == 2)
                    control.requestStop();
            });
        const CleaningRun::Result result = CleaningRun::run(emptying.snapshot, &control);
        RunControl::setStepHook({});

        QCOMPARE(namesIn(emptying.trash("info")), records);
        QVERIFY(FixtureTree::exists(target));
        const bool ghostGone = !records.contains("ghost.trashinfo");
        QCOMPARE(FixtureTree::contents(emptying.trash("directorysizes")),
                 ghostGone ? QByteArray("4096 2 elsewhere\n") : QByteArray("4096 1 ghost\n4096 2 elsewhere\n"));
        if (how == "swapped") {
            QVERIFY(!result.success());
            QCOMPARE(namesIn(emptying.trash("files.old")), QStringList({"a.txt", "kept.txt"}));
            return;
        }
        QVERIFY(result.success());
        QCOMPARE(namesIn(emptying.home.trashFiles()), how == "chosen" ? QStringList{"kept.txt"} : QStringList());
        // The records that went are no figure: what was freed is the items' blocks.
        QCOMPARE(result.bytesRemoved, freed);
    }

    // A quit while a big trashed folder is deleted for good stops between two of its entries: the rest stays in the
    // Trash with its record, no size line tells the old size, the progress has counted within the folder, and the
    // history says what went and that the run was cut short.
    void aStopWithinATrashedFolderLeavesTheRestInTheTrash_data()
    {
        QTest::addColumn<int>("stopAfter");  // entries of the folder removed when the stop comes
        QTest::addColumn<int>("filesLeft");  // of 40
        QTest::addColumn<int>("foldersLeft"); // of 2
        QTest::newRow("after its first file") << 1 << 39 << 2;
        // 20 files and their folder, then 4 files of the next.
        QTest::newRow("in its second folder") << 25 << 16 << 1;
    }
    void aStopWithinATrashedFolderLeavesTheRestInTheTrash()
    {
        QFETCH(int, stopAfter);
        QFETCH(int, filesLeft);
        QFETCH(int, foldersLeft);
        Emptying emptying;
        for (const QString &part : {QStringLiteral("one"), QStringLiteral("two")}) {
            for (int i = 0; i < 20; ++i)
                emptying.home.tree.file(QStringLiteral(".local/share/Trash/files/Big/%1/f%2").arg(part).arg(i), 3000);
        }
        const QString big = emptying.home.trashFiles() + "/Big";
        const QString record = emptying.record("Big");
        emptying.home.tree.file(".local/share/Trash/directorysizes", QByteArray("172032 1 Big\n4096 2 elsewhere\n"));
        const qint64 sizeBefore = DuReference::size(big);
        emptying.check({});
        MemoryLogSink log;
        const HistoryMark mark;

        // The first count comes before the folder, each further one after one of its entries went.
        RunControl control;
        int steps = 0;
        RunControl::setStepHook([&] {
            if (++steps == stopAfter + 1)
                control.requestStop();
        });
        const CleaningRun::Result result = CleaningRun::run(emptying.snapshot, &control);
        RunControl::setStepHook({});

        QCOMPARE(filesBelow(big), filesLeft);
        QCOMPARE(namesIn(big).size(), foldersLeft);
        QVERIFY(FixtureTree::exists(record));
        QCOMPARE(FixtureTree::contents(emptying.trash("directorysizes")), QByteArray("4096 2 elsewhere\n"));
        QCOMPARE(result.removedCount, 0);
        QCOMPARE(result.failedCount, 0);
        QCOMPARE(result.partlyRemoved, big);
        QCOMPARE(result.bytesRemoved, sizeBefore - DuReference::size(big));
        QVERIFY(result.bytesRemoved > 0);
        QVERIFY(!result.complete());
        // Counted within the folder: its entries as each of its folders was listed, and those that went.
        QCOMPARE(control.done(), stopAfter);
        QCOMPARE(control.total(), 1 + 2 + 20 * (3 - foldersLeft));

        CleaningRun::record(result);
        QVERIFY(QTest::qWaitFor([&] { return !mark.newer().isEmpty(); }, 5000));
        const HistoryEntry entry = mark.newer().constFirst();
        QVERIFY(!entry.success);
        QCOMPARE(entry.bytesAffected, result.bytesRemoved);
        QCOMPARE(entry.detail, std::optional<QString>("Trash. Part of " + big
                                                      + " was removed before Quillmere quit; the rest of it stays in "
                                                        "the Trash"));
    }

    void removalInsideATrashedFolderDropsItsSizeLine_data()
    {
        QTest::addColumn<QString>("chosen"); // below files/
        QTest::addColumn<QByteArray>("sizes"); // directorysizes afterwards
        const QByteArray elsewhere("4096 3 elsewhere\n");
        const QByteArray odd("8192 2 My%20Folder%20%C3%A9\n");
        const QByteArray project("12288 1 Project\n");
        QTest::newRow("file inside a trashed folder") << "Project/notes.txt" << odd + elsewhere;
        QTest::newRow("file deep inside a trashed folder") << "Project/src/deep/main.c" << odd + elsewhere;
        QTest::newRow("file inside a folder whose name is escaped") << "My Folder é/a.txt" << project + elsewhere;
        QTest::newRow("trashed file itself") << "loose.txt" << project + odd + elsewhere;
    }
    void removalInsideATrashedFolderDropsItsSizeLine()
    {
        QFETCH(QString, chosen);
        QFETCH(QByteArray, sizes);
        Emptying emptying;
        const QStringList files{"Project/notes.txt", "Project/src/deep/main.c", "Project/README",
                                "My Folder é/a.txt", "My Folder é/b.txt", "loose.txt"};
        for (const QString &file : files)
            emptying.home.tree.file(".local/share/Trash/files/" + file, 3000);
        for (const QString &entry : QStringList{"Project", "My Folder é", "loose.txt"})
            emptying.record(entry);
        emptying.home.tree.file(".local/share/Trash/directorysizes",
                                QByteArray("12288 1 Project\n8192 2 My%20Folder%20%C3%A9\n4096 3 elsewhere\n"));
        const QString path = emptying.home.trashFiles() + u'/' + chosen;
        const qint64 freed = DuReference::ownBlocks(path);

        emptying.check({chosen.section(u'/', -1)});
        const CleaningRun::Result result = CleaningRun::run(emptying.snapshot);
        QVERIFY(result.success());
        QCOMPARE(result.removedCount, 1);
        QCOMPARE(result.bytesRemoved, freed);
        QVERIFY(!FixtureTree::exists(path));
        QCOMPARE(FixtureTree::contents(emptying.trash("directorysizes")), sizes);
        // The trashed folder and its record stay: it can still be put back, less the file.
        const QString entry = chosen.section(u'/', 0, 0);
        const QStringList records = namesIn(emptying.trash("info"));
        QCOMPARE(records.contains(entry + ".trashinfo"), entry != chosen);
        QCOMPARE(records.size(), entry != chosen ? 3 : 2);
        QCOMPARE(namesIn(emptying.home.trashFiles()).size(), entry != chosen ? 3 : 2);
    }

    // directorysizes is replaced only by a whole new copy: one the disk does not take (a size limit stands in for a
    // full disk) leaves the old file byte for byte and nothing beside it, and is logged; the removal itself stands.
    void directorySizesTheDiskDoesNotTakeStaysAsItWas()
    {
        Emptying emptying;
        emptying.home.tree.file(".local/share/Trash/files/Project/notes.txt", 3000);
        emptying.home.tree.file(".local/share/Trash/files/Project/README", 3000);
        emptying.record("Project");
        QByteArray sizes("12288 1 Project\n");
        for (int i = 0; i < 64; ++i)
            sizes += "4096 " + QByteArray::number(i) + " elsewhere" + QByteArray::number(i) + '\n';
        QVERIFY(sizes.size() > 1024);
        const QString sizesPath = emptying.home.tree.file(".local/share/Trash/directorysizes", sizes);
        emptying.check({"notes.txt"});
        MemoryLogSink log;
        CleaningRun::Result result;
        {
            const FileSizeLimit limit(512);
            QVERIFY(limit.isSet());
            result = CleaningRun::run(emptying.snapshot);
        }
        QVERIFY(result.success());
        QCOMPARE(result.removedCount, 1);
        QVERIFY(!FixtureTree::exists(emptying.trash("files/Project/notes.txt")));
        QCOMPARE(FixtureTree::contents(sizesPath), sizes);
        QCOMPARE(namesIn(emptying.trash("")), (QStringList{"directorysizes", "files", "info"}));
        QVERIFY(log.contains("[Cleanup] The Trash's folder sizes were left as they were: Couldn't write " + sizesPath));
    }

    // Two copies of the program emptying one Trash: what the other took before its turn is done, no failure, and
    // counts no bytes here.
    void entriesAnotherCopyRemovedFirstAreNoFailure()
    {
        Emptying emptying;
        const QString mine = emptying.home.tree.file(".local/share/Trash/files/a.txt", 5000);
        emptying.home.tree.file(".local/share/Trash/files/dir/inner/x.bin", 9000);
        emptying.home.tree.file(".local/share/Trash/files/b.txt", 7000);
        for (const QString &entry : QStringList{"a.txt", "dir", "b.txt"})
            emptying.record(entry);
        const qint64 freed = DuReference::ownBlocks(mine);
        emptying.check({});

        RunControl control;
        bool taken = false;
        RunControl::setStepHook([&] {
            if (std::exchange(taken, true))
                return;
            QVERIFY(QDir(emptying.trash("files/dir")).removeRecursively());
            QVERIFY(QFile::remove(emptying.trash("files/b.txt")));
            QVERIFY(QFile::remove(emptying.trash("info/dir.trashinfo")));
            QVERIFY(QFile::remove(emptying.trash("info/b.txt.trashinfo")));
        });
        const CleaningRun::Result result = CleaningRun::run(emptying.snapshot, &control);
        RunControl::setStepHook({});
        QVERIFY(taken);
        QVERIFY(result.success());
        QCOMPARE(result.removedCount, 1);
        QCOMPARE(result.goneCount, 2);
        QCOMPARE(result.failedCount, 0);
        QCOMPARE(result.bytesRemoved, freed);
        QCOMPARE(namesIn(emptying.home.trashFiles()), QStringList());
        QCOMPARE(namesIn(emptying.trash("info")), QStringList());
    }
};

QUILLMERE_TEST(TrashEmptyingTest)
#include "tst_TrashEmptying.moc"
