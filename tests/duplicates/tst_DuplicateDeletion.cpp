/*
 * Tests DuplicateService deletions end to end on fixture folders of identical files, using a fake
 * Trash. The tests check what moves and what stays, how groups shrink, what freed bytes count, and
 * the log line, outcome text and history entry. Scanned builds and scans a fixture. deleted()
 * starts a deletion and waits for deletionFinished, whose first argument carries the Deletion.
 * recordedEntry and HistoryMark read the shared history, which records on a later event-loop turn.
 * The cleanup slot resets the exit function and resumes RunTracker after each test, so the quit
 * test's settings do not reach later tests.
 */
#include "DuReference.h"
#include "FailingHome.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "HistoryMark.h"
#include "MemoryLogSink.h"
#include "RunGate.h"
#include "TestRegistry.h"
#include "TestSettings.h"

#include "duplicates/DuplicateFinderView.h"
#include "duplicates/DuplicateService.h"
#include "foundation/FileRun.h"
#include "foundation/HistoryService.h"
#include "foundation/RunTracker.h"
#include "shell/QuillmereAppDelegate.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

class DuplicateDeletionTest : public QObject
{
    Q_OBJECT

private:
    // A scanned service over folders of identical files: each entry of counts makes one folder holding
    // that many copies of its own content (sizes 1000, 2000, ...), so each folder is one group.
    struct Scanned {
        TestSettings settings;
        FixtureTree tree;
        FakeTrash trash;
        MemoryLogSink log;
        DuplicateService service;

        // Group g holds counts[g] copies named "copyNNN" followed by suffix.
        explicit Scanned(const QList<int> &counts, const QString &suffix = {})
        {
            // The fake Trash folder sits inside the fixture tree but outside every scan root, so
            // trashed copies are not scanned again.
            trash.setTrashFolder(tree.path("trash"));
            QStringList roots;
            for (int g = 0; g < counts.size(); ++g) {
                const QString folder = QStringLiteral("g%1").arg(g);
                for (int i = 0; i < counts.at(g); ++i)
                    tree.file(QStringLiteral("%1/copy%2").arg(folder).arg(i, 3, 10, QChar(u'0')) + suffix, (g + 1) * 1000);
                roots.append(tree.path(folder));
            }
            // Each folder is its own scan root, with no ignore paths and a one-byte minimum.
            // Construction blocks up to 20 s until the scan ends.
            service.setScanPaths(roots);
            service.setIgnorePaths({});
            service.setMinFileSize(1);
            service.startScan();
            QTRY_VERIFY_WITH_TIMEOUT(!service.isScanning(), 20000);
        }

        DuplicateFileGroup group(qint64 size) const
        {
            for (const DuplicateFileGroup &group : service.groups()) {
                if (group.size == size)
                    return group;
            }
            // With no group of that size, a default group is returned, whose empty id and file
            // list make later comparisons fail.
            return {};
        }
    };

    // The entry recorded after the history held `before` entries (recording happens on a later turn).
    static HistoryEntry recordedEntry(qsizetype before)
    {
        const bool recorded = QTest::qWaitFor(
            [before] { return HistoryService::shared().entries().size() > before; }, 5000);
        // The newest entry is taken from the front of the list. After 5 s with no new entry, a
        // default entry makes the caller's comparisons fail.
        return recorded ? HistoryService::shared().entries().first() : HistoryEntry{};
    }

    static QStringList markedPaths(const DuplicateService &service)
    {
        QStringList paths;
        for (const DuplicateFileGroup &group : service.groups()) {
            for (const DuplicateFileEntry &file : group.files) {
                if (!file.keep)
                    paths.append(file.path);
            }
        }
        return paths;
    }

    // Runs a deletion to its end; what it did, or nothing when it did not start or end.
    static DuplicateService::Deletion deleted(DuplicateService &service, const QList<QUuid> &groupIds)
    {
        QSignalSpy finished(&service, &DuplicateService::deletionFinished);
        // The spy exists before the start, so a finish signalled at once is not missed. A refused
        // start, or no finish within 10 s, yields a default Deletion.
        if (!service.startDeletion(groupIds) || !finished.wait(10000))
            return {};
        return finished.constFirst().constFirst().value<DuplicateService::Deletion>();
    }

private Q_SLOTS:
    void cleanup()
    {
        QuillmereAppDelegate::setExitFunction({});
        RunTracker::shared().resume();
    }

    void nothingMarkedStillLogsAndRecords()
    {
        Scanned scanned({2});
        // Both copies are kept, yet the deletion still succeeds and writes a log line and a
        // history entry with zero counts and no detail.
        scanned.service.selectNone();
        const QList<DuplicateFileGroup> before = scanned.service.groups();
        const qsizetype history = HistoryService::shared().entries().size();

        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QVERIFY(deletion.success());
        QCOMPARE(deletion.freedBytes, 0);
        QVERIFY(scanned.trash.requestedPaths().isEmpty());
        QCOMPARE(scanned.service.groups().size(), before.size());
        QCOMPARE(scanned.log.lastText("Duplicates"), "Deleted 0 duplicate files (0 bytes); 0 failures");
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.kind, HistoryEntry::Kind::DuplicateDelete);
        QCOMPARE(entry.title, "Removed 0 duplicate files");
        QVERIFY(entry.success);
        QCOMPARE(entry.bytesAffected, 0);
        QCOMPARE(entry.detail, std::nullopt);
    }

    void movedCopiesLeaveTheirGroups()
    {
        // A triple with one copy marked, a pair with one marked, and a pair whose first copy is marked
        // by hand and whose second is kept by hand.
        Scanned scanned({3, 2, 2});
        DuplicateFileGroup triple = scanned.group(1000);
        const DuplicateFileGroup pair = scanned.group(2000);
        const DuplicateFileGroup both = scanned.group(3000);
        // After the scan, every copy but the first is marked. keepOnlyThis plus the toggle leaves
        // only copy 1 of the triple marked. The pair keeps its default mark on copy 1, and in the
        // last pair the two toggles swap which copy goes.
        scanned.service.keepOnlyThis(triple.id, triple.files.at(0).id);
        scanned.service.toggleKeep(triple.id, triple.files.at(2).id); // keep it again, by hand
        scanned.service.toggleKeep(both.id, both.files.at(0).id);     // hand mark on the first
        scanned.service.toggleKeep(both.id, both.files.at(1).id);     // and the second kept
        // markedForDeletion holds only the hand-marked path, not the two copies marked by default.
        QCOMPARE(scanned.service.markedForDeletion(), QSet<QString>({both.files.at(0).path}));
        const QList<QUuid> ids = scanned.service.groupIds();
        const QStringList expected = markedPaths(scanned.service);
        QCOMPARE(expected.size(), 3);
        const int confirmed = scanned.service.markedCount(ids);
        const qint64 confirmedBytes = scanned.service.markedBytes(ids);
        const qsizetype history = HistoryService::shared().entries().size();

        const DuplicateService::Deletion deletion = deleted(scanned.service, ids);
        QVERIFY(deletion.success());
        QCOMPARE(deletion.movedPaths.size(), confirmed);
        QCOMPARE(deletion.freedBytes, confirmedBytes);
        QCOMPARE(deletion.movedPaths, expected);
        QVERIFY(expected.contains(pair.files.at(1).path));
        for (const QString &path : deletion.movedPaths)
            QVERIFY(!FixtureTree::exists(path));
        // The pairs fall below two copies and leave the list. The triple keeps its id with copies
        // 0 and 2 in their original order.
        QCOMPARE(scanned.service.groups().size(), 1);
        const DuplicateFileGroup left = scanned.service.groups().first();
        QCOMPARE(left.id, triple.id);
        QCOMPARE(left.files.size(), 2);
        QCOMPARE(left.files.at(0).path, triple.files.at(0).path);
        QCOMPARE(left.files.at(1).path, triple.files.at(2).path);
        QVERIFY(scanned.service.markedForDeletion().isEmpty());
        // The two copies left in the triple count as one duplicate copy.
        QCOMPARE(scanned.service.duplicateCopyCount(), 1);

        // Each small copy fills a whole block: what went is what du counts, not the file sizes.
        QCOMPARE(deletion.freedBytes, DuReference::total(scanned.trash.trashedPaths()));
        QVERIFY(deletion.freedBytes > 1000 + 2000 + 3000);
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.title, "Removed 3 duplicate files");
        QCOMPARE(entry.paths, deletion.movedPaths);
        QCOMPARE(entry.bytesAffected, deletion.freedBytes);
        QCOMPARE(scanned.log.lastText("Duplicates"),
                 QStringLiteral("Deleted 3 duplicate files (%1 bytes); 0 failures").arg(deletion.freedBytes));
    }

    void copiesThatFailTheCheckStayAndAreReported_data()
    {
        // Each row names a change made after the scan, the copy indices refused with their reason,
        // and the paths expected to remain in groups afterwards.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QList<int>>("refused");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QList<int>>("listed");
        // Two copies, the first kept and the second marked, unless the row says otherwise. A copy gone or changed
        // is no known copy any more: it leaves the group, and the group goes with fewer than two.
        QTest::newRow("marked copy edited since the scan") << "edit marked" << QList<int>{1} << "changed since the scan"
                                                           << QList<int>{};
        QTest::newRow("marked copy replaced by another file") << "replace marked" << QList<int>{1}
                                                               << "changed since the scan" << QList<int>{};
        QTest::newRow("kept copy deleted outside the program") << "delete kept" << QList<int>{1}
                                                                << "no unchanged copy is kept" << QList<int>{};
        QTest::newRow("kept copy edited") << "edit kept" << QList<int>{1} << "no unchanged copy is kept"
                                          << QList<int>{};
        QTest::newRow("kept copy now a link to the marked one") << "link kept" << QList<int>{1}
                                                                 << "no unchanged copy is kept" << QList<int>{};
        QTest::newRow("every copy marked") << "mark every copy" << QList<int>{0, 1} << "no unchanged copy is kept"
                                           << QList<int>{0, 1};
    }
    void copiesThatFailTheCheckStayAndAreReported()
    {
        QFETCH(QString, change);
        QFETCH(QList<int>, refused);
        QFETCH(QString, reason);
        QFETCH(QList<int>, listed);
        Scanned scanned({2});
        const DuplicateFileGroup group = scanned.group(1000);
        const QString kept = group.files.at(0).path;
        const QString marked = group.files.at(1).path;
        // Overwrites the first six bytes and moves the modification time a minute ahead, so the
        // file differs from the scan in both content and time.
        const auto edit = [](const QString &path) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.write("edited") == 6);
            QVERIFY(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(60), QFileDevice::FileModificationTime));
        };
        if (change == u"edit marked") {
            edit(marked);
        } else if (change == u"replace marked") {
            // The marked path now holds a different file with the same bytes, and the test expects
            // it refused as changed.
            QVERIFY(QFile::rename(marked, marked + ".old"));
            QVERIFY(QFile::copy(marked + ".old", marked));
        } else if (change == u"delete kept") {
            QVERIFY(QFile::remove(kept));
        } else if (change == u"edit kept") {
            edit(kept);
        } else if (change == u"link kept") {
            QVERIFY(QFile::remove(kept));
            // QFile::link makes a symbolic link, so the kept path no longer holds a file of its
            // own.
            QVERIFY(QFile::link(marked, kept));
        } else {
            // Toggling the first copy marks it too, leaving no copy kept.
            scanned.service.toggleKeep(group.id, group.files.at(0).id);
        }

        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QVERIFY(deletion.movedPaths.isEmpty());
        QStringList lines;
        for (int index : refused)
            lines.append(group.files.at(index).path + QStringLiteral(": ") + reason);
        QCOMPARE(deletion.failureLines, lines);
        QVERIFY(scanned.trash.requestedPaths().isEmpty());
        QVERIFY(FixtureTree::exists(marked));
        QStringList left;
        for (const DuplicateFileGroup &now : scanned.service.groups()) {
            for (const DuplicateFileEntry &file : now.files)
                left.append(file.path);
        }
        QStringList expected;
        for (int index : listed)
            expected.append(group.files.at(index).path);
        QCOMPARE(left, expected);
    }

    // A marked copy another program removed, before the deletion's check or during the move, counts as done: no
    // failure, its row goes, it frees nothing here, and nothing says it went to the Trash.
    void copiesGoneBeforeTheirTurnAreDoneButNeverTrashed()
    {
        Scanned scanned({3});
        const DuplicateFileGroup group = scanned.group(1000);
        // Default marking leaves copy 0 kept and marks copies 1 and 2.
        QCOMPARE(markedPaths(scanned.service), QStringList({group.files.at(1).path, group.files.at(2).path}));
        const QString goneBefore = group.files.at(1).path;
        const QString goneDuring = group.files.at(2).path;
        QVERIFY(QFile::remove(goneBefore));
        // The hook runs just before each move the fake Trash makes, removing copy 2 in mid-run.
        scanned.trash.setBeforeMove([](const QString &path) { QFile::remove(path); });
        const HistoryMark history;

        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QVERIFY(deletion.success());
        QVERIFY(deletion.failureLines.isEmpty());
        QVERIFY(deletion.movedPaths.isEmpty());
        QCOMPARE(deletion.goneCount, 2);
        QCOMPARE(deletion.freedBytes, 0);
        QCOMPARE(DuplicateFinderView::outcomeText(deletion.movedPaths.size(), deletion.freedBytes,
                                                  deletion.failureLines.size(), deletion.goneCount, deletion.causes),
                 QStringLiteral("Moved 0 duplicate copies to the Trash (0 B) \u00b7 2 were no longer there"));
        QVERIFY(scanned.trash.trashedPaths().isEmpty());
        QVERIFY(FixtureTree::exists(group.files.at(0).path));
        QVERIFY(scanned.service.groups().isEmpty()); // one copy left is no group
        QVERIFY(scanned.service.markedForDeletion().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return !history.newer().isEmpty(); }, 5000));
        const HistoryEntry entry = history.newer().constFirst();
        QCOMPARE(entry.title, "Removed 0 duplicate files");
        QCOMPARE(entry.detail, std::optional<QString>("2 were no longer there."));
        QCOMPARE(entry.bytesAffected, 0);
        QVERIFY(entry.success);
    }

    // Every marked copy stays for one cause, on the program's own Trash: the outcome and the history name it.
    void aFailedDeletionNamesItsCause_data()
    {
        QTest::addColumn<int>("cause");
        // One row per cause FailingFolder lists. A row is skipped when the fixture reports a skip
        // reason, either before setup or when applying the cause fails.
        for (FailingFolder::Cause cause : FailingFolder::causes())
            QTest::newRow(qPrintable(FailingFolder::name(cause))) << int(cause);
    }
    void aFailedDeletionNamesItsCause()
    {
        QFETCH(int, cause);
        FailingHome home{FailingFolder::Cause(cause)};
        FailingFolder &failing = home.failing;
        if (!failing.skipReason().isEmpty())
            QSKIP(qPrintable(failing.skipReason()));
        for (const char *name : {"a.bin", "b.bin", "c.bin"})
            home.item(QLatin1String(name), 3000);
        DuplicateService service;
        service.setScanPaths({failing.folder()});
        service.setIgnorePaths({});
        service.setMinFileSize(1);
        service.startScan();
        QTRY_VERIFY_WITH_TIMEOUT(!service.isScanning(), 20000);
        // Three identical 3000-byte files make one group with two copies marked by default.
        QCOMPARE(service.markedCount(service.groupIds()), 2);
        if (!failing.apply())
            QSKIP(qPrintable(failing.skipReason()));
        const HistoryMark history;

        const DuplicateService::Deletion deletion = deleted(service, service.groupIds());
        // Released right after the run and before any comparison, so a failing compare cannot
        // leave the folder in its failing state.
        failing.release();
        const QString said = FailingFolder::sentence(FailingFolder::Cause(cause), true);
        QCOMPARE(DuplicateFinderView::outcomeText(deletion.movedPaths.size(), deletion.freedBytes,
                                                  deletion.failureLines.size(), deletion.goneCount, deletion.causes),
                 QStringLiteral("Moved 0 duplicate copies to the Trash (0 B) \u00b7 2 could not be moved. ") + said);
        QVERIFY(QTest::qWaitFor([&history] { return !history.newer().isEmpty(); }, 5000));
        const HistoryEntry entry = history.newer().constFirst();
        QVERIFY(!entry.success);
        // The first detail line is the cause sentence; the lines after it list the copies that
        // stayed.
        QCOMPARE(entry.detail.value_or(QString()).section(u'\n', 0, 0), said);
        QCOMPARE(service.markedCount(service.groupIds()), 2);
    }

    // Copies that stayed for different reasons claim no cause: each keeps its own line.
    void failuresOfDifferentCausesClaimNone()
    {
        Scanned scanned({3});
        const DuplicateFileGroup group = scanned.group(1000);
        // One copy fails in the Trash with ENOSPC. The other is rewritten with different bytes of
        // the same length and a later time. Two different causes give no cause sentence, so the
        // detail holds only the two lines.
        scanned.trash.setFailingPaths({group.files.at(1).path}, ENOSPC);
        QFile edited(group.files.at(2).path);
        QVERIFY(edited.open(QIODevice::WriteOnly) && edited.write(QByteArray(1000, 'z')) == 1000);
        edited.close();
        QVERIFY(FixtureTree::setModified(edited.fileName(), QDateTime::currentDateTimeUtc().addSecs(60)));
        const HistoryMark history;

        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QCOMPARE(deletion.failureLines.size(), 2);
        QCOMPARE(DuplicateFinderView::outcomeText(deletion.movedPaths.size(), deletion.freedBytes,
                                                  deletion.failureLines.size(), deletion.goneCount, deletion.causes),
                 QStringLiteral("Moved 0 duplicate copies to the Trash (0 B) \u00b7 2 could not be moved"));
        QVERIFY(QTest::qWaitFor([&history] { return !history.newer().isEmpty(); }, 5000));
        const QStringList lines = history.newer().constFirst().detail.value_or(QString()).split(u'\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines.at(0).startsWith(group.files.at(1).path + ": "), qPrintable(lines.at(0)));
        QCOMPARE(lines.at(1), group.files.at(2).path + ": changed since the scan");
    }

    void copyReplacedWhileItMovesStays()
    {
        // Replaced after the deletion's own check, right before the Trash's rename.
        Scanned scanned({2});
        const QString marked = scanned.group(1000).files.at(1).path;
        // The swap happens after the service's own check but before the fake Trash moves the file,
        // so the move must be refused, leaving both the new file and the ".old" original.
        scanned.trash.setBeforeMove([](const QString &path) {
            QFile::rename(path, path + ".old");
            QFile::copy(path + ".old", path);
        });
        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QVERIFY(deletion.movedPaths.isEmpty());
        QCOMPARE(deletion.failureLines.size(), 1);
        QVERIFY2(deletion.failureLines.first().startsWith(marked + ": "), qPrintable(deletion.failureLines.first()));
        QVERIFY(scanned.trash.trashedPaths().isEmpty());
        QVERIFY(FixtureTree::exists(marked));
        QVERIFY(FixtureTree::exists(marked + ".old"));
    }

    void oneMovedCopyIsSingular()
    {
        Scanned scanned({3});
        const DuplicateFileGroup triple = scanned.group(1000);
        // Keeping copy 2 leaves only copy 1 marked, so the title uses the singular and the group
        // keeps two copies.
        scanned.service.toggleKeep(triple.id, triple.files.at(2).id);
        const qsizetype history = HistoryService::shared().entries().size();
        deleted(scanned.service, scanned.service.groupIds());
        QCOMPARE(recordedEntry(history).title, "Removed 1 duplicate file");
        QCOMPARE(scanned.service.groups().first().files.size(), 2);
    }

    void onlyTheGroupsGivenAreTouched()
    {
        Scanned scanned({2, 2});
        const DuplicateFileGroup first = scanned.group(1000);
        const DuplicateFileGroup second = scanned.group(2000);
        // The random id matches no group and is ignored. The first group is untouched and its copy
        // 1 stays marked.
        const DuplicateService::Deletion deletion = deleted(scanned.service, {second.id, QUuid::createUuid()});
        QCOMPARE(deletion.movedPaths, QStringList({second.files.at(1).path}));
        QCOMPARE(scanned.trash.requestedPaths(), QStringList({second.files.at(1).path}));
        QCOMPARE(scanned.service.groups().size(), 1);
        QCOMPARE(scanned.service.groups().first().id, first.id);
        QVERIFY(!scanned.service.groups().first().files.at(1).keep);
        QVERIFY(FixtureTree::exists(first.files.at(1).path));
    }

    void failuresStayMarkedAndAreReported()
    {
        Scanned scanned({4});
        const DuplicateFileGroup group = scanned.group(1000);
        // Two toggles turn copy 2's default mark into a hand mark. The fake Trash then fails that
        // path, and its line reads "Permission denied". Copies 1 and 3 move, and copies 0 and 2
        // stay as a group.
        scanned.service.toggleKeep(group.id, group.files.at(2).id); // keep
        scanned.service.toggleKeep(group.id, group.files.at(2).id); // mark by hand
        scanned.trash.setFailingPaths({group.files.at(2).path});
        const qsizetype history = HistoryService::shared().entries().size();

        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QVERIFY(!deletion.success());
        QCOMPARE(deletion.movedPaths, QStringList({group.files.at(1).path, group.files.at(3).path}));
        const QString line = group.files.at(2).path + ": Permission denied";
        QCOMPARE(deletion.failureLines, QStringList({line}));
        QCOMPARE(deletion.freedBytes, DuReference::total(scanned.trash.trashedPaths()));
        QCOMPARE(deletion.errorText,
                 QStringLiteral("Freed %1 bytes but 1 files failed to delete:\n").arg(deletion.freedBytes) + line);

        QCOMPARE(scanned.service.groups().size(), 1);
        const DuplicateFileGroup left = scanned.service.groups().first();
        QCOMPARE(left.files.size(), 2);
        QCOMPARE(left.files.at(1).path, group.files.at(2).path);
        QVERIFY(!left.files.at(1).keep);
        QCOMPARE(scanned.service.markedForDeletion(), QSet<QString>({group.files.at(2).path}));

        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.title, QString::fromUtf8("Removed 2 duplicates \xc2\xb7 1 failed"));
        QVERIFY(!entry.success);
        // The one cause of the failures heads the lines of those that stayed.
        QCOMPARE(entry.detail, std::optional<QString>("Permission denied.\n" + line));
        QCOMPARE(entry.bytesAffected, deletion.freedBytes);
        QCOMPARE(scanned.log.lastText("Duplicates"),
                 QStringLiteral("Deleted 2 duplicate files (%1 bytes); 1 failures").arg(deletion.freedBytes));
    }

    // The report is read a failure a line: a name holding a line break stays on its line, with a mark.
    void aReportKeepsEachFailureOnItsLine()
    {
        // The suffix puts a line break in every file name. failureLines keep the raw paths, while
        // errorText and the history detail show the break as U+23CE.
        Scanned scanned({3}, QStringLiteral("\nnext"));
        const DuplicateFileGroup group = scanned.group(1000);
        // Every move fails with EACCES and the text "refused". The failure lines use that text,
        // while the history's cause sentence reads "Permission denied.".
        scanned.trash.setFailure(EACCES, "refused");
        const qsizetype history = HistoryService::shared().entries().size();
        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QCOMPARE(deletion.failureLines,
                 QStringList({group.files.at(1).path + ": refused", group.files.at(2).path + ": refused"}));
        const auto marked = [](QString path) { return path.replace(u'\n', u'\u23CE') + ": refused"; };
        const QString shown = marked(group.files.at(1).path) + u'\n' + marked(group.files.at(2).path);
        QCOMPARE(deletion.errorText, "Freed 0 bytes but 2 files failed to delete:\n" + shown);
        QCOMPARE(recordedEntry(history).detail, std::optional<QString>("Permission denied.\n" + shown));
    }

    void reportsListTheFirstFiveFailures()
    {
        Scanned scanned({8});
        const DuplicateFileGroup group = scanned.group(1000);
        scanned.trash.setFailure(EACCES, "refused");
        const qsizetype history = HistoryService::shared().entries().size();
        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        // Eight copies give seven marked, all refused. errorText and the detail list only copies 1
        // to 5, while the count still says 7.
        QCOMPARE(deletion.failureLines.size(), 7);
        QStringList firstFive;
        for (int i = 1; i <= 5; ++i)
            firstFive.append(group.files.at(i).path + ": refused");
        QCOMPARE(deletion.errorText, "Freed 0 bytes but 7 files failed to delete:\n" + firstFive.join('\n'));
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.title, QString::fromUtf8("Removed 0 duplicates \xc2\xb7 7 failed"));
        QCOMPARE(entry.detail, std::optional<QString>("Permission denied.\n" + firstFive.join('\n')));
        QCOMPARE(scanned.service.groups().first().files.size(), 8);
    }

    // A quit during the deletion: the copy in progress moves whole, the next ones are not touched, and the
    // history holds what moved before the process ends.
    void aQuitEndsBetweenCopiesAndRecordsWhatMoved()
    {
        Scanned scanned({5});
        const DuplicateFileGroup group = scanned.group(1000);
        const HistoryMark mark;
        QList<HistoryEntry> recordedAtExit;
        // The exit function captures the mark by value and collects the entries newer than it when
        // called. This proves the history was recorded before the process would end.
        QuillmereAppDelegate::setExitFunction([&recordedAtExit, mark](int) { recordedAtExit += mark.newer(); });
        QuillmereAppDelegate delegate;
        QSignalSpy finished(&scanned.service, &DuplicateService::deletionFinished);
        // The gate holds the run before the second of the four marked copies, so termination is
        // requested while that copy waits. After release, that copy moves whole and the last two
        // stay.
        RunGate gate(1); // before the second marked copy
        QVERIFY(scanned.service.startDeletion(scanned.service.groupIds()));
        QCOMPARE(scanned.service.run().total(), 4);
        QVERIFY(gate.waitUntilReached());
        delegate.requestTermination();
        QVERIFY(delegate.isFinishing());
        gate.release();
        QVERIFY(finished.wait(10000));
        QTRY_COMPARE(recordedAtExit.size(), 1);

        const auto deletion = finished.constFirst().constFirst().value<DuplicateService::Deletion>();
        QCOMPARE(deletion.movedPaths, QStringList({group.files.at(1).path, group.files.at(2).path}));
        QCOMPARE(deletion.leftCount, 2);
        QVERIFY(deletion.success());
        QVERIFY(FixtureTree::exists(group.files.at(3).path));
        QVERIFY(FixtureTree::exists(group.files.at(4).path));
        QCOMPARE(scanned.trash.requestedPaths(), deletion.movedPaths);
        QCOMPARE(scanned.service.groups().first().files.size(), 3);

        const HistoryEntry entry = recordedAtExit.constFirst();
        QCOMPARE(entry.title, "Removed 2 duplicate files");
        // The entry reads as unsuccessful because the run stopped with two marked copies left.
        QVERIFY(!entry.success);
        QCOMPARE(entry.paths, deletion.movedPaths);
        QCOMPARE(entry.bytesAffected, DuReference::total(scanned.trash.trashedPaths()));
        QCOMPARE(entry.detail, std::optional<QString>(FileRun::stoppedDetail(2)));
        QVERIFY(scanned.log.contains("[Duplicates] Stopped: 2 marked duplicate files left as they were"));
    }

    void historyKeepsTheFirst200Paths()
    {
        // 251 copies give 250 moved. The history keeps only copies 1 to 200 as paths, while
        // bytesAffected still counts all 250 trashed copies.
        Scanned scanned({251});
        const DuplicateFileGroup group = scanned.group(1000);
        const qsizetype history = HistoryService::shared().entries().size();
        const DuplicateService::Deletion deletion = deleted(scanned.service, scanned.service.groupIds());
        QCOMPARE(deletion.movedPaths.size(), 250);
        QVERIFY(scanned.service.groups().isEmpty());
        QCOMPARE(scanned.service.duplicateCopyCount(), 0);
        const HistoryEntry entry = recordedEntry(history);
        QCOMPARE(entry.paths.size(), 200);
        QCOMPARE(entry.paths.first(), group.files.at(1).path);
        QCOMPARE(entry.paths.last(), group.files.at(200).path);
        QCOMPARE(entry.bytesAffected, DuReference::total(scanned.trash.trashedPaths()));
        QCOMPARE(entry.title, "Removed 250 duplicate files");
    }
};

QUILLMERE_TEST(DuplicateDeletionTest)
#include "tst_DuplicateDeletion.moc"
