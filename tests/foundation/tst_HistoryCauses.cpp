// What a failed write of the history says: the first error that explains it (the folder that could not be made, a
// read-only disk, no inodes, a size limit), never what a later step then found, and the cause the advice is fitted
// to, alike for a write while the program runs and for the one at its end.

#include "TestRegistry.h"

#include "FailingFolder.h"
#include "HistoryTestCase.h"
#include "MemoryLogSink.h"
#include "foundation/HistoryService.h"
#include "platform/FileLock.h"

#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

class HistoryCausesTest : public HistoryTestCase
{
    Q_OBJECT

private Q_SLOTS:
    void eachCauseIsNamedAsItIs_data()
    {
        QTest::addColumn<FailingFolder::Cause>("fault");
        QTest::addColumn<bool>("folderMade");
        QTest::addColumn<QString>("reason"); // how the failure starts; %1 is the history's folder
        QTest::addColumn<FailureCauses::Cause>("cause");
        using Fault = FailingFolder::Cause;
        using Cause = FailureCauses::Cause;
        QTest::newRow("a read-only state folder")
            << Fault::ReadOnly << true << "Couldn't lock %1/history.json.lock: Read-only file system"
            << Cause::ReadOnly;
        QTest::newRow("a folder that cannot be made on a read-only disk")
            << Fault::ReadOnly << false << "Couldn't make the folder %1: Read-only file system" << Cause::ReadOnly;
        QTest::newRow("a folder that cannot be made, no inodes left")
            << Fault::NoInodes << false << "Couldn't make the folder %1: No space left on device" << Cause::NoInodes;
        QTest::newRow("no inodes left") << Fault::NoInodes << true
                                        << "Couldn't write %1/history.json: No space left on device" << Cause::NoInodes;
        QTest::newRow("a full disk") << Fault::DiskFull << true
                                     << "Couldn't write %1/history.json: No space left on device" << Cause::DiskFull;
        QTest::newRow("a file size limit")
            << Fault::SizeLimit << true << "Couldn't write %1/history.json: File too large" << Cause::FileTooLarge;
    }
    void eachCauseIsNamedAsItIs()
    {
        QFETCH(FailingFolder::Cause, fault);
        QFETCH(bool, folderMade);
        QFETCH(QString, reason);
        QFETCH(FailureCauses::Cause, cause);
        const QString folder = m_files->folder();
        const QString data = QFileInfo(folder).path();
        QVERIFY(QDir().mkpath(data));
        // The disk is the folder itself when it is there, else the one that would hold it.
        FailingFolder failing(fault, folderMade ? folder : data, QString());
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        // A write that found the way clear once has its lock file; a read-only folder never had one.
        if (folderMade && fault != FailingFolder::Cause::ReadOnly) {
            FileLock made(folder + QStringLiteral("/history.json.lock"));
            QCOMPARE(made.lock(0), FileLock::State::Locked);
        }
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        const QString expected = reason.arg(folder);

        MemoryLogSink log;
        HistoryService service(folder);
        QSignalSpy failed(&service, &HistoryService::saveFailed);
        service.record(numbered(1));
        QVERIFY(failed.wait(5000));
        QVERIFY2(failed.first().at(0).toString().startsWith(expected), qPrintable(failed.first().at(0).toString()));
        QCOMPARE(failed.first().at(1).value<FailureCauses::Cause>(), cause);

        // The end of the process says the same, though keeping the entry beside the file failed after it.
        QString failure;
        FailureCauses::Cause endCause = FailureCauses::Cause::None;
        QCOMPARE(service.writeNow(&failure, &endCause), HistoryService::Write::Failed);
        QVERIFY2(failure.startsWith(expected), qPrintable(failure));
        QCOMPARE(endCause, cause);
        failing.release();
    }
};

QUILLMERE_TEST(HistoryCausesTest)
#include "tst_HistoryCauses.moc"
