/*
 * Tests InFlightRecord, the per-run file in a runs folder that notes what a step may leave half
 * done: a partial copy, or a reserved Trash slot. It also tests LeftoverRecovery::recover, which
 * reads such records at a later start and removes what they name. The helpers read records
 * straight from disk with RawFiles and parse them with InFlightRecord::parseContents, so each
 * check sees what a new start would. A record is made by constructing InFlightRecord, and a Scope
 * puts it in place for the Step objects that add notes. Tests cover notes written before an item
 * is half done, runs with no record, notes a full disk refuses, refused copies, and recovery.
 */
#include "FileSizeLimit.h"
#include "MemoryLogSink.h"
#include "RawFiles.h"
#include "ReadOnlyFolder.h"
#include "ScopedEnvironment.h"
#include "TempFolder.h"
#include "TestMounts.h"
#include "TestRegistry.h"

#include "platform/AdminRunner.h"
#include "platform/FileName.h"
#include "platform/FreedesktopTrash.h"
#include "platform/InFlightRecord.h"
#include "platform/LeftoverRecovery.h"
#include "platform/NoReplaceMove.h"
#include "platform/PartialCopies.h"
#include "platform/TrashSlot.h"

#include <QTest>

#include <ctime>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Note = InFlightRecord::Note;

// Every entry in the runs folder is taken as a record; the result holds full paths.
QList<QByteArray> recordFiles(const QByteArray &runs)
{
    QList<QByteArray> records;
    for (const QByteArray &name : RawFiles::names(runs))
        records.append(runs + '/' + name);
    return records;
}

// What a start would read in the runs folder now.
QList<Note> notesOnDisk(const QByteArray &runs)
{
    QList<Note> notes;
    for (const QByteArray &record : recordFiles(runs))
        notes += InFlightRecord::parseContents(RawFiles::readFile(record));
    return notes;
}

// While a live run holds its record's exclusive lock, a second non-blocking flock fails. So a
// failure to lock means the run is alive. A file that cannot be opened counts as not locked.
bool isLockedByItsRun(const QByteArray &record)
{
    const int fd = ::open(record.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return locked;
}

// What a step had on disk at the moment its item was half done.
struct Moment {
    // The notes read from disk at the hooked moment.
    QList<Note> notes;
    // Whether the half-done item itself was on disk at that moment.
    bool madeExists = false;
};

// Globals, because the step hook is a plain function pointer with no arguments. The test sets
// these before the hook can run.
QByteArray s_runs;
QByteArray s_made; // the half-done item to look for (a partial copy's path is known only then)
// The copy's destination folder, scanned by lookAtPartialCopy.
QByteArray s_folder;
Moment s_moment;

void lookAtPartialCopy()
{
    // Only the first call records, so later hook calls during the same copy keep the first moment.
    if (!s_moment.notes.isEmpty())
        return;
    s_moment.notes = notesOnDisk(s_runs);
    // madeExists becomes true when a partial-named entry in the folder has the name of the first
    // note on disk.
    for (const QByteArray &name : RawFiles::names(s_folder)) {
        if (PartialCopies::isPartialName(name))
            s_moment.madeExists = s_moment.notes.value(0).name == name;
    }
}

// An administrator's move that looks at the record while the reserved slot waits for its item.
class LookingAdminRunner : public AdminRunner
{
public:
    AdminOutcome execute(const QStringList &argv) override
    {
        // Reads the record while the reservation is held, before the rename below puts the item in
        // place.
        s_moment.notes = notesOnDisk(s_runs);
        s_moment.madeExists = RawFiles::exists(s_made);
        // argv entries 3 and 4 are used as the rename's source and target. Only whether the rename
        // succeeded is reported.
        return AdminOutcome{NoReplaceMove::rename(argv.at(3), argv.at(4)).ok, false, 0, {}, {}};
    }
};

// Stamped with the current coarse real-time clock. One row moves the stamp 100 seconds later so
// that an existing Trash record is older than its note.
Note deadNote(Note::Kind kind, const QByteArray &folder, const QByteArray &name)
{
    Note note;
    note.kind = kind;
    note.folder = folder;
    note.name = name;
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    note.notedSeconds = now.tv_sec;
    note.notedNanoseconds = now.tv_nsec;
    return note;
}

// Writes path until the disk holding it has no block left; false when it could not start.
bool fillUp(const QByteArray &path)
{
    // O_EXCL ensures an existing file is never filled over. Writing stops when write returns 0 or
    // -1, which on a full disk ends the loop.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(4096, 'f');
    while (::write(fd, block.constData(), size_t(block.size())) > 0) { }
    ::close(fd);
    return true;
}

} // namespace

// The record of a run in flight names what its item in progress may leave half done, and a start after a
// crash removes exactly that: the partial copy, or the Trash record whose item never came.
class InFlightRecordTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The step hook is global, so it is cleared to keep it from firing in later tests.
    void cleanup() { NoReplaceMove::setStepHookForTesting(nullptr); }

    void aHalfDoneItemIsNamedOnDiskFirst_data()
    {
        QTest::addColumn<QByteArray>("step");
        QTest::newRow("partial copy") << QByteArray("copy");
        QTest::newRow("Trash record") << QByteArray("trash");
        QTest::newRow("administrator's reserved Trash record") << QByteArray("admin");
    }
    void aHalfDoneItemIsNamedOnDiskFirst()
    {
        QFETCH(QByteArray, step);
        TempFolder dir;
        // The runs folder is given directly rather than read from the environment, and is shared
        // with the hooks through s_runs.
        s_runs = dir.bytes() + "/state/Quillmere/runs";
        s_moment = {};
        // Bytes a line-based record must keep whole.
        const QByteArray folder = dir.bytes() + "/out dir\nwith a newline %41";
        // The item's name carries a raw byte, so paths pass through FileName as bytes.
        const QByteArray item = dir.bytes() + "/notes \xff.txt";
        const QByteArray root = dir.bytes() + "/home/.local/share/Trash";
        QVERIFY(RawFiles::makeFolder(folder) && RawFiles::writeFile(item, "mine"));
        QVERIFY(RawFiles::makeFolder(dir.bytes() + "/home"));

        Note expected;
        {
            InFlightRecord record(s_runs);
            // The Scope ends at this block's closing brace, after which the record file must be
            // gone.
            const InFlightRecord::Scope scope(&record);
            if (step == "copy") {
                s_folder = folder;
                // The hook fires during the copy. lookAtPartialCopy captures the record and the
                // destination's partial name at that point.
                NoReplaceMove::setStepHookForTesting(&lookAtPartialCopy);
                const MoveOutcome moved =
                        NoReplaceMove::copyThenRemove(FileName::decode(item), FileName::decode(folder + "/moved.txt"));
                QVERIFY2(moved.ok, qPrintable(moved.message));
                // The partial name is chosen by the copy, so the expected note takes it from what
                // was seen, then checks that it has the partial form.
                expected = deadNote(Note::Kind::PartialCopy, folder, s_moment.notes.value(0).name);
                QVERIFY(PartialCopies::isPartialName(expected.name));
            } else if (step == "trash") {
                QVERIFY(RawFiles::makeFolder(dir.bytes() + "/home/.local")
                        && RawFiles::makeFolder(dir.bytes() + "/home/.local/share") && RawFiles::makeFolder(root)
                        && RawFiles::makeFolder(root + "/files") && RawFiles::makeFolder(root + "/info"));
                // The callback runs while the slot is held. It checks the record and the
                // .trashinfo first, then renames the item into files/.
                const TrashSlot slot = TrashSlot::claim(AT_FDCWD, root, "notes \xff.txt", item,
                                                        [&](int, const QByteArray &files) {
                                                            s_moment.notes = notesOnDisk(s_runs);
                                                            s_moment.madeExists = RawFiles::exists(
                                                                    root + "/info/notes \xff.txt.trashinfo");
                                                            return NoReplaceMove::renameAt(AT_FDCWD, item, AT_FDCWD,
                                                                                           files);
                                                        });
                QCOMPARE(slot.error, 0);
                expected = deadNote(Note::Kind::TrashSlot, root, "notes \xff.txt");
            } else {
                LookingAdminRunner admin;
                // The Trash move goes through LookingAdminRunner, which reads the record before
                // renaming. It is unset right afterwards so later code does not reach it.
                AdminRunner::setInstance(&admin);
                FreedesktopTrash trash(FileName::decode(dir.bytes() + "/home"));
                s_made = root + "/info/notes \xff.txt.trashinfo";
                const AdminOutcome moved = AdminRunner::instance().moveToTrash(FileName::decode(item), trash);
                AdminRunner::setInstance(nullptr);
                QVERIFY2(moved.ok, qPrintable(moved.message));
                expected = deadNote(Note::Kind::TrashSlot, root, "notes \xff.txt");
            }
            // Exactly one note, naming this item, was on disk while the item was half done.
            QCOMPARE(s_moment.notes.size(), 1);
            const Note seen = s_moment.notes.constFirst();
            QCOMPARE(seen.kind, expected.kind);
            QCOMPARE(seen.folder, expected.folder);
            QCOMPARE(seen.name, expected.name);
            QVERIFY(s_moment.madeExists);
            // Whole again: the record says nothing, and its run, alive, holds it.
            QVERIFY(notesOnDisk(s_runs).isEmpty());
            QCOMPARE(recordFiles(s_runs).size(), 1);
            QVERIFY(isLockedByItsRun(recordFiles(s_runs).constFirst()));
        }
        // Once the Scope and the record are gone, no record file remains.
        QVERIFY(recordFiles(s_runs).isEmpty());
    }

    void noRecordWithoutARun()
    {
        TempFolder dir;
        ScopedEnvironment environment;
        // Even with a state folder configured, no current record means the copy writes no record
        // and makes no state folder.
        environment.set("XDG_STATE_HOME", dir.bytes() + "/state");
        const QByteArray item = dir.bytes() + "/item.txt";
        QVERIFY(RawFiles::writeFile(item, "mine") && RawFiles::makeFolder(dir.bytes() + "/out"));
        QCOMPARE(InFlightRecord::current(), nullptr);
        const MoveOutcome moved =
                NoReplaceMove::copyThenRemove(FileName::decode(item), FileName::decode(dir.bytes() + "/out/item.txt"));
        QVERIFY2(moved.ok, qPrintable(moved.message));
        QVERIFY(!RawFiles::exists(dir.bytes() + "/state"));
    }

    // A note the disk does not take whole (a size limit stands in for a full disk) leaves the record as it was
    // before, still locked by its run, and is logged once; a note that fits again is written.
    void aNoteTheDiskDoesNotTakeKeepsTheLastWholeState()
    {
        TempFolder dir;
        const QByteArray runs = dir.bytes() + "/state/Quillmere/runs";
        const QByteArray out = dir.bytes() + "/out";
        MemoryLogSink log;
        InFlightRecord record(runs);
        const InFlightRecord::Scope scope(&record);
        // The outer step's note is written normally and becomes the last whole state.
        InFlightRecord::Step outer;
        outer.noteTrashSlot(dir.bytes() + "/Trash", "notes.txt");
        const QList<Note> before = notesOnDisk(runs);
        QCOMPARE(before.size(), 1);
        const QByteArray path = recordFiles(runs).value(0);
        const QByteArray contents = RawFiles::readFile(path);
        {
            InFlightRecord::Step inner;
            {
                // The limit allows the current record plus 40 bytes. That is too few for a note
                // whose folder path alone runs to 200 or 300 bytes.
                const FileSizeLimit limit(contents.size() + 40);
                QVERIFY(limit.isSet());
                inner.notePartialCopy(out + '/' + QByteArray(200, 'd'), ".partial-1");
                inner.notePartialCopy(out + '/' + QByteArray(300, 'd'), ".partial-2");
            }
            // The old record byte for byte: the refused notes left no partly written file.
            QCOMPARE(RawFiles::readFile(path), contents);
            QVERIFY(isLockedByItsRun(path));
            QCOMPARE(notesOnDisk(runs).size(), 1);
            QCOMPARE(notesOnDisk(runs).value(0).name, QByteArray("notes.txt"));
            QVERIFY(log.contains("Couldn't write the run's record in " + FileName::decode(runs)));
            // Two refused notes produce a single log line.
            QCOMPARE(log.lines().size(), 1);

            // With the limit gone, a short note is written. The record then lists the outer note
            // and this one, without the two refused notes.
            inner.notePartialCopy(out, ".partial-3");
            QCOMPARE(notesOnDisk(runs).size(), 2);
            QCOMPARE(notesOnDisk(runs).value(1).name, QByteArray(".partial-3"));
        }
    }

    // A copy to another disk that its run's record cannot name (a state folder that is full, out of inodes,
    // read-only or cannot be made) is never begun: a crash in the middle would leave it where no start looks.
    // The move says why and leaves the source as it was; once the record can be made, the same run moves it.
    void aCopyTheRecordCannotNameIsRefused_data()
    {
        QTest::addColumn<QByteArray>("state");
        QTest::newRow("read-only state folder") << QByteArray("read-only");
        QTest::newRow("state folder out of inodes") << QByteArray("no inodes");
        QTest::newRow("state folder out of room") << QByteArray("full");
        QTest::newRow("a file where the state folder goes") << QByteArray("file");
    }
    void aCopyTheRecordCannotNameIsRefused()
    {
        QFETCH(QByteArray, state);
        TempFolder dir;
        const QByteArray stateHome = dir.bytes() + "/state";
        const QByteArray item = dir.bytes() + "/item.txt";
        const QByteArray out = dir.bytes() + "/out";
        QVERIFY(RawFiles::makeFolder(stateHome) && RawFiles::makeFolder(out) && RawFiles::writeFile(item, "mine"));
        TestMounts mounts(stateHome);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (state == "read-only") {
            // Skipped rather than failed when the folder cannot be made read-only here.
            readOnly = std::make_unique<ReadOnlyFolder>(stateHome);
            if (!readOnly->isReadOnly())
                QSKIP(qPrintable(readOnly->error()));
        } else if (state == "no inodes" || state == "full") {
            // nr_inodes=4 gives the tmpfs four inodes. The mount's root, Quillmere, "taken" and
            // "taken too" use all four, leaving none for the record.
            if (const int code = mounts.tmpfs(stateHome, state == "full" ? QByteArray() : "nr_inodes=4"))
                QSKIP(qPrintable(QStringLiteral("no tmpfs to fill: %1").arg(qt_error_string(code))));
            // One folder the record would go in, then nothing more: every inode, or every block, taken.
            QVERIFY(RawFiles::makeFolder(stateHome + "/Quillmere"));
            if (state == "no inodes")
                QVERIFY(RawFiles::writeFile(stateHome + "/Quillmere/taken", "")
                        && RawFiles::writeFile(stateHome + "/Quillmere/taken too", ""));
            else
                QVERIFY(fillUp(stateHome + "/filler"));
        } else {
            // A regular file at the state folder's path makes any folder under it impossible to
            // create.
            QVERIFY(::rmdir(stateHome.constData()) == 0 && RawFiles::writeFile(stateHome, "not a folder"));
        }
        const QByteArray runs = stateHome + "/Quillmere/runs";
        const QString target = FileName::decode(out + "/item.txt");

        InFlightRecord record(runs);
        const InFlightRecord::Scope scope(&record);
        // The copy is refused before it begins. The error code is set, the message names the runs
        // folder, the source is intact and the destination is empty.
        const MoveOutcome refused = NoReplaceMove::copyThenRemove(FileName::decode(item), target);
        QVERIFY(!refused.ok);
        QVERIFY(refused.errorCode != 0);
        QVERIFY2(refused.message.startsWith(
                     QStringLiteral("Couldn't move %1 to %2: Couldn't ").arg(FileName::decode(item), target)),
                 qPrintable(refused.message));
        QVERIFY2(refused.message.contains(FileName::decode(runs)), qPrintable(refused.message));
        QCOMPARE(RawFiles::readFile(item), QByteArray("mine"));
        QVERIFY(RawFiles::names(out).isEmpty());

        // Each blocking condition is undone, and then the same record object must let the copy
        // through.
        if (readOnly)
            readOnly->release();
        else if (state == "file")
            QVERIFY(::unlink(stateHome.constData()) == 0 && RawFiles::makeFolder(stateHome));
        else if (state == "full")
            QVERIFY(::unlink((stateHome + "/filler").constData()) == 0);
        else
            QVERIFY(::unlink((stateHome + "/Quillmere/taken").constData()) == 0
                    && ::unlink((stateHome + "/Quillmere/taken too").constData()) == 0);
        const MoveOutcome moved = NoReplaceMove::copyThenRemove(FileName::decode(item), target);
        QVERIFY2(moved.ok, qPrintable(moved.message));
        QCOMPARE(RawFiles::readFile(out + "/item.txt"), QByteArray("mine"));
    }

    void aStartRemovesOnlyWhatACrashedRunLeft_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<bool>("removed");
        QTest::addColumn<bool>("recordKept");
        QTest::newRow("partial file") << QByteArray("partial file") << true << false;
        QTest::newRow("partial folder tree") << QByteArray("partial tree") << true << false;
        QTest::newRow("partial copy of a link") << QByteArray("partial link") << true << false;
        QTest::newRow("name that is no partial") << QByteArray("other name") << false << false;
        QTest::newRow("folder on a disk not there") << QByteArray("folder gone") << false << true;
        QTest::newRow("run still alive") << QByteArray("live run") << false << true;
        QTest::newRow("Trash record without its item") << QByteArray("info alone") << true << false;
        QTest::newRow("Trash record beside its item") << QByteArray("info and item") << false << false;
        QTest::newRow("Trash record older than the note") << QByteArray("info of another") << false << false;
    }
    void aStartRemovesOnlyWhatACrashedRunLeft()
    {
        QFETCH(QByteArray, left);
        QFETCH(bool, removed);
        QFETCH(bool, recordKept);
        TempFolder dir;
        const QByteArray runs = dir.bytes() + "/runs";
        const QByteArray out = dir.bytes() + "/out";
        const QByteArray elsewhere = dir.bytes() + "/elsewhere";
        const QByteArray root = dir.bytes() + "/Trash";
        QVERIFY(RawFiles::makeFolder(runs) && RawFiles::makeFolder(out) && RawFiles::makeFolder(elsewhere));
        QVERIFY(RawFiles::writeFile(elsewhere + "/keep.txt", "keep") && RawFiles::makeFolder(elsewhere + "/inner")
                && RawFiles::writeFile(elsewhere + "/inner/deep", "deep"));
        QVERIFY(RawFiles::makeFolder(root) && RawFiles::makeFolder(root + "/files")
                && RawFiles::makeFolder(root + "/info"));
        // A fresh name of the form a partial copy would use.
        const QByteArray partial = PartialCopies::Name().bytes();

        Note note = deadNote(Note::Kind::PartialCopy, out, partial);
        QByteArray made = out + '/' + partial;
        std::unique_ptr<InFlightRecord> liveRecord;
        std::unique_ptr<InFlightRecord::Scope> liveScope;
        std::unique_ptr<InFlightRecord::Step> liveStep;
        // The "folder gone" and "live run" rows start from a plain partial file too.
        if (left == "partial file" || left == "folder gone" || left == "live run") {
            QVERIFY(RawFiles::writeFile(made, "half a copy"));
        } else if (left == "partial tree") {
            QVERIFY(RawFiles::makeFolder(made) && RawFiles::writeFile(made + "/a.txt", "a")
                    && RawFiles::makeFolder(made + "/sub") && RawFiles::makeLink(elsewhere, made + "/sub/to elsewhere")
                    && RawFiles::makeLink(elsewhere + "/keep.txt", made + "/keep link"));
            // A subfolder without write permission must still be emptied and removed.
            QCOMPARE(::chmod((made + "/sub").constData(), 0555), 0);
        } else if (left == "partial link") {
            QVERIFY(RawFiles::makeLink(elsewhere, made));
        } else if (left == "other name") {
            // A note naming something without the partial form must leave it alone.
            note.name = "holiday.jpg";
            made = out + "/holiday.jpg";
            QVERIFY(RawFiles::writeFile(made, "a photo"));
        } else if (left.startsWith("info")) {
            note = deadNote(Note::Kind::TrashSlot, root, "notes.txt");
            if (left == "info of another")
                note.notedSeconds += 100;
            made = root + "/info/notes.txt.trashinfo";
            QVERIFY(RawFiles::writeFile(made, "[Trash Info]\nPath=/somewhere/notes.txt\n", 0600));
            if (left == "info and item")
                QVERIFY(RawFiles::writeFile(root + "/files/notes.txt", "in the Trash"));
        }
        if (left == "folder gone")
            QVERIFY(TempFolder::removeTree(out));
        if (left == "live run") {
            // A real record, scope and step keep the run alive and its record locked while recover
            // runs.
            liveRecord = std::make_unique<InFlightRecord>(runs);
            liveScope = std::make_unique<InFlightRecord::Scope>(liveRecord.get());
            liveStep = std::make_unique<InFlightRecord::Step>();
            liveStep->notePartialCopy(out, partial);
        } else {
            // A dead run's record written directly; no process holds its lock.
            QVERIFY(RawFiles::writeFile(runs + "/5eed.run", InFlightRecord::contentsOf({note}), 0600));
        }
        const auto elsewhereBefore = RawFiles::snapshot(elsewhere);
        const auto madeBefore = RawFiles::snapshot(made);

        const LeftoverRecovery::Outcome outcome = LeftoverRecovery::recover(runs);
        QVERIFY(outcome.failed.isEmpty());
        if (removed) {
            QVERIFY(!RawFiles::exists(made));
            QCOMPARE(outcome.removed, QByteArrayList{made});
        } else {
            QCOMPARE(RawFiles::snapshot(made), madeBefore);
            QVERIFY(outcome.removed.isEmpty());
        }
        QCOMPARE(RawFiles::snapshot(elsewhere), elsewhereBefore);
        // A record goes once all its notes are settled. It stays while a note waits for its folder
        // or its run still holds it.
        QCOMPARE(recordFiles(runs).size(), recordKept ? 1 : 0);

        // Once its disk is there again, a later start finds it.
        if (left == "folder gone") {
            QVERIFY(RawFiles::makeFolder(out) && RawFiles::writeFile(made, "half a copy"));
            // The same record, read again, now has its leftover removed and is itself deleted.
            QCOMPARE(LeftoverRecovery::recover(runs).removed, QByteArrayList{made});
            QVERIFY(!RawFiles::exists(made));
            QVERIFY(recordFiles(runs).isEmpty());
        }
    }

    // A removal that fails (the disk is read-only at this start) keeps its note, and only its note, for a later
    // start; the start at which it succeeds lets the record go.
    void aFailedRemovalKeepsItsNoteForALaterStart_data()
    {
        QTest::addColumn<QByteArray>("left");
        QTest::newRow("partial copy") << QByteArray("partial");
        QTest::newRow("Trash record without its item") << QByteArray("info alone");
    }
    void aFailedRemovalKeepsItsNoteForALaterStart()
    {
        QFETCH(QByteArray, left);
        TempFolder dir;
        const QByteArray runs = dir.bytes() + "/runs";
        const QByteArray out = dir.bytes() + "/out";
        const QByteArray writable = dir.bytes() + "/writable";
        const QByteArray root = dir.bytes() + "/Trash";
        QVERIFY(RawFiles::makeFolder(runs) && RawFiles::makeFolder(out) && RawFiles::makeFolder(writable));
        QVERIFY(RawFiles::makeFolder(root) && RawFiles::makeFolder(root + "/files")
                && RawFiles::makeFolder(root + "/info"));
        // Beside it, a note whose removal succeeds at once.
        const QByteArray settledName = PartialCopies::Name().bytes();
        // This partial sits in a folder that stays writable, so its removal succeeds at once.
        QVERIFY(RawFiles::writeFile(writable + '/' + settledName, "half a copy"));
        const Note settled = deadNote(Note::Kind::PartialCopy, writable, settledName);

        Note failing;
        QByteArray made;
        QByteArray readOnly;
        if (left == "partial") {
            failing = deadNote(Note::Kind::PartialCopy, out, PartialCopies::Name().bytes());
            made = out + '/' + failing.name;
            readOnly = out;
            QVERIFY(RawFiles::writeFile(made, "half a copy"));
        } else {
            failing = deadNote(Note::Kind::TrashSlot, root, "notes.txt");
            made = root + "/info/notes.txt.trashinfo";
            readOnly = root + "/info";
            QVERIFY(RawFiles::writeFile(made, "[Trash Info]\nPath=/somewhere/notes.txt\n", 0600));
        }
        // One record holds both the note whose removal will fail and the one that will succeed.
        QVERIFY(RawFiles::writeFile(runs + "/5eed.run", InFlightRecord::contentsOf({failing, settled}), 0600));

        // While the guard lives, removals inside readOnly fail.
        auto guard = std::make_unique<ReadOnlyFolder>(readOnly);
        if (!guard->isReadOnly())
            QSKIP(qPrintable(QStringLiteral("cannot make a read-only folder: ") + guard->error()));
        LeftoverRecovery::Outcome outcome = LeftoverRecovery::recover(runs);
        // The settled note's item is removed at once. The failing one is reported as its path
        // followed by a reason.
        QCOMPARE(outcome.removed, QByteArrayList{writable + '/' + settledName});
        QCOMPARE(outcome.failed.size(), 1);
        QVERIFY2(outcome.failed.constFirst().startsWith(made + ": "), outcome.failed.constFirst().constData());
        QVERIFY(RawFiles::exists(made));
        const QList<Note> kept = notesOnDisk(runs);
        QCOMPARE(kept.size(), 1);
        // The rewritten record holds just the failing note, with the same line as before.
        QCOMPARE(kept.constFirst().line(), failing.line());

        // Still read-only at the next start: the note stays again.
        QVERIFY(LeftoverRecovery::recover(runs).removed.isEmpty());
        QCOMPARE(notesOnDisk(runs).size(), 1);

        // Dropping the guard makes the folder writable again, so the next start removes the item
        // and then the record.
        guard.reset();
        outcome = LeftoverRecovery::recover(runs);
        QCOMPARE(outcome.removed, QByteArrayList{made});
        QVERIFY(outcome.failed.isEmpty());
        QVERIFY(!RawFiles::exists(made));
        QVERIFY(recordFiles(runs).isEmpty());
    }
};

QUILLMERE_TEST(InFlightRecordTest)
#include "tst_InFlightRecord.moc"
