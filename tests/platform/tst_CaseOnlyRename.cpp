/*
 * Tests CaseOnlyRename::rename, which changes only the letter case of a name. On a
 * FakeCaseInsensitiveVolume the recorded renames show a direct rename first, then a move to a
 * temporary "(renaming)" name and on to the new one. Other cases check that another item under the
 * new name is refused with EEXIST, that a failed step puts the old name back, that a taken
 * temporary name is passed over, and that temporary names are shortened to fit one 255-byte
 * component. The last case runs only where the temporary folder really ignores case.
 */
#include "FakeCaseInsensitiveVolume.h"
#include "FixtureTree.h"
#include "RawFiles.h"
#include "TestRegistry.h"

#include "platform/CaseOnlyRename.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"

#include <QTest>

#include <cerrno>
#include <unistd.h>

class CaseOnlyRenameTest : public QObject
{
    Q_OBJECT

private:
    // Every entry under the tree with its contents, compared before and after to show that a
    // refused or failed rename changed nothing.
    static QMap<QByteArray, QByteArray> snapshot(const FixtureTree &tree)
    {
        return RawFiles::snapshot(FileName::encode(tree.root()));
    }

private Q_SLOTS:
    void changesOnlyTheCaseOnAVolumeThatIgnoresIt_data()
    {
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false;
        QTest::newRow("folder") << true;
    }
    void changesOnlyTheCaseOnAVolumeThatIgnoresIt()
    {
        QFETCH(bool, folder);
        FixtureTree tree;
        const QString source = folder ? tree.folder("notes") : tree.file("notes", QByteArray("mine"));
        if (folder)
            tree.file("notes/inner.txt", QByteArray("inner"));
        // Keeping the inode shows the same item ends up under the new name, not a copy of it.
        const quint64 inode = FileStatus::of(source).inode;
        FakeCaseInsensitiveVolume volume;

        // volume.calls() routes the rename through the fake volume that ignores case; the
        // two-argument form uses the real file system.
        const MoveOutcome outcome = CaseOnlyRename::rename(source, tree.path("Notes"), volume.calls());
        QVERIFY2(outcome.ok, qPrintable(outcome.message));
        QCOMPARE(RawFiles::names(FileName::encode(tree.root())), QList<QByteArray>{"Notes"});
        QCOMPARE(FileStatus::of(tree.path("Notes")).inode, inode);
        QCOMPARE(volume.renames(), (QStringList{"notes -> Notes", "notes -> notes (renaming)",
                                                "notes (renaming) -> Notes"}));
    }

    // On the fake volume "B.txt" matches the existing "b.txt", which is a different item, so the
    // rename is refused with EEXIST.
    void anotherItemUnderTheNameIsNeverReplaced()
    {
        FixtureTree tree;
        const QString source = tree.file("a.txt", QByteArray("a"));
        tree.file("b.txt", QByteArray("b"));
        const auto before = snapshot(tree);
        FakeCaseInsensitiveVolume volume;

        const MoveOutcome outcome = CaseOnlyRename::rename(source, tree.path("B.txt"), volume.calls());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, EEXIST);
        QCOMPARE(snapshot(tree), before);
    }

    void aHardLinkUnderTheNameIsAnError()
    {
        FixtureTree tree;
        const QString source = tree.file("notes.txt", QByteArray("mine"));
        // A hard link makes "Notes.txt" a second name for the same file; that still counts as a
        // name already taken.
        QCOMPARE(::link(FileName::encode(source).constData(), FileName::encode(tree.path("Notes.txt")).constData()),
                 0);
        const auto before = snapshot(tree);

        const MoveOutcome outcome = CaseOnlyRename::rename(source, tree.path("Notes.txt"));
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, EEXIST);
        QCOMPARE(snapshot(tree), before);
    }

    void aFailedSecondStepGivesTheOldNameBack()
    {
        FixtureTree tree;
        const QString source = tree.file("notes.txt", QByteArray("mine"));
        const auto before = snapshot(tree);
        FakeCaseInsensitiveVolume volume;
        // The third rename is temporary name to new name, so it is the one that fails here, and
        // the code must rename the temporary name back.
        volume.failRename(3, EIO);

        const MoveOutcome outcome = CaseOnlyRename::rename(source, tree.path("Notes.txt"), volume.calls());
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.errorCode, EIO);
        QCOMPARE(volume.renames().last(), QStringLiteral("notes.txt (renaming) -> notes.txt"));
        QCOMPARE(snapshot(tree), before);
    }

    void aTakenTemporaryNameIsPassedOver()
    {
        FixtureTree tree;
        const QString source = tree.file("notes.txt", QByteArray("mine"));
        // Another file already holds the first temporary name, so the rename moves on to
        // "(renaming 2)" and leaves that file alone.
        tree.file("notes.txt (renaming)", QByteArray("theirs"));
        FakeCaseInsensitiveVolume volume;

        QVERIFY(CaseOnlyRename::rename(source, tree.path("NOTES.TXT"), volume.calls()).ok);
        QCOMPARE(FixtureTree::contents(tree.path("NOTES.TXT")), QByteArray("mine"));
        QCOMPARE(FixtureTree::contents(tree.path("notes.txt (renaming)")), QByteArray("theirs"));
        QVERIFY(volume.renames().contains("notes.txt -> notes.txt (renaming 2)"));
    }

    void temporaryNamesFitInOneComponent()
    {
        // 127 characters of two UTF-8 bytes each plus "x" make 255 bytes, so any suffix would pass
        // the limit unless the stem is shortened.
        const QString longName = QString(127, QChar(0xe9)) + u'x';
        for (int attempt : {1, 2, 100}) {
            const QString name = CaseOnlyRename::temporaryName(longName, attempt);
            QVERIFY(FileName::encode(name).size() <= 255);
            // The stem is cut, but at least 100 of its characters stay and the suffix still ends
            // with ")".
            QVERIFY(name.startsWith(QString(100, QChar(0xe9))));
            QVERIFY(name.endsWith(u')'));
        }
        // Attempt 1 adds no number, only " (renaming)".
        QCOMPARE(CaseOnlyRename::temporaryName("a.txt", 1), QStringLiteral("a.txt (renaming)"));
    }

    // Runs where the temporary folder lies on a volume that ignores case (e.g. TMPDIR on vfat).
    void changesOnlyTheCaseOnARealVolumeThatIgnoresIt()
    {
        // Finding the file under "PROBE.TXT" shows the folder's volume ignores case; otherwise the
        // test is skipped.
        FixtureTree tree;
        const QString source = tree.file("probe.txt", QByteArray("mine"));
        if (!FixtureTree::exists(tree.path("PROBE.TXT")))
            QSKIP("the temporary folder is on a volume that tells letter case apart");
        QVERIFY(CaseOnlyRename::rename(source, tree.path("Probe.txt")).ok);
        QCOMPARE(RawFiles::names(FileName::encode(tree.root())), QList<QByteArray>{"Probe.txt"});
        QCOMPARE(FixtureTree::contents(tree.path("Probe.txt")), QByteArray("mine"));
    }
};

QUILLMERE_TEST(CaseOnlyRenameTest)
#include "tst_CaseOnlyRename.moc"
