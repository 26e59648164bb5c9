#include "TrashSlot.h"

#include "platform/FileDescriptor.h"
#include "platform/FileDescriptorIo.h"
#include "platform/InFlightRecord.h"

#include <QDateTime>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Names tried one after another before the search jumps ahead by a random, growing stride.
constexpr int SequentialAttempts = 8;
constexpr int MaxRememberedNames = 4096;
// files/NAME and info/NAME.trashinfo must both fit in one name.
constexpr qsizetype MaxSlotName = NAME_MAX - qsizetype(sizeof TrashSlot::InfoSuffix - 1);
constexpr qsizetype MaxKeptExtension = 16;

// The first length bytes, backing up only to keep a UTF-8 character whole; bytes that are not UTF-8
// are cut anywhere, so a long undecodable name keeps a stem.
QByteArray utf8Prefix(const QByteArray &bytes, qsizetype length)
{
    if (length >= bytes.size() || (uchar(bytes.at(length)) & 0xC0) != 0x80)
        return bytes.left(length);
    qsizetype start = length;
    while (start > 0 && length - start < 3 && (uchar(bytes.at(start)) & 0xC0) == 0x80)
        --start;
    const uchar lead = uchar(bytes.at(start));
    const qsizetype sequence = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return bytes.left(lead >= 0xC0 && start + sequence > length ? start : length);
}

// "name.ext", then "name 2.ext", "name 3.ext", ..., shortened to fit beside ".trashinfo".
QByteArray slotName(const QByteArray &name, qint64 attempt)
{
    QByteArray stem = name;
    QByteArray extension;
    QByteArray suffix;
    if (attempt > 1) {
        const qsizetype dot = name.lastIndexOf('.');
        if (dot > 0 && name.size() - dot <= MaxKeptExtension) {
            stem = name.left(dot);
            extension = name.mid(dot);
        }
        suffix = ' ' + QByteArray::number(attempt);
    }
    const qsizetype room = MaxSlotName - suffix.size() - extension.size();
    if (stem.size() > room)
        stem = utf8Prefix(stem, room);
    return stem + suffix + extension;
}

// Local time as the .trashinfo wants it. localtime_r reads the zone once per process, where a QDateTime
// in local time looks at /etc/localtime on every call; a batch of moves in one second formats it once.
QByteArray localDeletionDate()
{
    thread_local time_t formattedAt = -1;
    thread_local QByteArray formatted;
    const time_t now = ::time(nullptr);
    if (now == formattedAt)
        return formatted;
    struct tm local
    {
    };
    char text[32];
    if (!::localtime_r(&now, &local) || ::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local) == 0)
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")).toLatin1();
    formattedAt = now;
    formatted = QByteArray(text);
    return formatted;
}

// The highest suffix claimed for a name in each Trash during this process: the next item of that name
// starts its search there instead of probing every taken name from 2 again.
class SuffixHints
{
public:
    static SuffixHints &shared()
    {
        static SuffixHints hints;
        return hints;
    }
    qint64 hint(const QByteArray &root, const QByteArray &name)
    {
        const QMutexLocker lock(&m_mutex);
        return m_suffixes.value(key(root, name), 1);
    }
    void claimed(const QByteArray &root, const QByteArray &name, qint64 suffix)
    {
        const QMutexLocker lock(&m_mutex);
        if (m_suffixes.size() >= MaxRememberedNames)
            m_suffixes.clear();
        qint64 &known = m_suffixes[key(root, name)];
        known = std::max(known, suffix);
    }

private:
    static QByteArray key(const QByteArray &root, const QByteArray &name) { return root + '\0' + name; }
    QMutex m_mutex;
    QHash<QByteArray, qint64> m_suffixes;
};

// The suffix to try after `suffix` was taken: the plain name first, then on from the hint one by one, then
// random strides that grow with each collision, so a crowded name never runs out of tries.
qint64 nextSuffix(qint64 suffix, qint64 hint, int collisions)
{
    if (suffix == 1)
        return std::max<qint64>(hint, 1) + 1;
    if (collisions <= SequentialAttempts)
        return suffix + 1;
    const int bits = std::min(collisions, 40);
    return suffix + 1 + qint64(QRandomGenerator::global()->bounded(quint64(1) << bits));
}

// A .trashinfo a claim made, removed again on every way out but the one where its item is in place (an
// exception included), so a Trash never holds a record of an item that did not go in.
class MadeInfoFile
{
public:
    MadeInfoFile(int folder, const QByteArray &name)
        : m_folder(folder)
        , m_name(name)
    {
    }
    ~MadeInfoFile()
    {
        if (!m_kept)
            ::unlinkat(m_folder, m_name.constData(), 0);
    }
    MadeInfoFile(const MadeInfoFile &) = delete;
    MadeInfoFile &operator=(const MadeInfoFile &) = delete;

    void keep() { m_kept = true; }

private:
    int m_folder;
    QByteArray m_name;
    bool m_kept = false;
};

} // namespace

TrashSlot TrashSlot::claim(int rootFolder, const QByteArray &root, const QByteArray &name, const QByteArray &pathValue,
                           const Commit &commit)
{
    const QByteArray date = localDeletionDate();
    const QByteArray contents =
        "[Trash Info]\nPath=" + pathValue.toPercentEncoding("/") + "\nDeletionDate=" + date + '\n';
    const QByteArray prefix = rootFolder == AT_FDCWD ? root + '/' : QByteArray();
    const qint64 hint = SuffixHints::shared().hint(root, name);
    // The run's record names each record before it is made: a crash before the item is in leaves one
    // that a start removes.
    InFlightRecord::Step step;
    int collisions = 0;
    for (qint64 attempt = 1;; attempt = nextSuffix(attempt, hint, ++collisions)) {
        const QByteArray candidate = slotName(name, attempt);
        const QByteArray infoName = prefix + "info/" + candidate + InfoSuffix;
        step.noteTrashSlot(root, candidate);
        FileDescriptor info(
            ::openat(rootFolder, infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        TrashSlot slot;
        if (!info.isOpen()) {
            if (errno == EEXIST)
                continue;
            slot.error = errno;
            return slot;
        }
        MadeInfoFile made(rootFolder, infoName);
        bool written = FileDescriptorIo::writeAll(info.get(), contents.constData(), contents.size());
        int code = errno;
        if (!info.close() && written) {
            written = false;
            code = errno;
        }
        // Nothing between the record and the item looks at a request to stop: the move is one item, and a
        // stop waits for it.
        if (written)
            code = commit(rootFolder, prefix + "files/" + candidate);
        if (written && code == 0) {
            made.keep();
            slot.files = root + "/files/" + candidate;
            slot.info = root + "/info/" + candidate + InfoSuffix;
            if (attempt > 1)
                SuffixHints::shared().claimed(root, name, attempt);
            return slot;
        }
        if (code != EEXIST) {
            slot.error = code;
            return slot;
        }
    }
}
