#include "LeftoverRecovery.h"

#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/FolderHandle.h"
#include "platform/InFlightRecord.h"
#include "platform/LookedAtItem.h"
#include "platform/MountBoundary.h"
#include "platform/PartialCopies.h"
#include "platform/PathBytes.h"
#include "platform/SystemError.h"
#include "platform/TrashSlot.h"
#include "platform/TreeRemover.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 MaxRecordBytes = 1 << 20;
// How long what could not be settled (on a disk that is not there, or whose removal failed) is looked for by
// later starts.
constexpr time_t KeepUnsettledSeconds = 30 * 24 * 3600;

using Note = InFlightRecord::Note;

// Yes: nothing the note names is left to remove (removed, gone, or never ours). No: something may stay that a
// later start can still remove (its disk is not there, a look or the removal failed): the note is kept.
enum class Settled { Yes, No };

// One record file, opened and, for a crashed run's, locked.
struct Record
{
    QByteArray name;
    FileDescriptor descriptor;
    struct stat status
    {
    };
    QList<Note> notes;
};

// Nothing when the record cannot be read now: it is left for a later start, notes and all.
std::optional<QByteArray> readAll(int descriptor, qint64 size)
{
    if (size <= 0 || size > MaxRecordBytes)
        return QByteArray();
    QByteArray contents(size, Qt::Uninitialized);
    const ssize_t count = FileDescriptorIo::readFully(descriptor, contents.data(), contents.size(), 0);
    if (count < 0)
        return std::nullopt;
    contents.truncate(count);
    return contents;
}

// What a failed look says of the name: there is nothing by that name (Yes), or it could not be told (No).
Settled settledBy(int error)
{
    return error == ENOENT || error == ENOTDIR ? Settled::Yes : Settled::No;
}

QByteArray pathOf(const Note &note)
{
    return PathBytes::joined(note.folder, note.name);
}

// The folder a note was made in, reached by its path as the run reached it. Its identity is not asked:
// device and inode numbers of a removable disk change from one mount to the next, and the names looked
// for are the run's own (a random partial name; a Trash record made after the note and before this start).
std::optional<FolderHandle> noteFolder(const Note &note)
{
    FolderHandle folder = FolderHandle::reach(note.folder);
    if (!folder.isOpen())
        return std::nullopt;
    return folder;
}

class Recovery
{
public:
    Recovery(const QSet<QByteArray> &live, LeftoverRecovery::Outcome *outcome)
        : m_live(live)
        , m_outcome(outcome)
    {
        // Finer than file times, so whatever was made before now is not newer.
        ::clock_gettime(CLOCK_REALTIME, &m_began);
    }

    Settled settle(const Note &note)
    {
        // A run still going elsewhere may be using the very name.
        if (m_live.contains(pathOf(note)))
            return Settled::Yes;
        const std::optional<FolderHandle> folder = noteFolder(note);
        if (!folder)
            return Settled::No;
        if (note.kind == Note::Kind::PartialCopy)
            return removePartialCopy(*folder, note);
        return removeRecordWithoutItem(*folder, note);
    }

private:
    Settled removePartialCopy(const FolderHandle &folder, const Note &note)
    {
        if (!PartialCopies::isPartialName(note.name))
            return Settled::Yes;
        const FileStatus entry = folder.entryStatus(note.name);
        if (!entry.exists)
            return settledBy(entry.error);
        if (entry.owner != ::geteuid())
            return Settled::Yes;
        const TreeRemover::Outcome removed =
            TreeRemover::removeAt(folder.descriptor(), note.name, entry.device, entry.inode, m_mounts);
        // Gone meanwhile: the first copy into that folder swept it.
        if (!removed.ok && folder.entryStatus(note.name).isMissing())
            return Settled::Yes;
        report(pathOf(note), removed.ok, removed.message);
        return removed.ok ? Settled::Yes : Settled::No;
    }

    // The .trashinfo the run made, when its item never came: made after the note and before this start (a
    // name the run found taken is another's record; a name freed since and claimed again is a live one's).
    Settled removeRecordWithoutItem(const FolderHandle &root, const Note &note)
    {
        if (note.name.contains('/'))
            return Settled::Yes;
        const FolderHandle files = root.child("files");
        if (!files.isOpen())
            return settledBy(files.error());
        const FolderHandle info = root.child("info");
        if (!info.isOpen())
            return settledBy(info.error());
        const FileStatus item = files.entryStatus(note.name);
        if (!item.isMissing())
            return item.exists ? Settled::Yes : Settled::No;
        const QByteArray infoName = note.name + TrashSlot::InfoSuffix;
        struct statx status
        {
        };
        if (::statx(info.descriptor(), infoName.constData(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                    STATX_TYPE | STATX_UID | STATX_CTIME | STATX_INO, &status)
            != 0)
            return settledBy(errno);
        if (!S_ISREG(status.stx_mode) || status.stx_uid != ::geteuid())
            return Settled::Yes;
        const auto before = [](qint64 s1, qint64 n1, qint64 s2, qint64 n2) { return s1 < s2 || (s1 == s2 && n1 < n2); };
        const qint64 changed = status.stx_ctime.tv_sec;
        const qint64 changedNs = status.stx_ctime.tv_nsec;
        if (before(changed, changedNs, note.notedSeconds, note.notedNanoseconds)
            || before(m_began.tv_sec, m_began.tv_nsec, changed, changedNs))
            return Settled::Yes;
        // The record looked at, held from here, never one that took its name since.
        const LookedAtItem record = LookedAtItem::at(info.descriptor(), infoName);
        if (!record.found())
            return settledBy(record.error());
        if (record.status().st_dev != makedev(status.stx_dev_major, status.stx_dev_minor)
            || record.status().st_ino != status.stx_ino)
            return Settled::Yes;
        const int code = record.remove(info.descriptor(), infoName);
        if (code == LookedAtItem::Replaced)
            return Settled::Yes;
        report(note.folder + "/info/" + infoName, code == 0, code == 0 ? QString() : SystemError::text(code));
        return code == 0 ? Settled::Yes : Settled::No;
    }

    void report(const QByteArray &path, bool ok, const QString &message)
    {
        if (ok)
            m_outcome->removed.append(path);
        else
            m_outcome->failed.append(path + ": " + message.toUtf8());
    }

    const QSet<QByteArray> &m_live;
    LeftoverRecovery::Outcome *m_outcome;
    struct timespec m_began
    {
    };
    const MountBoundary m_mounts;
};

// Every record in the folder: a crashed run's locked and kept open (dead), a live run's only read.
void openRecords(const FolderHandle &folder, std::vector<Record> *dead, QSet<QByteArray> *live)
{
    const std::optional<QByteArrayList> names = folder.names();
    if (!names)
        return;
    const uid_t user = ::geteuid();
    for (const QByteArray &name : *names) {
        Record record;
        record.name = name;
        record.descriptor = FileDescriptor(
            ::openat(folder.descriptor(), name.constData(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!record.descriptor.isOpen())
            continue;
        if (::fstat(record.descriptor.get(), &record.status) != 0 || !S_ISREG(record.status.st_mode)
            || record.status.st_uid != user)
            continue;
        const bool locked = ::flock(record.descriptor.get(), LOCK_EX | LOCK_NB) == 0;
        const std::optional<QByteArray> contents = readAll(record.descriptor.get(), record.status.st_size);
        if (!contents)
            continue;
        record.notes = InFlightRecord::parseContents(*contents);
        if (!locked) {
            for (const Note &note : std::as_const(record.notes))
                live->insert(pathOf(note));
            continue;
        }
        dead->push_back(std::move(record));
    }
}

// Removes the record's name, only while it is still this file.
void removeRecord(int folder, const Record &record)
{
    LookedAtItem::of(record.descriptor.get()).remove(folder, record.name);
}

std::optional<FolderHandle> openRunsFolder(const QByteArray &runsFolder)
{
    if (runsFolder.isEmpty())
        return std::nullopt;
    FolderHandle folder = FolderHandle::open(FileName::decode(runsFolder));
    if (!folder.isOpen())
        return std::nullopt;
    return folder;
}

} // namespace

LeftoverRecovery::Outcome LeftoverRecovery::recover(const QByteArray &runsFolder)
{
    Outcome outcome;
    const std::optional<FolderHandle> folder = openRunsFolder(runsFolder);
    if (!folder)
        return outcome;
    std::vector<Record> dead;
    QSet<QByteArray> live;
    openRecords(*folder, &dead, &live);
    if (dead.empty())
        return outcome;

    Recovery recovery(live, &outcome);
    const time_t now = ::time(nullptr);
    for (Record &record : dead) {
        // A file being made by a run that has not locked it yet is never given a record's name.
        const bool isRecord = record.name.endsWith(".run") && !record.name.startsWith('.');
        QList<Note> unsettled;
        if (isRecord) {
            for (const Note &note : std::as_const(record.notes)) {
                if (recovery.settle(note) == Settled::No)
                    unsettled.append(note);
            }
        }
        const bool keep = !unsettled.isEmpty() && now - record.status.st_mtim.tv_sec < KeepUnsettledSeconds;
        if (keep && unsettled.size() != record.notes.size()) {
            const QByteArray contents = InFlightRecord::contentsOf(unsettled);
            if (::pwrite(record.descriptor.get(), contents.constData(), size_t(contents.size()), 0) == contents.size()
                && ::ftruncate(record.descriptor.get(), off_t(contents.size())) == 0) {
                // Its age stays that of the crash.
                const struct timespec times[2] = {{0, UTIME_OMIT}, record.status.st_mtim};
                ::futimens(record.descriptor.get(), times);
            }
        } else if (!keep) {
            removeRecord(folder->descriptor(), record);
        }
        // Its lock goes with it: the next start may take it again.
        record.descriptor.close();
    }
    return outcome;
}

QSet<QByteArray> LeftoverRecovery::livePartialCopyNames(const QByteArray &runsFolder)
{
    QSet<QByteArray> names;
    const std::optional<FolderHandle> folder = openRunsFolder(runsFolder);
    if (!folder)
        return names;
    std::vector<Record> dead;
    QSet<QByteArray> live;
    openRecords(*folder, &dead, &live);
    // Only looked at: their locks go at once, for the start that settles them.
    dead.clear();
    for (const QByteArray &path : std::as_const(live)) {
        const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
        if (PartialCopies::isPartialName(name))
            names.insert(name);
    }
    return names;
}
