#include "SettingsStore.h"

#include "platform/FileDescriptor.h"
#include "platform/FileDescriptorIo.h"
#include "platform/FileName.h"
#include "platform/FileReplacer.h"
#include "platform/IniText.h"
#include "platform/LocalFiles.h"
#include "platform/LogSink.h"
#include "platform/NoReplaceMove.h"
#include "platform/SettingsFiles.h"
#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QSettings>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/resource.h>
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

QVariantMap settingsValues(const QSettings &settings)
{
    QVariantMap values;
    const QStringList keys = settings.allKeys();
    for (const QString &key : keys)
        values.insert(key, settings.value(key));
    return values;
}

// A file of this store's own beside the settings file, removed again when this goes.
class SettingsScratchFile
{
public:
    explicit SettingsScratchFile(const QString &settingsPath)
        : m_base(QFileInfo(settingsPath).absolutePath() + QStringLiteral("/.") + QFileInfo(settingsPath).fileName())
    {
    }
    ~SettingsScratchFile()
    {
        if (!m_path.isEmpty())
            ::unlink(FileName::encode(m_path).constData());
    }
    SettingsScratchFile(const SettingsScratchFile &) = delete;
    SettingsScratchFile &operator=(const SettingsScratchFile &) = delete;

    QString path() const { return m_path; }

    // Makes it, the user's alone, holding contents; 0 or the errno.
    int create(const QByteArray &contents = {})
    {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const QString path = freshName();
            FileDescriptor file(
                ::open(FileName::encode(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (file.isOpen()) {
                m_path = path;
                if (!FileDescriptorIo::writeAll(file.get(), contents.constData(), contents.size()))
                    return errno;
                return file.close() ? 0 : errno;
            }
            if (errno != EEXIST)
                return errno;
        }
        return EEXIST;
    }

    // Gives it a name never used before; 0 or the errno.
    int rename()
    {
        for (int attempt = 0; attempt < Attempts; ++attempt) {
            const QString path = freshName();
            const int code =
                NoReplaceMove::renameAt(AT_FDCWD, FileName::encode(m_path), AT_FDCWD, FileName::encode(path));
            if (code == 0)
                m_path = path;
            if (code != EEXIST)
                return code;
        }
        return EEXIST;
    }

private:
    static constexpr int Attempts = 16;

    QString freshName() const
    {
        return m_base + u'.' + QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    }

    QString m_base;
    QString m_path;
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

// The INI text QSettings writes for values, checked to read back as exactly those values, so a
// cut-short text never reaches the settings file. QSettings keeps a file it has written in memory
// and would answer a second look from there: the text is read back under a name it has not seen.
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
        if (written.status() != QSettings::NoError) {
            *error = unwrittenText(path, code);
            return std::nullopt;
        }
    }
    if ((*code = scratch.rename())) {
        *error = QStringLiteral("Couldn't write %1: %2").arg(path, SystemError::text(*code));
        return std::nullopt;
    }
    if (settingsValues(QSettings(scratch.path(), QSettings::IniFormat)) != values) {
        *error = unwrittenText(path, code);
        return std::nullopt;
    }
    QFile file(scratch.path());
    if (!file.open(QIODevice::ReadOnly)) {
        *code = EIO;
        *error = QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError || text.size() != file.size()) {
        *code = EIO;
        *error = QStringLiteral("Couldn't write %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    return text;
}

// The values INI text holds, as QSettings reads them. QSettings reads only files, and serves one it has
// read before from memory: the text is read under a name it has not seen.
std::optional<QVariantMap> iniValues(const QString &path, const QByteArray &text, QString *error, int *code)
{
    if (text.isEmpty())
        return QVariantMap();
    SettingsScratchFile scratch(path);
    if ((*code = scratch.create(text))) {
        *error = QStringLiteral("Couldn't write %1: %2").arg(path, SystemError::text(*code));
        return std::nullopt;
    }
    return settingsValues(QSettings(scratch.path(), QSettings::IniFormat));
}

// As QSettings removes a key: with every key below it.
void removeKeyAndBelow(QVariantMap &values, const QString &name)
{
    const QString below = name + u'/';
    values.removeIf([&](const auto &entry) { return entry.key() == name || entry.key().startsWith(below); });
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

// The keys whose stored value differs between two sets of values.
QStringList differingKeys(const QVariantMap &before, const QVariantMap &after)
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

} // namespace

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
{
    const QString name = QStringLiteral("Quillmere");
    const QStringList files = SettingsFiles::userScopeFiles(name, name);
    m_path = files.first();
    readAtStart();
    // What QSettings' fallback files set applies unless the program's own file says otherwise, and is never
    // copied into it. In QSettings' order: the organization's file, then the system's files of the program and
    // of the organization. Each is looked at before QSettings opens it.
    for (const QString &path : files.mid(1)) {
        if (const QString why = SettingsFiles::look(path); !why.isEmpty()) {
            m_unreadFallbacks.append(QStringLiteral("Couldn't read %1: %2").arg(path, why));
            logSettings(LogLevel::Error, QStringLiteral("Settings passed over: %1").arg(m_unreadFallbacks.last()));
            continue;
        }
        if (!QFileInfo::exists(path))
            continue;
        const QVariantMap values = settingsValues(QSettings(path, QSettings::IniFormat));
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            if (!m_fallbackValues.contains(value.key()))
                m_fallbackValues.insert(value.key(), value.value());
        }
    }
}

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_path(QFileInfo(filePath).absoluteFilePath())
{
    readAtStart();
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
    if (!text.isEmpty())
        m_fileValues = settingsValues(QSettings(m_path, QSettings::IniFormat));
    m_values = m_fileValues;
    // The values are known to be these bytes' only when nothing changed the file between the two reads.
    QByteArray again;
    if (SettingsFiles::read(m_path, &again).isEmpty() && again == text)
        m_fileText = text;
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

bool SettingsStore::writePending()
{
    if (m_unsaved)
        writeNow();
    return !m_unsaved;
}

void SettingsStore::writeNow()
{
    QString error;
    QString unreadable;
    QStringList merged;
    int code = 0;
    const bool written = mergeIntoFile(&error, &unreadable, &merged, &code);
    // What another copy or a hand edit changed is in effect now: whoever shows it follows.
    for (const QString &key : std::as_const(merged))
        Q_EMIT changed(key);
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
    logSettings(LogLevel::Error, QStringLiteral("Settings kept in memory for this session: %1").arg(error));
    // The system's words after the file's name.
    const QString named = m_path + QStringLiteral(": ");
    const qsizetype at = error.indexOf(named);
    const QString reason = at < 0 ? error : error.mid(at + named.size());
    setSaveState(true, error, unreadable.isEmpty() ? reason : unreadableCause(unreadable));
    if (!std::exchange(m_failureReported, true))
        Q_EMIT writeFailed(error);
}

bool SettingsStore::mergeIntoFile(QString *error, QString *unreadable, QStringList *merged, int *code)
{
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
        const std::optional<QVariantMap> values = iniValues(m_path, text, error, code);
        if (!values)
            return false;
        m_fileText = text;
        m_fileValues = *values;
        QVariantMap now = m_fileValues;
        for (const QString &name : std::as_const(m_removedKeys))
            removeKeyAndBelow(now, name);
        now.insert(m_setKeys);
        *merged = differingKeys(m_values, now);
        m_values = now;
    }
    if (changesFile()) {
        // A folder that cannot be made is why nothing can be written, not the missing file that would follow.
        const QString folder = QFileInfo(m_path).absolutePath();
        if ((*code = LocalFiles::makeFolderPath(folder))) {
            *error = QStringLiteral("Couldn't make the folder %1: %2").arg(folder, SystemError::text(*code));
            return false;
        }
        const std::optional<QByteArray> written = editedText(text, error, code);
        // Checked, not forced to the disk: a setting is written on the GUI thread at each change, and an fsync
        // there can wait for everything else the disk has to write.
        if (!written
            || !FileReplacer::replace(m_path, *written, error, FileReplacer::Sync::Checked,
                                      FileReplacer::NewFile::Private, code))
            return false;
        m_fileText = *written;
        m_fileValues = m_values;
    }
    m_setKeys.clear();
    m_removedKeys.clear();
    return true;
}

std::optional<QByteArray> SettingsStore::editedText(const QByteArray &text, QString *error, int *code) const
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
        const std::optional<QVariantMap> values = iniValues(m_path, edited, error, code);
        if (!values)
            return std::nullopt;
        if (*values == m_values)
            return edited;
    }
    // A file QSettings reads otherwise than its lines look: written whole, as QSettings writes it.
    logSettings(LogLevel::Info, QStringLiteral("Settings: %1 is written whole").arg(m_path));
    return iniText(m_path, m_values, error, code);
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
