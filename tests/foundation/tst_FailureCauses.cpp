/*
 * Checks how FailureCauses turns the system errors of the items a run left in place into one
 * sentence. A cause is named only when every failure shares it, and the Trash wording may add a
 * remedy that the elsewhere wording lacks. Failures arrive one by one through add, optionally with
 * the place and the disk they concern, or are merged from another FailureCauses, and both routes
 * must give the same sentence. For EROFS with a known place, the mount table entry holding that
 * place decides between a disk mounted read-only and a read-only part of a writable disk. That
 * case is tested both with FakeMountTable and with a real btrfs snapshot.
 */
#include "FakeMountTable.h"
#include "FixtureTree.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "foundation/FailureCauses.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/NoReplaceMove.h"

#include <QTest>

#include <cerrno>

namespace {

// The sentence expected for Cause::ReadOnlyPart, held once so that the mount-table test and the
// real snapshot test demand the same wording.
const QString ReadOnlyPartSentence = QStringLiteral(
    "This part of the disk is read-only, such as a read-only snapshot, though the disk is mounted for writing.");

// Gives a path in the form LocalFiles::canonicalPath returns, going through the byte encoding both
// ways so that names which are not UTF-8 survive; the place added and the mount point put in the
// table are then given in one and the same form.
QString canonical(const QString &path)
{
    return FileName::decode(LocalFiles::canonicalPath(FileName::encode(path)));
}

} // namespace

// What a run says of why its items stayed: a cause only when every failure had it.
class FailureCausesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row lists the errors added and the sentence expected for a move into the Trash and for
    // one elsewhere; an empty string means no cause is named. Only the full disk and the used-up
    // quota differ by target, the Trash wording adding that emptying it frees space.
    void oneCauseOfEveryFailureIsSaid_data()
    {
        QTest::addColumn<QList<int>>("errors"); // the system error of each item that stayed, 0 for one of the run's own
        QTest::addColumn<QString>("intoTrash");
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("none failed") << QList<int>() << QString() << QString();
        // The same cause twice, or three times in the permission row, is still one cause.
        QTest::newRow("a full disk") << QList<int>{ENOSPC, ENOSPC}
                                     << "The disk is full. Emptying the Trash frees space."
                                     << "The disk is full.";
        QTest::newRow("a quota") << QList<int>{EDQUOT} << "Your disk quota is used up. Emptying the Trash frees space."
                                 << "Your disk quota is used up.";
        QTest::newRow("a file size limit") << QList<int>{EFBIG} << "A file size limit was reached."
                                           << "A file size limit was reached.";
        QTest::newRow("permission") << QList<int>{EACCES, EACCES, EACCES} << "Permission denied."
                                    << "Permission denied.";
        QTest::newRow("not permitted") << QList<int>{EPERM} << "Operation not permitted."
                                       << "Operation not permitted.";
        // A disk mounted read-only, not a folder the user may not write in.
        QTest::newRow("read-only") << QList<int>{EROFS} << "The disk is mounted read-only."
                                   << "The disk is mounted read-only.";
        QTest::newRow("the disk's errors") << QList<int>{EIO} << "The disk reported an input/output error."
                                           << "The disk reported an input/output error.";
        QTest::newRow("a name taken") << QList<int>{EEXIST} << "An item with the same name is already there."
                                      << "An item with the same name is already there.";
        QTest::newRow("a name too long") << QList<int>{ENAMETOOLONG} << "A name is longer than 255 bytes."
                                         << "A name is longer than 255 bytes.";
        // Gone items are done, not failed: a missing item is no cause; nor is a change since the scan.
        QTest::newRow("missing") << QList<int>{ENOENT} << QString() << QString();
        // ESTALE is dropped from the cause as ENOENT is, so two of them name nothing even though
        // they agree.
        QTest::newRow("changed") << QList<int>{ESTALE, ESTALE} << QString() << QString();
        // Two different system errors name none, though each alone would.
        QTest::newRow("two causes") << QList<int>{ENOSPC, EACCES} << QString() << QString();
        // A 0 is a reason of the run's own; beside EROFS it hides the cause, and the next row
        // shows that the order makes no difference.
        QTest::newRow("a cause and a reason of the run's own") << QList<int>{EROFS, 0} << QString() << QString();
        QTest::newRow("a reason of the run's own first") << QList<int>{0, EROFS} << QString() << QString();
    }
    void oneCauseOfEveryFailureIsSaid()
    {
        QFETCH(QList<int>, errors);
        QFETCH(QString, intoTrash);
        QFETCH(QString, elsewhere);
        FailureCauses causes;
        for (int error : errors)
            causes.add(error);
        // count takes every add, including gone or changed items and the run's own reasons: the
        // "missing" row counts 1 though it names no cause.
        QCOMPARE(causes.count(), errors.size());
        QCOMPARE(causes.sentence(FailureCauses::Target::Trash), intoTrash);
        QCOMPARE(causes.sentence(FailureCauses::Target::Elsewhere), elsewhere);

        // The same failures told in two runs' parts.
        FailureCauses first;
        FailureCauses second;
        // Even indices go to first and odd ones to second: {ENOSPC, EACCES} splits into {ENOSPC}
        // and {EACCES}, each of which names a cause alone, yet the merge must name none, so
        // merging has to keep the disagreement and not either side's cause.
        for (qsizetype i = 0; i < errors.size(); ++i)
            (i % 2 == 0 ? first : second).add(errors.at(i));
        // Merges second's failures into first, which then answers for all of them.
        first.add(second);
        QCOMPARE(first.sentence(FailureCauses::Target::Elsewhere), elsewhere);
    }

    // The same error on two disks names neither: a full home is no full destination, and the other way round.
    void aCauseIsSaidForOneDiskOnly()
    {
        FailureCauses both;
        both.add(ENOSPC, QString(), FailureCauses::Disk::Items);
        both.add(ENOSPC, QString(), FailureCauses::Disk::OwnRecords);
        QCOMPARE(both.common(), FailureCauses::Cause::None);
        FailureCauses joined;
        joined.add(ENOSPC, QString(), FailureCauses::Disk::OwnRecords);
        FailureCauses other;
        // An add with no disk given is not counted on OwnRecords: merged with an OwnRecords
        // failure, it leaves no common cause.
        other.add(ENOSPC);
        joined.add(other);
        QCOMPARE(joined.common(), FailureCauses::Cause::None);
        FailureCauses own;
        own.add(ENOSPC, QString(), FailureCauses::Disk::OwnRecords);
        own.add(ENOSPC, QString(), FailureCauses::Disk::OwnRecords);
        QCOMPARE(own.disk(), FailureCauses::Disk::OwnRecords);
        // Only the ending is pinned here; it is the part that tells why that disk needs room
        // before a copy elsewhere.
        QVERIFY2(own.sentence(FailureCauses::Target::Elsewhere)
                     .endsWith(" is full. Quillmere notes each copy to another "
                               "disk there before it begins it."),
                 qPrintable(own.sentence(FailureCauses::Target::Elsewhere)));
    }

    void onlySystemErrorsNameACause()
    {
        FailureCauses causes;
        // FileError::posix marks the error as a system error, so ENOSPC names the full disk.
        causes.add(FileError::posix(ENOSPC));
        QCOMPARE(causes.common(), FailureCauses::Cause::DiskFull);
        // The same code in the Trash's own domain is no system error; it joins as a failure of
        // another kind and so clears the common cause.
        causes.add(FileError{QString::fromLatin1(FileError::TrashDomain), ENOSPC, QStringLiteral("still in place")});
        QCOMPARE(causes.common(), FailureCauses::Cause::None);
        const FileError refused = FileError::posix(EROFS);
        // For a system error that names a cause, reasonOf gives that cause's sentence for the
        // target.
        QCOMPARE(FailureCauses::reasonOf(refused, FailureCauses::Target::Trash), "The disk is mounted read-only.");
        const FileError changed = FileError::posix(ESTALE, QStringLiteral("it changed since the scan"));
        // ESTALE names no cause, so reasonOf falls back to the error's own message.
        QCOMPARE(FailureCauses::reasonOf(changed, FailureCauses::Target::Trash), "it changed since the scan");
    }

    // A read-only file system is told by the mount table's account of the place: the disk mounted read-only (the
    // mount itself, or its file system), or a read-only part of a disk mounted for writing, such as a read-only
    // snapshot, which no mount for writing lifts.
    void aReadOnlyPlaceIsToldByTheMountTable_data()
    {
        // The two columns mirror the mount options and super options of a mountinfo line: ro in
        // either makes the disk read-only, while rw in both leaves EROFS to come from a read-only
        // part below the mount.
        QTest::addColumn<QByteArray>("options");
        QTest::addColumn<QByteArray>("superOptions");
        QTest::addColumn<bool>("part");
        QTest::newRow("a disk mounted read-only") << QByteArray("ro,relatime") << QByteArray("ro") << false;
        QTest::newRow("a read-only mount of a writable disk") << QByteArray("ro") << QByteArray("rw") << false;
        QTest::newRow("a file system made read-only")
            << QByteArray("rw,relatime") << QByteArray("ro,errors=remount-ro") << false;
        QTest::newRow("a read-only part of a writable disk")
            << QByteArray("rw,relatime") << QByteArray("rw,ssd") << true;
    }
    void aReadOnlyPlaceIsToldByTheMountTable()
    {
        QFETCH(QByteArray, options);
        QFETCH(QByteArray, superOptions);
        QFETCH(bool, part);
        FixtureTree tree;
        // The place is a folder below the mount point, not the mount point itself, so it is told
        // by the mount that holds it.
        const QString folder = canonical(tree.folder("disk/items"));
        const FakeMountTable table(
            QList<FakeMountTable::Mount>{{FileName::encode(canonical(tree.path("disk"))), options, superOptions}});
        FailureCauses causes;
        // Added twice to show that the refined cause survives agreement between failures.
        causes.add(EROFS, folder);
        causes.add(EROFS, folder);
        QCOMPARE(causes.common(), part ? FailureCauses::Cause::ReadOnlyPart : FailureCauses::Cause::ReadOnly);
        QCOMPARE(causes.sentence(FailureCauses::Target::Trash),
                 part ? ReadOnlyPartSentence : QStringLiteral("The disk is mounted read-only."));
        const QString remedy = FailureCauses::remedy(causes.common());
        // Only a disk mounted read-only is told to be mounted for writing; a read-only part stays
        // read-only under any mount, so its remedy must not say so.
        QVERIFY2(remedy.contains(QStringLiteral("mount it for writing")) != part, qPrintable(remedy));
        // Both kinds still count as read-only for callers that only ask that.
        QVERIFY(FailureCauses::isReadOnly(causes.common()));
        // Where no place is known, the disk is said as before.
        QCOMPARE(FailureCauses::causeOf(EROFS), FailureCauses::Cause::ReadOnly);
    }

    // The same on a real btrfs: a move into its read-only snapshot fails, its place said as such.
    void aMoveIntoAReadOnlySnapshotSaysSo()
    {
        FixtureTree tree;
        const QByteArray disk = FileName::encode(canonical(tree.folder("disk")));
        TestMounts mounts(disk);
        // The btrfs image at "image" is mounted on "disk"; when this setup fails, mounts.why()
        // gives the reason and the test is skipped, not failed.
        if (mounts.btrfs(FileName::encode(tree.path("image")), disk) != 0)
            QSKIP(mounts.why().constData());
        const QString snapshot = FileName::decode(disk + "/snapshot");
        // "volume" is snapshotted read-only at "snapshot".
        if (mounts.readOnlySnapshot(disk + "/volume", FileName::encode(snapshot)) != 0)
            QSKIP(mounts.why().constData());
        const QString item = tree.file("disk/item", 5000);
        // The item lies on the writable part of the same btrfs, so the move fails only because the
        // snapshot is read-only.
        const MoveOutcome moved = NoReplaceMove::move(item, snapshot + QStringLiteral("/item"));
        QVERIFY(!moved.ok);
        QCOMPARE(moved.errorCode, EROFS);
        // The failed move leaves the item whole, with all 5000 bytes in place.
        QCOMPARE(FileStatus::of(item).size, 5000);
        FailureCauses causes;
        // The place given is the snapshot, the destination that refused, not the item's folder.
        causes.add(moved.errorCode, snapshot);
        QCOMPARE(causes.common(), FailureCauses::Cause::ReadOnlyPart);
        QCOMPARE(causes.sentence(FailureCauses::Target::Elsewhere), ReadOnlyPartSentence);
    }

    void theCauseFollowsTheCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined");
        // A text without a closing full stop gets one before the cause: "2 could not be moved"
        // becomes "2 could not be moved. The disk is full."
        QTest::newRow("a line") << "2 could not be moved"
                                << "2 could not be moved. The disk is full.";
        // A text that already ends in a full stop only gets a space before the cause.
        QTest::newRow("a sentence") << "2 file(s) couldn't be moved."
                                    << "2 file(s) couldn't be moved. The disk is full.";
        // An empty text gives the sentence alone.
        QTest::newRow("nothing before it") << QString() << "The disk is full.";
    }
    void theCauseFollowsTheCount()
    {
        QFETCH(QString, text);
        QFETCH(QString, joined);
        FailureCauses causes;
        causes.add(ENOSPC);
        QCOMPARE(causes.appendedTo(text, FailureCauses::Target::Elsewhere), joined);
        // With no failures there is no cause, and the text comes back untouched.
        QCOMPARE(FailureCauses().appendedTo(text, FailureCauses::Target::Elsewhere), text);
    }
};

QUILLMERE_TEST(FailureCausesTest)
#include "tst_FailureCauses.moc"
