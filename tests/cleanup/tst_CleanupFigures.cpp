// Every figure Smart Cleanup shows for a row is what a clean of it removes, checked against `du -sk` of what moved:
// the row, its preview's captions, "Selected", the Clean button, the confirmation and the result. A Trash holding only
// what its owner cannot read, or only a link, keeps its row and can be emptied; links count; a file's name counts in
// full when the folder holding its other name could not move.

#include "FakeTrash.h"
#include "RealCleanupHome.h"
#include "TestRegistry.h"
#include "Unprivileged.h"

#include "cleanup/CleanupCategoryCard.h"
#include "cleanup/CleanupCheckBox.h"
#include "cleanup/CleanupViewModel.h"
#include "cleanup/SmartCleanupView.h"
#include "foundation/FormatBytes.h"
#include "foundation/StatLabel.h"
#include "platform/JobPools.h"

#include <QAbstractButton>
#include <QToolButton>
#include <QLocale>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace {

// A link whose target is too long to live in its inode: it takes a block of its own.
QString longTarget(int i)
{
    return QStringLiteral("/nowhere/%1/").arg(i) + QString(300, u'x');
}

} // namespace

class CleanupFiguresTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void aTrashItsOwnerCannotReadKeepsItsRowAndIsEmptied_data()
    {
        QTest::addColumn<QString>("holds");
        QTest::addColumn<QString>("mode"); // of the trashed tree, in octal
        QTest::newRow("a tree at 0000") << "tree" << "0000";
        QTest::newRow("a tree at 0444") << "tree" << "0444";
        QTest::newRow("a tree at 0200") << "tree" << "0200";
        QTest::newRow("a long link") << "link" << "";
        QTest::newRow("a dangling link") << "dangling link" << "";
    }

    void aTrashItsOwnerCannotReadKeepsItsRowAndIsEmptied()
    {
        QFETCH(QString, holds);
        QFETCH(QString, mode);
        RealCleanupHome home;
        const QString entry = home.trashFiles() + "/entry";
        if (holds == "tree") {
            home.tree.file(".local/share/Trash/files/entry/lib/x.js", 30000);
            home.tree.file(".local/share/Trash/files/entry/readme", 5000);
        } else {
            home.tree.link(".local/share/Trash/files/entry", holds == "link" ? longTarget(0) : home.path("gone"));
        }
        home.tree.file(".local/share/Trash/info/entry.trashinfo", QByteArray("[Trash Info]\n"));
        const qint64 held = DuReference::size(entry);
        // What its owner sees of it: a tree's own blocks, or the whole link.
        const qint64 seen = holds == "tree" ? DuReference::ownBlocks(entry) : held;
        QVERIFY(Unprivileged::handOver(FileName::encode(home.tree.root())));
        if (!mode.isEmpty())
            QVERIFY(::chmod(FileName::encode(entry).constData(), mode_t(mode.toUInt(nullptr, 8))) == 0);

        // The child that drops root's rights starts its own workers.
        JobPools::blocking().waitForDone();
        const Unprivileged::Outcome outcome = Unprivileged::run([&]() -> QByteArray {
            const std::optional<CleanupCategory> trash = home.row("trash");
            if (!trash)
                return "no Trash row";
            if (trash->size != seen || trash->fileCount < 1)
                return "the row says " + QByteArray::number(trash->size) + " bytes in " +
                       QByteArray::number(trash->fileCount) + " items, its owner sees " + QByteArray::number(seen);
            const CleaningRun::Result result = home.clean({*trash});
            if (!result.success() || result.removedCount != 1)
                return "not emptied: " + RealCleanupHome::failures(result);
            if (result.bytesRemoved != held)
                return "counted " + QByteArray::number(result.bytesRemoved) + ", freed " + QByteArray::number(held);
            return {};
        });
        if (!outcome.ran)
            QSKIP(outcome.why.constData());
        QVERIFY2(outcome.failure.isEmpty(), outcome.failure.constData());
        QCOMPARE(RealCleanupHome::entriesOf(home.trashFiles()), QStringList());
        QCOMPARE(RealCleanupHome::entriesOf(home.trashInfo()), QStringList());
    }

    void aWholeCategoryCountsEveryEntryButBareFolders_data()
    {
        QTest::addColumn<QStringList>("files");   // below the yarn cache
        QTest::addColumn<QStringList>("links");   // long links
        QTest::addColumn<QStringList>("folders"); // holding nothing
        QTest::addColumn<bool>("fifo");
        QTest::addColumn<bool>("listed");
        QTest::newRow("a folder of 2,000 long links") << QStringList{} << QStringList{"v6/links/l%1"} << QStringList{}
                                                      << false << true;
        QTest::newRow("long links beside a file") << QStringList{"v6/a.tgz"} << QStringList{"v6/.bin/l%1"}
                                                  << QStringList{} << false << true;
        QTest::newRow("files beside bare folders")
            << QStringList{"v6/a.tgz", "index/b"} << QStringList{} << QStringList{"tmp", "v6/tmp/x/y"} << false << true;
        // Nothing of any size: no row reads "0 B".
        QTest::newRow("only a FIFO") << QStringList{} << QStringList{} << QStringList{} << true << false;
        QTest::newRow("only bare folders") << QStringList{} << QStringList{} << QStringList{"tmp/a", "v6/b"} << false
                                           << false;
    }

    void aWholeCategoryCountsEveryEntryButBareFolders()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, links);
        QFETCH(QStringList, folders);
        QFETCH(bool, fifo);
        QFETCH(bool, listed);
        RealCleanupHome home;
        const QString yarn = home.tree.folder(".cache/yarn");
        for (const QString &file : files)
            home.tree.file(".cache/yarn/" + file, 9000);
        for (const QString &link : links) {
            for (int i = 0; i < (files.isEmpty() ? 2000 : 20); ++i)
                home.tree.link(".cache/yarn/" + link.arg(i), longTarget(i));
        }
        for (const QString &folder : folders)
            home.tree.folder(".cache/yarn/" + folder);
        if (fifo)
            home.tree.fifo(".cache/yarn/pipe");
        // What a whole clean moves: every entry, a bare folder counting nothing.
        QStringList moved;
        for (const QString &path : RealCleanupHome::entriesOf(yarn)) {
            if (!RealCleanupHome::holdsOnlyFolders(path))
                moved.append(path);
        }
        const qint64 held = DuReference::total(moved);

        const std::optional<CleanupCategory> row = home.row("npm-cache");
        QCOMPARE(row.has_value(), listed);
        if (!listed)
            return;
        QCOMPARE(row->size, held);
        const CleaningRun::Result result = home.clean({*row});
        QVERIFY2(result.success(), RealCleanupHome::failures(result).constData());
        QCOMPARE(result.bytesRemoved, held);
        QCOMPARE(RealCleanupHome::entriesOf(yarn), QStringList());
    }

    // A row counts regular files and shows while it holds bytes: a cache of one short link (its target kept in its
    // inode) has none and no row. Only the Trash keeps a row for links alone, to be emptied.
    void aCategoryOfOneLinkHasNoRowButTheTrash_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("link");
        QTest::newRow("browser cache") << "browser-cache" << ".cache/google-chrome/SingletonLock";
        QTest::newRow("yarn cache") << "npm-cache" << ".cache/yarn/.bin";
        QTest::newRow("Trash") << "trash" << ".local/share/Trash/files/shortcut";
    }
    void aCategoryOfOneLinkHasNoRowButTheTrash()
    {
        QFETCH(QString, id);
        QFETCH(QString, link);
        RealCleanupHome home;
        QVERIFY(!home.tree.link(link, QStringLiteral("host-1234")).isEmpty());
        const std::optional<CleanupCategory> row = home.row(id);
        QCOMPARE(row.has_value(), id == "trash");
        if (row) {
            QCOMPARE(row->size, 0);
            QCOMPARE(row->fileCount, 1);
        }
        // A file beside it brings the row, counting the file alone.
        home.tree.file(link.section(u'/', 0, -2) + QStringLiteral("/data_1"), 5000);
        const std::optional<CleanupCategory> withFile = home.row(id);
        QVERIFY(withFile);
        QVERIFY(withFile->size > 0);
        QCOMPARE(withFile->fileCount, id == "trash" ? 2 : 1);
    }

    // Ticking a row chooses every file its preview lists, and the clean takes those files only: a link the preview
    // never listed stays. "Selected", the Clean button, the confirmation and the result give what the chosen files
    // free; the row keeps the category's own measure (its folders and links too).
    void aTickedRowCleansItsListedFilesAndEachFigureSaysWhatTheyFree_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("npm and yarn caches")
            << "npm-cache"
            << QStringList{".npm/_cacache/content-v2/sha512/ab/cd/0001", ".npm/_cacache/content-v2/sha512/ef/01/0002",
                           ".npm/_cacache/index-v5/12/34/abcd", ".npm/_cacache/tmp/", ".cache/yarn/v6/npm-a-1.0/p.json",
                           ".cache/yarn/v6/npm-b-2.0/node_modules/b/index.js", ".cache/yarn/v6/.tmp/"};
        QTest::newRow("browser cache") << "browser-cache"
                                       << QStringList{".cache/google-chrome/Default/Cache/Cache_Data/f_000001",
                                                      ".cache/google-chrome/Default/Code Cache/js/index",
                                                      ".cache/mozilla/firefox/x.default/cache2/entries/AB12"};
    }

    void aTickedRowCleansItsListedFilesAndEachFigureSaysWhatTheyFree()
    {
        QFETCH(QString, id);
        QFETCH(QStringList, files);
        RealCleanupHome home;
        QStringList listed;
        for (int i = 0; i < files.size(); ++i) {
            if (files.at(i).endsWith(u'/'))
                home.tree.folder(files.at(i));
            else
                listed.append(home.tree.file(files.at(i), 20000 + 7000 * i));
        }
        // Beside the first file: a link, which no preview lists.
        const QString link =
            home.tree.link(files.constFirst().section(u'/', 0, -2) + QStringLiteral("/link"), longTarget(0));
        CleanupViewModel model;
        model.setClock([&home] { return home.now; });
        SmartCleanupView view(model);
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
        const std::optional<CleanupCategory> row = model.category(id);
        QVERIFY(row);
        QStringList moved;
        for (const QString &folder : row->paths) {
            for (const QString &entry : RealCleanupHome::entriesOf(folder)) {
                if (!RealCleanupHome::holdsOnlyFolders(entry))
                    moved.append(entry);
            }
        }
        const qint64 rowBytes = DuReference::total(moved);
        const qint64 chosenBytes = DuReference::total(listed);
        QVERIFY(rowBytes > chosenBytes);
        const QString figure = formatBytes(chosenBytes);

        CleanupCategoryCard *card = view.card(id);
        QCOMPARE(card->sizeText(), formatBytes(rowBytes));
        QTest::mouseClick(card->checkBox(), Qt::LeftButton);
        QTest::mouseClick(card->previewButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return model.selectedFilePaths().value(id).size() == listed.size(); }, 5000));
        QCOMPARE(model.totalSelectedBytes(), chosenBytes);
        QCOMPARE(card->selectedFilesText(), QStringLiteral("%1 selected \u00b7 ").arg(listed.size()) + figure);
        QCOMPARE(card->selectionCaption(), QStringLiteral("Only %1 selected files will be deleted").arg(listed.size()));
        QCOMPARE(card->sizeText(), formatBytes(rowBytes));
        QCOMPARE(view.selectedStat()->value(), figure);
        QCOMPARE(view.cleanButtonText(), "Clean " + figure);
        QVERIFY(view.confirmationMessage().contains(QLatin1String("\n\nTotal: ") + figure));

        QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
        model.clean();
        QVERIFY(finished.wait(10000));
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
        QCOMPARE(model.lastCleanResult()->bytesRemoved, chosenBytes);
        QCOMPARE(model.lastCleanResult()->removedCount, listed.size());
        QVERIFY2(view.cleanResultText().startsWith("Cleaned " + figure + QStringLiteral(" \u00b7 ")),
                 qPrintable(view.cleanResultText()));
        for (const QString &file : std::as_const(listed))
            QVERIFY(!FixtureTree::exists(file));
        QVERIFY(FixtureTree::exists(link));
        QVERIFY(model.category(id)); // the link still holds a block
    }

    // A ticked Trash deletes for good only the files its preview listed: a link, the trashed folder that held a file
    // and its record stay. Every figure is what those files free.
    void aTickedTrashDeletesOnlyItsListedFiles()
    {
        RealCleanupHome home;
        const QString log = home.tree.file(".local/share/Trash/files/old.log", 30000);
        const QString notes = home.tree.file(".local/share/Trash/files/project/notes.txt", 50000);
        const QString shortcut = home.tree.link(".local/share/Trash/files/shortcut", longTarget(1));
        for (const char *entry : {"old.log", "project", "shortcut"})
            home.tree.file(QStringLiteral(".local/share/Trash/info/%1.trashinfo").arg(QLatin1String(entry)),
                           QByteArray("[Trash Info]\n"));
        const QString figure = formatBytes(DuReference::total({log, notes}));
        CleanupViewModel model;
        model.setClock([&home] { return home.now; });
        SmartCleanupView view(model);
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitFor([&] { return !model.isScanning(); }, 10000));
        QVERIFY(model.category("trash"));

        model.setReviewed("trash", true);
        CleanupCategoryCard *card = view.card("trash");
        QTest::mouseClick(card->checkBox(), Qt::LeftButton);
        QTest::mouseClick(card->previewButton(), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return model.selectedFilePaths().value("trash").size() == 2; }, 5000));
        QCOMPARE(card->selectionCaption(), "Only 2 selected files will be deleted");
        QCOMPARE(view.selectedStat()->value(), figure);
        QCOMPARE(view.cleanButtonText(), "Clean " + figure);
        QVERIFY(view.confirmationMessage().contains(QLatin1String("\n\nTotal: ") + figure));

        QSignalSpy finished(&model, &CleanupViewModel::cleanFinished);
        model.clean();
        QVERIFY(finished.wait(10000));
        QCOMPARE(model.lastCleanResult()->removedCount, 2);
        QVERIFY(model.lastCleanResult()->success());
        QCOMPARE(formatBytes(model.lastCleanResult()->bytesRemoved), figure);
        QVERIFY(!FixtureTree::exists(log) && !FixtureTree::exists(notes));
        QVERIFY(FixtureTree::exists(shortcut));
        QCOMPARE(RealCleanupHome::entriesOf(home.trashFiles()),
                 QStringList({home.trashFiles() + "/project", home.trashFiles() + "/shortcut"}));
        QCOMPARE(RealCleanupHome::entriesOf(home.trashInfo()),
                 QStringList({home.trashInfo() + "/project.trashinfo", home.trashInfo() + "/shortcut.trashinfo"}));
    }

    // A folder moved whole counts its files when it has moved: one it could not move counts nothing, so another name
    // of a file in it still counts in full when that name moves.
    void aNameCountsInFullWhenTheFolderHoldingItsOtherNameStayed_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::newRow("another file system mounted below the folder") << "mount";
        QTest::newRow("the Trash refuses the folder") << "trash";
        QTest::newRow("the folder moves too") << "";
    }

    void aNameCountsInFullWhenTheFolderHoldingItsOtherNameStayed()
    {
        QFETCH(QString, refusal);
        RealCleanupHome home;
        const QString profile = home.tree.folder(".cache/google-chrome/Default");
        const QString data = home.tree.file(".cache/google-chrome/Default/Cache/data_1", 1 << 20);
        home.tree.file(".cache/google-chrome/Default/Cache/data_2", 200000);
        const QString name = home.tree.hardLink(".cache/yarn/v6/pkg.tgz", data);
        QVERIFY(!name.isEmpty());
        std::unique_ptr<MountedFolder> disk;
        std::unique_ptr<FakeTrash> trash;
        if (refusal == "mount") {
            disk = std::make_unique<MountedFolder>(home.tree.folder(".cache/google-chrome/Default/disk"));
            if (!disk->isMounted())
                QSKIP(disk->why().constData());
        } else if (refusal == "trash") {
            trash = std::make_unique<FakeTrash>();
            trash->setTrashFolder(home.path(".local/share/Trash"));
            trash->setFailingPaths({profile});
        }
        const std::optional<CleanupCategory> browser = home.row("browser-cache");
        const std::optional<CleanupCategory> packages = home.row("npm-cache");
        QVERIFY(browser && packages);
        const qint64 moved = DuReference::total(refusal.isEmpty() ? QStringList{profile, name} : QStringList{name});

        // The browser cache goes first: its folder moves whole, or stays, before the other name's turn.
        const CleaningRun::Result result = home.clean({*browser, *packages}, {{packages->id, {name}}});
        QCOMPARE(result.failedCount, refusal.isEmpty() ? 0 : 1);
        QCOMPARE(result.bytesRemoved, moved);
        QCOMPARE(FixtureTree::exists(profile), !refusal.isEmpty());
        QVERIFY(!FixtureTree::exists(name));
    }
};

QUILLMERE_TEST(CleanupFiguresTest)
#include "tst_CleanupFigures.moc"
