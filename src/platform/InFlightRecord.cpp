#include "InFlightRecord.h"

#include "platform/FileName.h"
#include "platform/KnownFolders.h"
#include "platform/LogSink.h"
#include "platform/LookedAtItem.h"
#include "platform/NoReplaceMove.h"
#include "platform/PathBytes.h"
#include "platform/SystemError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int OpenAttempts = 8;

thread_local InFlightRecord *t_current = nullptr;

bool parseNumber(const QByteArray &field, qint64 *value)
{
    bool ok = false;
    *value = field.toLongLong(&ok);
    return ok && *value >= 0 && QByteArray::number(*value) == field;
}

// Only the exact encoding this file writes.
bool parsePath(const QByteArray &field, QByteArray *value)
{
    *value = QByteArray::fromPercentEncoding(field);
    return !value->isEmpty() && value->toPercentEncoding() == field;
}

// Every folder of path that is missing, private to the user.
bool makeFolders(const QByteArray &path)
{
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST)
        return true;
    if (errno != ENOENT)
        return false;
    const QByteArray parent = PathBytes::parentOf(path);
    if (parent.isEmpty() || parent == path || !makeFolders(parent))
        return false;
    return ::mkdir(path.constData(), 0700) == 0 || errno == EEXIST;
}

} // namespace

QByteArray InFlightRecord::Note::line() const
{
    const QByteArray paths = folder.toPercentEncoding() + ' ' + name.toPercentEncoding() + '\n';
    if (kind == Kind::PartialCopy)
        return "copy " + paths;
    return "trash " + QByteArray::number(notedSeconds) + ' ' + QByteArray::number(notedNanoseconds) + ' ' + paths;
}

bool InFlightRecord::Note::parse(const QByteArray &line, Note *note)
{
    const QList<QByteArray> fields = line.split(' ');
    Note parsed;
    if (fields.size() == 3 && fields.at(0) == "copy") {
        parsed.kind = Kind::PartialCopy;
    } else if (fields.size() == 5 && fields.at(0) == "trash") {
        parsed.kind = Kind::TrashSlot;
        if (!parseNumber(fields.at(1), &parsed.notedSeconds) || !parseNumber(fields.at(2), &parsed.notedNanoseconds))
            return false;
    } else {
        return false;
    }
    const qsizetype paths = fields.size() - 2;
    if (!parsePath(fields.at(paths), &parsed.folder) || !parsePath(fields.at(paths + 1), &parsed.name))
        return false;
    *note = parsed;
    return true;
}

QList<InFlightRecord::Note> InFlightRecord::parseContents(const QByteArray &contents)
{
    QList<Note> notes;
    // The first line says how many bytes of notes follow; what lies beyond them is an older, longer state.
    const qsizetype headerEnd = contents.indexOf('\n');
    qint64 length = 0;
    if (headerEnd < 0 || !parseNumber(contents.left(headerEnd), &length) || length > contents.size() - headerEnd - 1)
        return notes;
    const QByteArray body = contents.mid(headerEnd + 1, length);
    qsizetype start = 0;
    for (qsizetype end = body.indexOf('\n'); end >= 0; start = end + 1, end = body.indexOf('\n', start)) {
        Note note;
        if (Note::parse(body.mid(start, end - start), &note))
            notes.append(note);
    }
    return notes;
}

QByteArray InFlightRecord::contentsOf(const QList<Note> &notes)
{
    QByteArray body;
    for (const Note &note : notes)
        body += note.line();
    return QByteArray::number(body.size()) + '\n' + body;
}

InFlightRecord::InFlightRecord(const QByteArray &folder)
    : m_folder(folder)
{
}

InFlightRecord::~InFlightRecord()
{
    // Removed while still locked (the descriptor closes after this): a start that looks meanwhile finds it held, or
    // gone.
    if (m_descriptor.isOpen())
        LookedAtItem::of(m_descriptor.get()).remove(m_path);
}

QByteArray InFlightRecord::runsFolder()
{
    KnownFolders::Environment environment;
    for (const char *name : {"HOME", "XDG_STATE_HOME"}) {
        if (qEnvironmentVariableIsSet(name))
            environment.insert(name, qgetenv(name));
    }
    const QString stateHome = KnownFolders::fromEnvironment(environment).stateHome();
    if (!stateHome.startsWith(QLatin1Char('/')))
        return {};
    return FileName::encode(stateHome) + "/Quillmere/runs";
}

bool InFlightRecord::open()
{
    if (m_descriptor.isOpen())
        return true;
    if (m_folder.isEmpty())
        m_folder = runsFolder();
    if (m_folder.isEmpty() || !makeFolders(m_folder))
        return false;
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        // Made and locked under a name a start passes over, then given its own: a start never finds the
        // record unlocked while its run is alive.
        const QByteArray id = QByteArray::number(QRandomGenerator::system()->generate64(), 16);
        const QByteArray made = m_folder + "/." + id + ".new";
        const QByteArray path = m_folder + '/' + id + ".run";
        FileDescriptor fd(::open(made.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.isOpen()) {
            if (errno == EEXIST)
                continue;
            return false;
        }
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
            const LookedAtItem record = LookedAtItem::of(fd.get());
            const int code = record.isAt(AT_FDCWD, made) ? NoReplaceMove::renameAt(AT_FDCWD, made, AT_FDCWD, path)
                                                         : LookedAtItem::Replaced;
            if (code == 0) {
                m_descriptor = std::move(fd);
                m_path = path;
                return true;
            }
            record.remove(made);
            if (code != EEXIST) {
                errno = code;
                return false;
            }
        }
        // Else a start took the fresh file for a crashed run's and removes it.
    }
    errno = EEXIST;
    return false;
}

bool InFlightRecord::write()
{
    if (m_notes.isEmpty() && !m_descriptor.isOpen())
        return true;
    if (!open())
        return failed(QStringLiteral("make"), m_folder.isEmpty() ? ENOENT : errno);
    // Never truncated (that costs a file system more than the write): the length in front tells. One page
    // or less at offset 0: a process killed in the call wrote all of it or none.
    const QByteArray contents = contentsOf(m_notes);
    qsizetype done = 0;
    int code = 0;
    while (done < contents.size() && code == 0) {
        const ssize_t count =
            ::pwrite(m_descriptor.get(), contents.constData() + done, size_t(contents.size() - done), off_t(done));
        if (count > 0)
            done += count;
        else if (count == 0 || errno != EINTR)
            code = count == 0 ? EIO : errno;
    }
    if (code == 0) {
        m_written = contents;
        m_errorCode = 0;
        m_failure.clear();
        return true;
    }
    // Cut short (a full disk), the front is new and the rest old: the last whole state goes back over it,
    // within the bytes the file already holds, and the file ends where it ends.
    if (done > 0) {
        if (m_written.isEmpty()
            || ::pwrite(m_descriptor.get(), m_written.constData(), size_t(m_written.size()), 0) != m_written.size())
            m_written.clear();
        ::ftruncate(m_descriptor.get(), off_t(m_written.size()));
    }
    return failed(QStringLiteral("write"), code);
}

bool InFlightRecord::failed(const QString &what, int code)
{
    m_errorCode = code;
    // Without a state home there is no folder to name.
    const QString folder = m_folder.isEmpty() ? QStringLiteral("the state folder") : FileName::decode(m_folder);
    m_failure = QStringLiteral("Couldn't %1 the run's record in %2: %3").arg(what, folder, SystemError::text(code));
    if (!std::exchange(m_failureLogged, true))
        LogSink::instance().write(LogLevel::Error, QStringLiteral("General"), m_failure);
    return false;
}

InFlightRecord::Scope::Scope(InFlightRecord *record)
    : m_previous(t_current)
{
    t_current = record;
}

InFlightRecord::Scope::~Scope()
{
    t_current = m_previous;
}

InFlightRecord *InFlightRecord::current()
{
    return t_current;
}

InFlightRecord::Step::Step()
    : m_record(t_current)
{
    if (m_record)
        ++m_record->m_depth;
}

InFlightRecord::Step::~Step()
{
    if (!m_record || --m_record->m_depth > 0)
        return;
    m_record->m_notes.clear();
    m_record->write();
}

bool InFlightRecord::Step::note(Note note)
{
    if (m_index >= 0 && m_index < m_record->m_notes.size())
        m_record->m_notes[m_index] = std::move(note);
    else {
        m_index = m_record->m_notes.size();
        m_record->m_notes.append(std::move(note));
    }
    return m_record->write();
}

bool InFlightRecord::Step::notePartialCopy(const QByteArray &folder, const QByteArray &name)
{
    if (!m_record)
        return true;
    Note partial;
    partial.kind = Note::Kind::PartialCopy;
    partial.folder = folder;
    partial.name = name;
    return note(std::move(partial));
}

int InFlightRecord::Step::errorCode() const
{
    return m_record ? m_record->m_errorCode : 0;
}

QString InFlightRecord::Step::failure() const
{
    return m_record ? m_record->m_failure : QString();
}

void InFlightRecord::Step::noteTrashSlot(const QByteArray &root, const QByteArray &name)
{
    if (!m_record)
        return;
    // The same clock file times come from: the record the step makes is not older than this.
    struct timespec now
    {
    };
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    Note slot;
    slot.kind = Note::Kind::TrashSlot;
    slot.folder = root;
    slot.name = name;
    slot.notedSeconds = now.tv_sec;
    slot.notedNanoseconds = now.tv_nsec;
    note(std::move(slot));
}
