/*
 * Tests DuplicateService against small trees of identical files. A Fixture writes the files under
 * three roots, prepare points the service at those roots, and scanAndWait starts a scan and polls
 * until isScanning turns false. Recorder turns every published change into a "name:value" text in
 * the order it arrives, so tests can check the order in which a scan publishes. A scan step hook
 * runs on the scanning thread at named steps, which lets a test delete a file, cancel or block in
 * the middle of a scan. Keep flags are read back through groupOfSize and keeps, and hand marks,
 * counts and bytes through the service's own queries.
 */
#include "DuReference.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "duplicates/DuplicateService.h"
#include "foundation/FDAService.h"

#include <QFile>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

class DuplicateServiceTest : public QObject
{
    Q_OBJECT

private:
    // Every published change, in the order the GUI thread saw them.
    struct Recorder {
        // Each entry is a signal name and its argument, such as "scanning:1", "progress:0.4" or
        // "groups:2".
        QStringList events;
        // Because the service is the context object, each lambda runs in the service's thread, so
        // events queued from the worker are appended in delivery order.
        explicit Recorder(DuplicateService &service)
        {
            QObject::connect(&service, &DuplicateService::isScanningChanged, &service,
                             [this](bool on) { events.append(QStringLiteral("scanning:%1").arg(on)); });
            QObject::connect(&service, &DuplicateService::progressChanged, &service,
                             [this](double value) { events.append(QStringLiteral("progress:%1").arg(value)); });
            QObject::connect(&service, &DuplicateService::currentPathChanged, &service,
                             [this](const QString &path) { events.append(QStringLiteral("path:") + path); });
            // Records the group count read when the signal is delivered, not a value carried by
            // the signal.
            QObject::connect(&service, &DuplicateService::groupsChanged, &service, [this, &service] {
                events.append(QStringLiteral("groups:%1").arg(service.groups().size()));
            });
            QObject::connect(&service, &DuplicateService::hashFailureCountChanged, &service,
                             [this](int count) { events.append(QStringLiteral("failures:%1").arg(count)); });
        }
        // Returns -1 when the event never arrived, which the cancel tests rely on.
        int indexOf(const QString &event) const { return int(events.indexOf(event)); }
    };

    // The poll processes events while it waits, so queued signals from the worker are delivered
    // before the scan counts as finished.
    static void scanAndWait(DuplicateService &service)
    {
        service.startScan();
        QTRY_VERIFY_WITH_TIMEOUT(!service.isScanning(), 20000);
    }

    // QFile can only set a file time on an open file, so the file is opened read-only first.
    static void setModified(const QString &path, const QDateTime &when)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }

    // Seconds since the epoch plus nanoseconds, as the file system keeps them.
    static void setModifiedExactly(const QString &path, qint64 seconds, long nanoseconds)
    {
        // utimensat takes the access time and then the modification time, and both are set to the
        // same value. This reaches nanoseconds, which QDateTime, at millisecond precision, cannot
        // express.
        const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0);
    }

    static QList<bool> keeps(const DuplicateFileGroup &group)
    {
        QList<bool> flags;
        for (const DuplicateFileEntry &file : group.files)
            flags.append(file.keep);
        return flags;
    }

    // Copies the groups into the caller's storage and returns a reference into it, so the
    // reference stays valid only until the next call reassigns that storage. When no group has the
    // size, a static default group is returned.
    static const DuplicateFileGroup &groupOfSize(const DuplicateService &service, qint64 size,
                                                 QList<DuplicateFileGroup> &storage)
    {
        storage = service.groups();
        for (const DuplicateFileGroup &group : std::as_const(storage)) {
            if (group.size == size)
                return group;
        }
        static const DuplicateFileGroup none;
        return none;
    }

    // Three copies of 3000 bytes in r1, r2, r3 (in that order) and two of 5000 bytes in r1, r2.
    struct Fixture {
        FixtureTree tree;
        // The 't' and 'p' contents differ, so the two sizes can never hash alike.
        Fixture()
        {
            for (const char *root : {"r1", "r2", "r3"})
                tree.file(QString::fromLatin1(root) + "/triple", QByteArray(3000, 't'));
            for (const char *root : {"r1", "r2"})
                tree.file(QString::fromLatin1(root) + "/pair", QByteArray(5000, 'p'));
        }
        // The roots are listed r1, r2, r3, the same order in which the keep flags of each group
        // are expected below.
        QStringList roots() const { return {tree.path("r1"), tree.path("r2"), tree.path("r3")}; }
    };

    // With no ignore rules and a minimum of one byte, every fixture file counts. The default
    // minimum of 102400 would skip both the 3000-byte and the 5000-byte files.
    static void prepare(DuplicateService &service, const Fixture &fixture)
    {
        service.setScanPaths(fixture.roots());
        service.setIgnorePaths({});
        service.setMinFileSize(1);
    }

private Q_SLOTS:
    // A stored value that is not a whole number falls back to 102400, just as when nothing is
    // stored.
    void startsWithHomeDefaultRulesAndStoredMinimum_data()
    {
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<qint64>("minimum");
        QTest::newRow("nothing stored") << QString() << qint64(102400);
        QTest::newRow("an integer") << "1024" << qint64(1024);
        QTest::newRow("a text") << "lots" << qint64(102400);
        QTest::newRow("a fraction") << "1.5" << qint64(102400);
    }
    void startsWithHomeDefaultRulesAndStoredMinimum()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, minimum);
        TestSettings settings;
        // An empty row writes no key at all.
        if (!stored.isEmpty())
            settings.store().setString(DuplicateService::MinFileSizeKey, stored);
        // With XDG_CONFIG_HOME, XDG_DATA_HOME and XDG_STATE_HOME unset, their ignore paths fall
        // back to .config, .local/share and .local/state under HOME. The set XDG_CACHE_HOME is
        // used as it stands, and the trailing slash of HOME does not reach the scan path.
        ScopedEnvironment environment;
        environment.set("HOME", "/home/ann/");
        environment.set("XDG_CACHE_HOME", "/var/cache/ann");
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
            environment.set(name, std::nullopt);
        DuplicateService service;
        QCOMPARE(service.minFileSize(), minimum);

        QCOMPARE(service.scanPaths(), QStringList({"/home/ann"}));
        // The app-data folders and the home Trash stand for the Library and .Trash folders.
        QCOMPARE(service.ignorePaths(),
                 QStringList({"/var/cache/ann", "/home/ann/.config", "/home/ann/.local/share", "/home/ann/.local/state",
                              "/home/ann/.local/share/Trash", "/home/ann/DerivedData", "node_modules", ".git",
                              "DerivedData", ".build", "__pycache__"}));
        // A new service has no groups, no scan and no progress until startScan.
        QVERIFY(service.groups().isEmpty());
        QVERIFY(!service.isScanning());
        QCOMPARE(service.progress(), 0.0);
        QCOMPARE(service.duplicateCopyCount(), 0);
    }

    void settingTheMinimumStoresIt()
    {
        TestSettings settings;
        DuplicateService service;
        QSignalSpy spy(&service, &DuplicateService::minFileSizeChanged);
        service.setMinFileSize(1024);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(service.minFileSize(), 1024);
        QCOMPARE(settings.store().int64Value(DuplicateService::MinFileSizeKey), 1024);
        // A second service reads the stored 1024 when it starts.
        QCOMPARE(DuplicateService().minFileSize(), 1024);

        // Written elsewhere (the Settings sheet, a reset), the setting moves the minimum too.
        settings.store().setInt64(DuplicateService::MinFileSizeKey, 10240);
        QCOMPARE(service.minFileSize(), 10240);
        settings.store().setString(DuplicateService::MinFileSizeKey, "lots");
        QCOMPARE(service.minFileSize(), 102400);
        // Three signals: the setter, the write of 10240, and the fall back to 102400 when the
        // stored text cannot be read.
        QCOMPARE(spy.count(), 3);
    }

    void scanPublishesInOrder()
    {
        TestSettings settings;
        Fixture fixture;
        // A third copy of the pair that is gone by the time it is read: left out and counted.
        const QString vanishing = fixture.tree.file("r3/pair", QByteArray(5000, 'p'));
        DuplicateService service;
        prepare(service, fixture);
        service.setScanStepHook([&](DuplicateService::ScanStep step) {
            if (step == DuplicateService::ScanStep::HashingStarted)
                QFile::remove(vanishing);
        });
        Recorder recorder(service);
        QSignalSpy copies(&service, &DuplicateService::duplicateCopyCountChanged);
        scanAndWait(service);

        const QStringList &events = recorder.events;
        QCOMPARE(events.first(), "scanning:1");
        // Progress reaches 0.4 when the walk ends, and the next event names the hashing phase.
        const int hashing = recorder.indexOf("progress:0.4");
        // An index above 1 proves at least one folder path was published between "scanning:1" and
        // the hashing step.
        QVERIFY2(hashing > 1, qPrintable(events.join(", ")));
        QCOMPARE(events.at(hashing + 1), "path:" + DuplicateService::HashingText);
        // Coalesced folder updates come first, each naming a folder of a root.
        for (int i = 1; i < hashing; ++i)
            QVERIFY2(events.at(i).startsWith("path:" + fixture.tree.root() + "/r"), qPrintable(events.at(i)));
        // Then progress per bucket, rising, and last the completion in its order.
        const int groups = recorder.indexOf("groups:2");
        QVERIFY(groups > hashing + 1);
        double last = 0.4;
        // Every event between the hashing text and the groups is a progress value that rises
        // strictly from 0.4 and never passes 1.0.
        for (int i = hashing + 2; i < groups; ++i) {
            QVERIFY2(events.at(i).startsWith("progress:"), qPrintable(events.at(i)));
            // mid(9) drops the nine characters of "progress:".
            const double value = events.at(i).mid(9).toDouble();
            QVERIFY(value > last && value <= 1.0);
            last = value;
        }
        // Completion publishes the groups first, then stops scanning, clears the path and, last,
        // reports the failure count.
        QCOMPARE(events.mid(groups), QStringList({"groups:2", "scanning:0", "path:", "failures:1"}));
        QCOMPARE(service.progress(), 1.0);
        QCOMPARE(service.hashFailureCount(), 1);
        QCOMPARE(service.currentPath(), QString());

        // The triple wastes 6000 bytes, the pair 5000.
        QCOMPARE(service.groups().at(0).size, 3000);
        QCOMPARE(service.groups().at(1).size, 5000);
        // The count is (3 - 1) + (2 - 1) = 3. The deleted copy adds nothing.
        QCOMPARE(service.duplicateCopyCount(), 3);
        // The count is emitted only once, with its final value.
        QCOMPARE(copies.count(), 1);
        QCOMPARE(copies.first().first().toInt(), 3);
    }

    // With no roots the scan still passes the hashing step and stops. No groups or failures event
    // appears, because neither value changes.
    void emptyScanPathsCompleteWithoutGroups()
    {
        TestSettings settings;
        DuplicateService service;
        service.setScanPaths({});
        Recorder recorder(service);
        scanAndWait(service);
        QCOMPARE(recorder.events, QStringList({"scanning:1", "progress:0.4", "path:" + DuplicateService::HashingText,
                                               "scanning:0", "progress:1", "path:"}));
    }

    void cancelDuringTheWalkLeavesNoGroups()
    {
        TestSettings settings;
        Fixture fixture;
        DuplicateService service;
        prepare(service, fixture);
        // The exchange lets only the first hook call cancel, even if the hook runs on several
        // threads.
        std::atomic<bool> once{false};
        // The blocking queued call runs cancelScan in the service's thread and holds the worker
        // until it returns, so the walk goes on already cancelled.
        service.setScanStepHook([&](DuplicateService::ScanStep step) {
            if (step == DuplicateService::ScanStep::FolderEntered && !once.exchange(true))
                QMetaObject::invokeMethod(&service, &DuplicateService::cancelScan, Qt::BlockingQueuedConnection);
        });
        Recorder recorder(service);
        scanAndWait(service);
        QVERIFY(service.groups().isEmpty());
        QCOMPARE(service.progress(), 0.0);
        QCOMPARE(service.currentPath(), QString());
        // The scan never reached hashing.
        QCOMPARE(recorder.indexOf("progress:0.4"), -1);
    }

    void cancelDuringHashingKeepsTheGroupsSoFar()
    {
        TestSettings settings;
        Fixture fixture;
        DuplicateService service;
        prepare(service, fixture);
        std::atomic<bool> once{false};
        service.setScanStepHook([&](DuplicateService::ScanStep step) {
            // Cancelling after the first settled bucket keeps the groups already found. Unlike a
            // cancel during the walk, the path then shows CancelledText instead of being cleared.
            if (step == DuplicateService::ScanStep::BucketSettled && !once.exchange(true))
                QMetaObject::invokeMethod(&service, &DuplicateService::cancelScan, Qt::BlockingQueuedConnection);
        });
        scanAndWait(service);
        QVERIFY(!service.groups().isEmpty());
        QCOMPARE(service.progress(), 0.0);
        QCOMPARE(service.currentPath(), DuplicateService::CancelledText);
    }

    void aScanTellsTheAccessServiceItsAnswer()
    {
        TestSettings settings;
        FDAService &access = FDAService::shared();
        // The denial is polled for because it is not expected to show at once.
        access.markDenied(DuplicateService::AccessContext);
        QTRY_VERIFY_WITH_TIMEOUT(access.deniedContexts().contains(DuplicateService::AccessContext), 5000);
        QVERIFY(access.hasFullDiskAccess()); // nothing protected exists under the test home
        DuplicateService service;
        service.setScanPaths({});
        scanAndWait(service);
        // Even a scan with no roots reports access, which clears the earlier denial.
        QTRY_VERIFY_WITH_TIMEOUT(!access.deniedContexts().contains(DuplicateService::AccessContext), 5000);
    }

    void cancelWithoutAScanChangesNothing()
    {
        TestSettings settings;
        DuplicateService service;
        Recorder recorder(service);
        // The 50 ms wait gives any queued signal time to arrive before the list is checked.
        service.cancelScan();
        QTest::qWait(50);
        QVERIFY(recorder.events.isEmpty());

        // And the next scan is not cancelled by it.
        Fixture fixture;
        prepare(service, fixture);
        scanAndWait(service);
        // Both groups appear, so a cancel with nothing running does not carry over to the next
        // scan.
        QCOMPARE(service.groups().size(), 2);
    }

    void aNewScanSilencesTheOldOne()
    {
        TestSettings settings;
        Fixture fixture;
        DuplicateService service;
        prepare(service, fixture);
        // r1 and r3 share only the triple, so results from this first scan would show one group,
        // not two.
        service.setScanPaths({fixture.tree.path("r1"), fixture.tree.path("r3")}); // the triple alone
        // The semaphore starts empty, so the first hook call blocks in acquire until release
        // below.
        QSemaphore release;
        std::atomic<bool> once{false};
        service.setScanStepHook([&](DuplicateService::ScanStep) {
            if (!once.exchange(true))
                release.acquire();
        });
        service.startScan();
        // Once the flag is set, the first scan's worker is blocked inside the hook.
        QTRY_VERIFY_WITH_TIMEOUT(once.load(), 5000);

        // The hook is cleared so that the second scan does not block. The first worker is already
        // inside the old hook.
        service.setScanStepHook({});
        service.setScanPaths(fixture.roots());
        service.startScan();
        // The old worker is freed only after the new scan has started.
        release.release();
        QTRY_VERIFY_WITH_TIMEOUT(!service.isScanning(), 20000);
        QCOMPARE(service.groups().size(), 2);
        // A recorder attached after completion must stay silent: the superseded scan publishes
        // nothing once it wakes.
        Recorder late(service);
        QTest::qWait(200);
        QVERIFY2(late.events.isEmpty(), qPrintable(late.events.join(", ")));
    }

    void keepByDate()
    {
        TestSettings settings;
        Fixture fixture;
        const QDateTime january1(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC);
        const QDateTime january2(QDate(2024, 1, 2), QTime(12, 0), Qt::UTC);
        setModified(fixture.tree.path("r1/triple"), january1);
        setModified(fixture.tree.path("r2/triple"), january2);
        setModified(fixture.tree.path("r3/triple"), january2);
        // One millisecond, two times: the copy in r2 is 100 ns newer.
        setModifiedExactly(fixture.tree.path("r1/pair"), january1.toSecsSinceEpoch(), 500'000'100);
        setModifiedExactly(fixture.tree.path("r2/pair"), january1.toSecsSinceEpoch(), 500'000'200);
        DuplicateService service;
        prepare(service, fixture);
        scanAndWait(service);
        QList<DuplicateFileGroup> storage;
        const QUuid triple = groupOfSize(service, 3000, storage).id;
        const QUuid pair = groupOfSize(service, 5000, storage).id;

        QSignalSpy changed(&service, &DuplicateService::groupsChanged);
        service.keepNewest(triple);
        // keepNewest keeps r2 and r3 together, because both share the newest date.
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({false, true, true}));
        service.keepOldest(triple);
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({true, false, false}));
        service.keepOldest(pair);
        QCOMPARE(keeps(groupOfSize(service, 5000, storage)), QList<bool>({true, false}));
        // Each of the three keep calls emitted groupsChanged once.
        QCOMPARE(changed.count(), 3);

        // An unknown group id changes nothing and emits nothing.
        service.keepNewest(QUuid::createUuid());
        QCOMPARE(changed.count(), 3);

        service.keepNewestInAllGroups(); // r2 and r3 share one date: both kept
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({false, true, true}));
        // Within the pair, the r2 copy is 100 ns newer than the r1 copy.
        QCOMPARE(keeps(groupOfSize(service, 5000, storage)), QList<bool>({false, true}));
        service.keepOldestInAllGroups();
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({true, false, false}));
        // Keeping by date changes flags only and records no hand mark.
        QVERIFY(service.markedForDeletion().isEmpty());
    }

    void handMarksOutliveTheGroups()
    {
        TestSettings settings;
        Fixture fixture;
        DuplicateService service;
        prepare(service, fixture);
        scanAndWait(service);
        QList<DuplicateFileGroup> storage;
        // A copy, not a reference, so it survives later groupOfSize calls that overwrite storage.
        DuplicateFileGroup triple = groupOfSize(service, 3000, storage);
        // After a scan, each group keeps only its first file.
        QCOMPARE(keeps(triple), QList<bool>({true, false, false}));

        // Keep the third by hand, then mark the first by hand.
        QSignalSpy marks(&service, &DuplicateService::markedForDeletionChanged);
        service.toggleKeep(triple.id, triple.files.at(2).id);
        service.toggleKeep(triple.id, triple.files.at(0).id);
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({false, false, true}));
        QCOMPARE(service.markedForDeletion(), QSet<QString>({triple.files.at(0).path}));
        // After two toggles, there are two signals and only the first file is recorded as marked.
        QCOMPARE(marks.count(), 2);

        // selectAllDuplicates keeps the first again; the hand mark stays recorded.
        service.selectAllDuplicates();
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({true, false, false}));
        service.selectNone();
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({true, true, true}));
        QCOMPARE(service.markedForDeletion().size(), 1);

        // A rescan marks exactly the hand-marked copy; groups without hand marks keep their first.
        scanAndWait(service);
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({false, true, true}));
        QCOMPARE(keeps(groupOfSize(service, 5000, storage)), QList<bool>({true, false}));

        // keepOnlyThis changes flags only.
        triple = groupOfSize(service, 3000, storage);
        service.keepOnlyThis(triple.id, triple.files.at(1).id);
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({false, true, false}));
        QCOMPARE(service.markedForDeletion(), QSet<QString>({triple.files.at(0).path}));
        // Ids that name nothing change nothing.
        service.toggleKeep(triple.id, QUuid::createUuid());
        service.toggleKeep(QUuid::createUuid(), triple.files.at(1).id);
        QCOMPARE(keeps(groupOfSize(service, 3000, storage)), QList<bool>({false, true, false}));
    }

    void markedCountsCoverTheGroupsGiven()
    {
        TestSettings settings;
        Fixture fixture;
        DuplicateService service;
        prepare(service, fixture);
        scanAndWait(service);
        QList<DuplicateFileGroup> storage;
        const QUuid triple = groupOfSize(service, 3000, storage).id;
        // Disk space, as du counts the marked copies: r2 and r3's triple, r2's pair.
        const QList<qint64> onDisk = DuReference::sizes(
            {fixture.tree.path("r2/triple"), fixture.tree.path("r3/triple"), fixture.tree.path("r2/pair")});
        // Guards that du gave a size for each of the three paths before they are added up.
        QCOMPARE(onDisk.size(), 3);
        QCOMPARE(service.markedCount(service.groupIds()), 3);
        QCOMPARE(service.markedBytes(service.groupIds()), onDisk.at(0) + onDisk.at(1) + onDisk.at(2));
        QCOMPARE(service.markedCount({triple}), 2);
        QCOMPARE(service.markedBytes({triple}), onDisk.at(0) + onDisk.at(1));
        // An empty list of groups counts nothing.
        QCOMPARE(service.markedCount({}), 0);
    }
};

QUILLMERE_TEST(DuplicateServiceTest)
#include "tst_DuplicateService.moc"
