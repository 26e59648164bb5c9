#include "SettingsStore.h"

#include "platform/FileDescriptor.h"
#include "platform/FileLock.h"
#include "platform/FileName.h"
#include "platform/FileReplacer.h"
#include "platform/IniText.h"
#include "platform/LocalFiles.h"
#include "platform/LogSink.h"
#include "platform/LookedAtItem.h"
#include "platform/SettingsFiles.h"
#include "platform/SystemError.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>

namespace {

const QString TrueText = QStringLiteral("true");
const QString FalseText = QStringLiteral("false");

std::atomic<SettingsStore *> s_settingsStoreReplacement{nullptr};

// Values come either from the file (text, or a byte array for lists) or from registered defaults
// (native types). Anything else is the wrong type for the reader.
std::optional<bool> decodeBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == TrueText)
            return true;
        if (text == FalseText)
            return false;
    }
    return std::nullopt;
}

std::optional<qint64> decodeInt64(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return value.toLongLong();
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number <= qulonglong(std::numeric_limits<qint64>::max()))
            return qint64(number);
        return std::nullopt;
    }
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok, 10);
        if (ok)
            return number;
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> decodeString(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

// A list is written as a byte array holding a JSON array of strings: QSettings reads a byte array
// back as a byte array, never as a string, so no stored string can pass for a list, and an empty or
// one-element list survives (INI's own list syntax turns those into nothing or a plain string).
QByteArray encodeStringList(const QStringList &list)
{
    return QJsonDocument(QJsonArray::fromStringList(list)).toJson(QJsonDocument::Compact);
}

std::optional<QStringList> decodeStringList(const QVariant &value)
{
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList();
    if (value.typeId() != QMetaType::QByteArray)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(value.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : document.array()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

template<typename T, typename Decode> T typedValue(const QVariant *stored, const QVariant &fallback, Decode decode)
{
    if (stored) {
        if (const std::optional<T> value = decode(*stored))
            return *value;
    }
    return decode(fallback).value_or(T());
}

// As QSettings names a key: no empty part between slashes, none at either end.
QString settingsKey(const QString &key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// A file of this store's own beside the settings file, removed again when this goes (the file it holds, never one
// that took its name).
class SettingsScratchFile
{
public:
    explicit SettingsScratchFile(const QString &settingsPath)
        : m_base(QFileInfo(settingsPath).absolutePath() + QStringLiteral("/.") + QFileInfo(settingsPath).fileName())
    {
    }
    ~SettingsScratchFile()
    {
        if (m_item.found())
            m_item.remove(FileName::encode(m_path));
    }
    SettingsScratchFile(const SettingsScratchFile &) = delete;
    SettingsScratchFile &operator=(const SettingsScratchFile &) = delete;

    QString path() const { return m_path; }

    // Makes it, the user's alone and empty; 0 or the errno.
    int create()
    {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const QString path = freshName();
            FileDescriptor file(
                ::open(FileName::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (file.isOpen()) {
                m_path = path;
                m_item = LookedAtItem::of(file.get());
                return file.close() ? 0 : errno;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // QSettings writes a file of its own and renames it over this one: that is the one held from now on.
    void heldAnew() { m_item = LookedAtItem::at(FileName::encode(m_path)); }

private:
    static constexpr int Attempts = 16;

    QString freshName() const
    {
        return m_base + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    }

    QString m_base;
    QString m_path;
    LookedAtItem m_item;
};

// QSettings gives no reason, and on a failed flush not even a failure (QSaveFile::commit renames the
// cut-short file anyway); a disk with no room left is the usual one, and a file size limit lower than settings can
// ever grow the one the system would have named besides. code: that errno, 0 when neither explains it.
QString unwrittenText(const QString &path, int *code)
{
    struct statvfs space
    {
    };
    rlimit limit{};
    if (::statvfs(FileName::encode(QFileInfo(path).absolutePath()).constData(), &space) == 0 && space.f_bavail == 0)
        *code = ENOSPC;
    else if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
             && limit.rlim_cur < rlim_t(SettingsFiles::MostBytes))
        *code = EFBIG;
    else
        *code = 0;
    return QStringLiteral("Couldn't write %1: %2")
        .arg(path, *code != 0 ? SystemError::text(*code) : QStringLiteral("the new copy did not read back whole"));
}

// The same values, a value that equals nothing (NaN) included: the same bytes once streamed.
bool sameValues(const QVariantMap &one, const QVariantMap &other)
{
    if (one == other)
        return true;
    if (one.keys() != other.keys())
        return false;
    QByteArray a;
    QByteArray b;
    QDataStream first(&a, QIODevice::WriteOnly);
    QDataStream second(&b, QIODevice::WriteOnly);
    first << one;
    second << other;
    return a == b;
}

// The INI text QSettings writes for values, checked to read back as exactly those values, so a cut-short text never
// reaches the settings file. QSettings writes only files: a scratch file of this store's own, read back bounded.
std::optional<QByteArray> iniText(const QString &path, const QVariantMap &values, QString *error, int *code)
{
    if (values.isEmpty())
        return QByteArray();
    SettingsScratchFile scratch(path);
    if ((*code = scratch.create())) {
        *error = QStringLiteral("Couldn't write %1: %2").arg(path, SystemError::text(*code));
        return std::nullopt;
    }
    {
        QSettings written(scratch.path(), QSettings::IniFormat);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            written.setValue(value.key(), value.value());
        written.sync();
        scratch.heldAnew();
        if (written.status() != QSettings::NoError) {
            *error = unwrittenText(path, code);
            return std::nullopt;
        }
    }
    QByteArray text;
    if (const QString why = SettingsFiles::read(scratch.path(), &text, code); !why.isEmpty()) {
        if (*code == 0)
            *code = EIO;
        *error = QStringLiteral("Couldn't write %1: %2").arg(path, why);
        return std::nullopt;
    }
    if (!sameValues(IniText::values(text), values)) {
        *error = unwrittenText(path, code);
        return std::nullopt;
    }
    return text;
}

// As QSettings removes a key: with every key below it.
bool isAtOrBelow(const QString &key, const QString &name)
{
    return key == name || (key.startsWith(name) && key.size() > name.size() && key.at(name.size()) == u'/');
}

void removeKeyAndBelow(QVariantMap &values, const QString &name)
{
    values.removeIf([&](const auto &entry) { return isAtOrBelow(entry.key(), name); });
}

void logSettings(LogLevel level, const QString &text)
{
    LogSink::instance().write(level, QStringLiteral("General"), text);
}

// Why the file cannot be taken for settings, or empty: it cannot be read, or it holds a line that is not a setting,
// which a write would lose (QSettings passes such lines over).
QString unreadableReason(const QString &path, QByteArray *text, int *code)
{
    const QString why = SettingsFiles::read(path, text, code);
    if (!why.isEmpty())
        return why;
    if (const qsizetype line = IniText::firstForeignLine(*text))
        return QStringLiteral("its line %1 is not a setting").arg(line);
    return {};
}

// The keys whose value is written otherwise in two texts: compared as written, so a value that equals no value
// (NaN) is no change.
QStringList differingKeys(const QMap<QString, QString> &before, const QMap<QString, QString> &after)
{
    QStringList keys;
    for (auto value = before.cbegin(); value != before.cend(); ++value) {
        const auto now = after.constFind(value.key());
        if (now == after.cend() || *now != value.value())
            keys.append(value.key());
    }
    for (auto value = after.cbegin(); value != after.cend(); ++value) {
        if (!before.contains(value.key()))
            keys.append(value.key());
    }
    return keys;
}

// The first wait for the lock is retried soon: another copy's write takes a moment. Later ones less often.
constexpr int FirstLockRetryMs = 20;
constexpr int LastLockRetryMs = 500;

// A change of the folder's entries since it was last looked at: a file made, renamed or removed in it.
std::optional<qint64> folderChange(const QString &folder)
{
    struct stat status;
    if (::stat(FileName::encode(folder).constData(), &status) != 0)
        return std::nullopt;
    return qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
}

} // namespace

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
    , m_lockRetry(lockRetryTimer())
{
    const QString name = QStringLiteral("Quillmere");
    const QStringList files = SettingsFiles::userScopeFiles(name, name);
    m_path = files.first();
    readAtStart();
    // What QSettings' fallback files set applies unless the program's own file says otherwise, and is never
    // copied into it. In QSettings' order: the organization's file, then the system's files of the program and
    // of the organization. Each is read as the program's own file is, bounded and without waiting, and its text
    // read as QSettings reads it: Qt opens none of them.
    for (const QString &path : files.mid(1)) {
        QByteArray text;
        if (const QString why = SettingsFiles::read(path, &text); !why.isEmpty()) {
            m_unreadFallbacks.append(QStringLiteral("Couldn't read %1: %2").arg(path, why));
            logSettings(LogLevel::Error, QStringLiteral("Settings passed over: %1").arg(m_unreadFallbacks.last()));
            continue;
        }
        const IniText::Read read = IniText::read(text);
        noteUnreadValues(path, read.unreadable);
        for (auto value = read.values.cbegin(); value != read.values.cend(); ++value) {
            if (!m_fallbackValues.contains(value.key()))
                m_fallbackValues.insert(value.key(), value.value());
        }
    }
}

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_path(QFileInfo(filePath).absoluteFilePath())
    , m_lockRetry(lockRetryTimer())
{
    readAtStart();
}

QTimer *SettingsStore::lockRetryTimer()
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &SettingsStore::retryWhenUnlocked);
    return timer;
}

void SettingsStore::readAtStart()
{
    QByteArray text;
    int code = 0;
    if (const QString why = unreadableReason(m_path, &text, &code); !why.isEmpty()) {
        // QSettings reads such a file as empty (or without the lines it cannot take), and the first change would
        // replace it: every other setting would be gone.
        m_unreadable = true;
        m_failure = QStringLiteral("Couldn't read %1: %2").arg(m_path, why);
        m_failureCause = unreadableCause(why);
        m_failureError = code;
        // Said by the window at the start; the next failure after a write that succeeds is said again.
        m_failureReported = true;
        logSettings(LogLevel::Error, QStringLiteral("Settings left as they are on disk: %1").arg(m_failure));
        return;
    }
    // The values of exactly the bytes read: Qt never opens the file itself.
    IniText::Read read = IniText::read(text);
    noteUnreadValues(m_path, read.unreadable);
    m_fileValues = std::move(read.values);
    m_fileWritten = std::move(read.written);
    m_values = m_fileValues;
    m_fileText = text;
}

void SettingsStore::noteUnreadValues(const QString &path, const QMap<QString, QString> &unreadable)
{
    for (auto value = unreadable.cbegin(); value != unreadable.cend(); ++value) {
        m_unreadValues.append(
            QStringLiteral("Couldn't read the value of %1 in %2: %3").arg(value.key(), path, value.value()));
        logSettings(LogLevel::Error, QStringLiteral("Settings value passed over: %1").arg(m_unreadValues.last()));
    }
}

QString SettingsStore::unreadableCause(const QString &why) const
{
    return QStringLiteral("the settings file can't be read (%1)").arg(why);
}

SettingsStore &SettingsStore::instance()
{
    if (SettingsStore *replacement = s_settingsStoreReplacement.load())
        return *replacement;
    // Never destroyed: settings are read until the very end of the run, and every write that could
    // be made is already on disk.
    static SettingsStore *const userStore = new SettingsStore;
    return *userStore;
}

void SettingsStore::setInstance(SettingsStore *replacement)
{
    s_settingsStoreReplacement.store(replacement);
}

QString SettingsStore::fileName() const
{
    return m_path;
}

void SettingsStore::registerDefaults(const QVariantMap &defaults)
{
    m_defaults.insert(defaults);
}

const QVariant *SettingsStore::stored(const QString &key) const
{
    const QString name = settingsKey(key);
    if (const auto value = m_values.constFind(name); value != m_values.cend())
        return &*value;
    if (const auto value = m_fallbackValues.constFind(name); value != m_fallbackValues.cend())
        return &*value;
    return nullptr;
}

bool SettingsStore::contains(const QString &key) const
{
    return stored(key) != nullptr;
}

QVariant SettingsStore::value(const QString &key) const
{
    const QVariant *value = stored(key);
    if (!value)
        return m_defaults.value(key);
    if (const std::optional<QStringList> list = decodeStringList(*value))
        return *list;
    return *value;
}

bool SettingsStore::boolValue(const QString &key) const
{
    return typedValue<bool>(stored(key), m_defaults.value(key), decodeBool);
}

qint64 SettingsStore::int64Value(const QString &key) const
{
    return typedValue<qint64>(stored(key), m_defaults.value(key), decodeInt64);
}

QString SettingsStore::stringValue(const QString &key) const
{
    return typedValue<QString>(stored(key), m_defaults.value(key), decodeString);
}

QStringList SettingsStore::stringListValue(const QString &key) const
{
    return typedValue<QStringList>(stored(key), m_defaults.value(key), decodeStringList);
}

void SettingsStore::setBool(const QString &key, bool value)
{
    store(key, value ? TrueText : FalseText);
}

void SettingsStore::setInt64(const QString &key, qint64 value)
{
    store(key, QString::number(value));
}

void SettingsStore::setString(const QString &key, const QString &value)
{
    store(key, value);
}

void SettingsStore::setStringList(const QString &key, const QStringList &value)
{
    store(key, encodeStringList(value));
}

void SettingsStore::remove(const QString &key)
{
    // An empty key would be "every key" to QSettings.
    const QString name = settingsKey(key);
    if (name.isEmpty())
        return;
    removeKeyAndBelow(m_values, name);
    removeKeyAndBelow(m_setKeys, name);
    if (!m_removedKeys.contains(name))
        m_removedKeys.append(name);
    writeNow();
    Q_EMIT changed(key);
}

void SettingsStore::store(const QString &key, const QVariant &encoded)
{
    const QString name = settingsKey(key);
    if (name.isEmpty())
        return;
    m_values.insert(name, encoded);
    m_setKeys.insert(name, encoded);
    writeNow();
    Q_EMIT changed(key);
}

bool SettingsStore::writePending(int waitMs)
{
    if (m_unsaved)
        writeNow(waitMs, true);
    return !m_unsaved;
}

void SettingsStore::retryWhenUnlocked()
{
    if (m_waitingSince.isValid())
        writeNow();
}

void SettingsStore::writeNow(int waitMs, bool sayAtOnce)
{
    QString error;
    QString unreadable;
    QStringList merged;
    int code = 0;
    bool busy = false;
    const bool written = mergeIntoFile(waitMs, &error, &unreadable, &merged, &code, &busy);
    // What another copy or a hand edit changed is in effect now: whoever shows it follows.
    for (const QString &key : std::as_const(merged))
        Q_EMIT changed(key);
    if (busy) {
        if (!m_waitingSince.isValid()) {
            m_waitingSince.start();
            m_lockRetryMs = FirstLockRetryMs;
            logSettings(LogLevel::Info,
                        QStringLiteral("Settings: waiting for %1; the change is in effect and is "
                                       "written once it is free")
                            .arg(lockFileName()));
        }
        m_lockRetry->start(m_lockRetryMs);
        m_lockRetryMs = std::min(m_lockRetryMs * 2, LastLockRetryMs);
        // Another copy's write takes a moment: a wait is said only once it lasts, or when a quit asks.
        if (!sayAtOnce && m_waitingSince.elapsed() < LockWaitMs) {
            setSaveState(true, m_failure, m_failureCause);
            return;
        }
    } else {
        m_lockRetry->stop();
        m_waitingSince.invalidate();
    }
    if (written) {
        if (m_unsaved)
            logSettings(LogLevel::Info, QStringLiteral("Settings kept in memory are now written to %1").arg(m_path));
        // The next failure is news again.
        m_failureReported = false;
        m_failureError = 0;
        setSaveState(false, QString(), QString());
        return;
    }
    m_failureError = code;
    // The system's words after the file's name.
    const QString named = m_path + QStringLiteral(": ");
    const qsizetype at = error.indexOf(named);
    const QString reason = at < 0 ? error : error.mid(at + named.size());
    if (busy && error != m_failure)
        logSettings(LogLevel::Info, QStringLiteral("Settings: the change waits: %1").arg(error));
    else if (!busy)
        logSettings(LogLevel::Error, QStringLiteral("Settings kept in memory for this session: %1").arg(error));
    setSaveState(true, error,
                 busy                       ? QStringLiteral("waiting for another copy of Quillmere to finish writing")
                     : unreadable.isEmpty() ? reason
                                            : unreadableCause(unreadable));
    if (!std::exchange(m_failureReported, true))
        Q_EMIT writeFailed(error);
}

QString SettingsStore::lockFileName() const
{
    return m_path + QStringLiteral(".lock");
}

FileLock::State SettingsStore::lock(FileLock &lock, int waitMs, QString *error, int *code) const
{
    QString aside;
    FileLock::State state = lock.lockSettingAside(waitMs, &aside);
    if (!aside.isEmpty())
        logSettings(LogLevel::Error,
                    QStringLiteral("Kept the unusable %1 as %2 and made a new one")
                        .arg(QFileInfo(lockFileName()).fileName(), aside));
    // No folder yet: made for the first value, never for a removal from a file that is not there.
    const QString folder = QFileInfo(m_path).absolutePath();
    if (state == FileLock::State::Unavailable && lock.error() == ENOENT && !m_setKeys.isEmpty()
        && !QFileInfo::exists(folder)) {
        // A folder that cannot be made is why nothing can be written, not the missing file that would follow.
        if ((*code = LocalFiles::makeFolderPath(folder))) {
            *error = QStringLiteral("Couldn't make the folder %1: %2").arg(folder, SystemError::text(*code));
            return state;
        }
        state = lock.lockSettingAside(waitMs);
    }
    if (state == FileLock::State::Busy) {
        *code = 0;
        *error = QStringLiteral("Couldn't lock %1: another copy of Quillmere is writing these settings; the change is "
                                "written as soon as it is done")
                     .arg(lockFileName());
    } else if (state != FileLock::State::Locked) {
        *code = lock.error();
        *error = QStringLiteral("Couldn't lock %1: %2").arg(lockFileName(), SystemError::text(*code));
    }
    return state;
}

bool SettingsStore::mergeIntoFile(int waitMs, QString *error, QString *unreadable, QStringList *merged, int *code,
                                  bool *busy)
{
    // Read, merged and replaced as one step against every other writer of the file (another copy of the program on
    // this home), and never without the lock: a writer that read the file before this one replaced it would drop
    // what this one wrote.
    FileLock held(lockFileName());
    QString lockFailure;
    int lockCode = 0;
    const FileLock::State state = lock(held, waitMs, &lockFailure, &lockCode);
    if (state == FileLock::State::Unavailable && held.error() == ENOENT && m_setKeys.isEmpty()
        && !QFileInfo::exists(QFileInfo(m_path).absolutePath())) {
        // Nothing to remove from a file that is not there.
        m_removedKeys.clear();
        return true;
    }
    QByteArray text;
    if (const QString why = unreadableReason(m_path, &text, code); !why.isEmpty()) {
        m_unreadable = true;
        *unreadable = why;
        *error = QStringLiteral("Couldn't read %1: %2").arg(m_path, why);
        return false;
    }
    m_unreadable = false;
    // m_values holds the file's values as last read or written with this store's changes over them; only a file
    // someone else changed meanwhile is read again.
    if (!m_fileText || text != *m_fileText) {
        const QMap<QString, QString> before = m_fileText ? m_fileWritten : QMap<QString, QString>();
        IniText::Read read = IniText::read(text);
        m_fileText = text;
        m_fileValues = std::move(read.values);
        m_fileWritten = std::move(read.written);
        QVariantMap now = m_fileValues;
        for (const QString &name : std::as_const(m_removedKeys))
            removeKeyAndBelow(now, name);
        now.insert(m_setKeys);
        // This store's own changes stay as they were.
        for (const QString &key : differingKeys(before, m_fileWritten)) {
            const bool own = m_setKeys.contains(key)
                || std::any_of(m_removedKeys.cbegin(), m_removedKeys.cend(),
                               [&key](const QString &name) { return isAtOrBelow(key, name); });
            if (!own)
                merged->append(key);
        }
        m_values = now;
    }
    if (changesFile()) {
        // Only a write needs the lock: a change the file already holds is no failure where none can be had.
        if (state != FileLock::State::Locked) {
            *error = lockFailure;
            *code = lockCode;
            *busy = state == FileLock::State::Busy;
            return false;
        }
        removeDeadScratchFiles();
        // A folder that cannot be made is why nothing can be written, not the missing file that would follow.
        const QString folder = QFileInfo(m_path).absolutePath();
        if ((*code = LocalFiles::makeFolderPath(folder))) {
            *error = QStringLiteral("Couldn't make the folder %1: %2").arg(folder, SystemError::text(*code));
            return false;
        }
        QMap<QString, QString> writtenValues;
        const std::optional<QByteArray> written = editedText(text, error, code, &writtenValues);
        // Checked, not forced to the disk: a setting is written on the GUI thread at each change, and an fsync
        // there can wait for everything else the disk has to write.
        if (!written
            || !FileReplacer::replace(m_path, *written, error, FileReplacer::Sync::Checked,
                                      FileReplacer::NewFile::Private, code))
            return false;
        m_fileText = *written;
        m_fileValues = m_values;
        m_fileWritten = std::move(writtenValues);
        m_sweptFolderChange = folderChange(QFileInfo(m_path).absolutePath());
    }
    m_setKeys.clear();
    m_removedKeys.clear();
    return true;
}

std::optional<QByteArray> SettingsStore::editedText(const QByteArray &text, QString *error, int *code,
                                                    QMap<QString, QString> *written) const
{
    // Only the lines of what this store changed are written anew, as QSettings writes them; every other byte of
    // the file stays as it is (a hand edit, a comment, a name that is not UTF-8).
    QVariantMap changedValues;
    for (auto value = m_setKeys.cbegin(); value != m_setKeys.cend(); ++value) {
        const auto onFile = m_fileValues.constFind(value.key());
        if (onFile == m_fileValues.cend() || *onFile != value.value())
            changedValues.insert(value.key(), value.value());
    }
    const std::optional<QByteArray> lines = iniText(m_path, changedValues, error, code);
    if (!lines)
        return std::nullopt;
    QMap<QString, QByteArray> headers;
    const QMap<QString, QByteArray> keyLines = IniText::keyLines(*lines, &headers);
    if (keyLines.keys() == changedValues.keys()) {
        const QByteArray edited = IniText::edited(text, keyLines, headers, m_removedKeys);
        // Every value as written before, but those changed or removed: each key as QSettings names it, each value
        // as its line writes it (a value that equals nothing, NaN, is still the same value).
        QMap<QString, QString> expected = m_fileWritten;
        expected.removeIf([this](const auto &entry) {
            return std::any_of(m_removedKeys.cbegin(), m_removedKeys.cend(),
                               [&entry](const QString &name) { return isAtOrBelow(entry.key(), name); });
        });
        expected.insert(IniText::writtenValues(*lines));
        if (IniText::writtenValues(edited) == expected) {
            *written = std::move(expected);
            return edited;
        }
    }
    // A file QSettings reads otherwise than its lines look: written whole, as QSettings writes it.
    logSettings(LogLevel::Info, QStringLiteral("Settings: %1 is written whole").arg(m_path));
    std::optional<QByteArray> whole = iniText(m_path, m_values, error, code);
    if (whole)
        *written = IniText::writtenValues(*whole);
    return whole;
}

void SettingsStore::removeDeadScratchFiles()
{
    const QString folder = QFileInfo(m_path).absolutePath();
    const std::optional<qint64> change = folderChange(folder);
    if (change && change == m_sweptFolderChange)
        return;
    // The names this store's writes make beside the file: QSettings' scratch copy (with what QSettings itself makes
    // beside that) and the new file that replaces it.
    const QString name = QFileInfo(m_path).fileName();
    const QRegularExpression own(
        QStringLiteral("^\\.%1\\.[0-9a-z]+\\.(tmp(\\..+)?|new)$").arg(QRegularExpression::escape(name)));
    const QStringList candidates = QDir(folder).entryList({u'.' + name + QStringLiteral(".*")},
                                                          QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::System);
    for (const QString &candidate : candidates) {
        if (!own.match(candidate).hasMatch())
            continue;
        const QByteArray path = FileName::encode(folder + u'/' + candidate);
        const LookedAtItem item = LookedAtItem::at(path);
        if (item.found() && S_ISREG(item.status().st_mode) && item.remove(path) == 0)
            logSettings(LogLevel::Info,
                        QStringLiteral("Settings: removed %1, left by a write that was cut short").arg(candidate));
    }
}

bool SettingsStore::changesFile() const
{
    for (auto value = m_setKeys.cbegin(); value != m_setKeys.cend(); ++value) {
        const auto onFile = m_fileValues.constFind(value.key());
        if (onFile == m_fileValues.cend() || *onFile != value.value())
            return true;
    }
    for (const QString &name : m_removedKeys) {
        const QString below = name + u'/';
        for (auto value = m_fileValues.lowerBound(name); value != m_fileValues.cend(); ++value) {
            if (value.key() == name || value.key().startsWith(below))
                return true;
            if (!value.key().startsWith(name))
                break;
        }
    }
    return false;
}

void SettingsStore::setSaveState(bool unsaved, const QString &failure, const QString &cause)
{
    if (unsaved == m_unsaved && failure == m_failure && cause == m_failureCause)
        return;
    m_unsaved = unsaved;
    m_failure = failure;
    m_failureCause = cause;
    Q_EMIT saveStateChanged();
}

#include "moc_SettingsStore.cpp"
