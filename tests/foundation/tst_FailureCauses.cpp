#include "TestRegistry.h"

#include "foundation/FailureCauses.h"

#include <QTest>

#include <cerrno>

// What a run says of why its items stayed: a cause only when every failure had it.
class FailureCausesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneCauseOfEveryFailureIsSaid_data()
    {
        QTest::addColumn<QList<int>>("errors"); // the system error of each item that stayed, 0 for one of the run's own
        QTest::addColumn<QString>("intoTrash");
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("none failed") << QList<int>() << QString() << QString();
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
        // Gone items are done, not failed: a missing item is no cause; nor is a change since the scan.
        QTest::newRow("missing") << QList<int>{ENOENT} << QString() << QString();
        QTest::newRow("changed") << QList<int>{ESTALE, ESTALE} << QString() << QString();
        QTest::newRow("two causes") << QList<int>{ENOSPC, EACCES} << QString() << QString();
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
        QCOMPARE(causes.count(), errors.size());
        QCOMPARE(causes.sentence(FailureCauses::Target::Trash), intoTrash);
        QCOMPARE(causes.sentence(FailureCauses::Target::Elsewhere), elsewhere);

        // The same failures told in two runs' parts.
        FailureCauses first;
        FailureCauses second;
        for (qsizetype i = 0; i < errors.size(); ++i)
            (i % 2 == 0 ? first : second).add(errors.at(i));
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
        other.add(ENOSPC);
        joined.add(other);
        QCOMPARE(joined.common(), FailureCauses::Cause::None);
        FailureCauses own;
        own.add(ENOSPC, QString(), FailureCauses::Disk::OwnRecords);
        own.add(ENOSPC, QString(), FailureCauses::Disk::OwnRecords);
        QCOMPARE(own.disk(), FailureCauses::Disk::OwnRecords);
        QVERIFY2(own.sentence(FailureCauses::Target::Elsewhere)
                     .endsWith(" is full. Quillmere notes each copy to another "
                               "disk there before it begins it."),
                 qPrintable(own.sentence(FailureCauses::Target::Elsewhere)));
    }

    void onlySystemErrorsNameACause()
    {
        FailureCauses causes;
        causes.add(FileError::posix(ENOSPC));
        QCOMPARE(causes.common(), FailureCauses::Cause::DiskFull);
        causes.add(FileError{QString::fromLatin1(FileError::TrashDomain), ENOSPC, QStringLiteral("still in place")});
        QCOMPARE(causes.common(), FailureCauses::Cause::None);
        const FileError refused = FileError::posix(EROFS);
        QCOMPARE(FailureCauses::reasonOf(refused, FailureCauses::Target::Trash), "The disk is mounted read-only.");
        const FileError changed = FileError::posix(ESTALE, QStringLiteral("it changed since the scan"));
        QCOMPARE(FailureCauses::reasonOf(changed, FailureCauses::Target::Trash), "it changed since the scan");
    }

    void theCauseFollowsTheCount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("joined");
        QTest::newRow("a line") << "2 could not be moved"
                                << "2 could not be moved. The disk is full.";
        QTest::newRow("a sentence") << "2 file(s) couldn't be moved."
                                    << "2 file(s) couldn't be moved. The disk is full.";
        QTest::newRow("nothing before it") << QString() << "The disk is full.";
    }
    void theCauseFollowsTheCount()
    {
        QFETCH(QString, text);
        QFETCH(QString, joined);
        FailureCauses causes;
        causes.add(ENOSPC);
        QCOMPARE(causes.appendedTo(text, FailureCauses::Target::Elsewhere), joined);
        QCOMPARE(FailureCauses().appendedTo(text, FailureCauses::Target::Elsewhere), text);
    }
};

QUILLMERE_TEST(FailureCausesTest)
#include "tst_FailureCauses.moc"
