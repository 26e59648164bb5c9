#include "SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <atomic>
#include <limits>
#include <optional>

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

template<typename T, typename Decode>
T typedValue(const QSettings &settings, const QVariantMap &defaults, const QString &key,
             Decode decode)
{
    if (const std::optional<T> stored = decode(settings.value(key)))
        return *stored;
    return decode(defaults.value(key)).value_or(T());
}

} // namespace

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
    , m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Quillmere"),
                 QStringLiteral("Quillmere"))
{
}

SettingsStore::SettingsStore(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_settings(filePath, QSettings::IniFormat)
{
}

SettingsStore &SettingsStore::instance()
{
    if (SettingsStore *replacement = s_settingsStoreReplacement.load())
        return *replacement;
    // Never destroyed: settings are read until the very end of the run, and every write is
    // already on disk.
    static SettingsStore *const userStore = new SettingsStore;
    return *userStore;
}

void SettingsStore::setInstance(SettingsStore *replacement)
{
    s_settingsStoreReplacement.store(replacement);
}

QString SettingsStore::fileName() const
{
    return m_settings.fileName();
}

void SettingsStore::registerDefaults(const QVariantMap &defaults)
{
    m_defaults.insert(defaults);
}

bool SettingsStore::contains(const QString &key) const
{
    return m_settings.contains(key);
}

QVariant SettingsStore::value(const QString &key) const
{
    if (!m_settings.contains(key))
        return m_defaults.value(key);
    const QVariant stored = m_settings.value(key);
    if (const std::optional<QStringList> list = decodeStringList(stored))
        return *list;
    return stored;
}

bool SettingsStore::boolValue(const QString &key) const
{
    return typedValue<bool>(m_settings, m_defaults, key, decodeBool);
}

qint64 SettingsStore::int64Value(const QString &key) const
{
    return typedValue<qint64>(m_settings, m_defaults, key, decodeInt64);
}

QString SettingsStore::stringValue(const QString &key) const
{
    return typedValue<QString>(m_settings, m_defaults, key, decodeString);
}

QStringList SettingsStore::stringListValue(const QString &key) const
{
    return typedValue<QStringList>(m_settings, m_defaults, key, decodeStringList);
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
    // QSettings reads an empty key as "every key".
    if (key.isEmpty())
        return;
    m_settings.remove(key);
    writeNow();
    Q_EMIT changed(key);
}

void SettingsStore::store(const QString &key, const QVariant &encoded)
{
    if (key.isEmpty())
        return;
    m_settings.setValue(key, encoded);
    writeNow();
    Q_EMIT changed(key);
}

void SettingsStore::writeNow()
{
    m_settings.sync();
    if (m_settings.status() != QSettings::NoError)
        qWarning("Could not write the settings file %s", qPrintable(m_settings.fileName()));
}

#include "moc_SettingsStore.cpp"
