#pragma once

// The program's typed settings over an INI file. INI keeps only text, so each type is written in a
// form that reads back exactly, and a value of the wrong type reads as the key's registered
// default. Lives on the GUI thread; owns its QSettings.

#include <QObject>
#include <QSettings>
#include <QStringList>
#include <QVariantMap>

class SettingsStore : public QObject
{
    Q_OBJECT

public:
    // The user's file: QSettings' usual location for organization and application "Quillmere".
    explicit SettingsStore(QObject *parent = nullptr);
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);

    static SettingsStore &instance();
    // Not owned; nullptr restores the user's store.
    static void setInstance(SettingsStore *replacement);

    QString fileName() const;

    // Values that apply while nothing is stored under their key. Kept in memory only; a later call
    // adds to and overrides earlier ones.
    void registerDefaults(const QVariantMap &defaults);

    // True when the user has stored a value under key, whatever its type.
    bool contains(const QString &key) const;
    // The stored value as the file gives it (lists decoded), else the registered default.
    QVariant value(const QString &key) const;

    bool boolValue(const QString &key) const;
    qint64 int64Value(const QString &key) const;
    QString stringValue(const QString &key) const;
    QStringList stringListValue(const QString &key) const;

    // Each setter and remove writes the file at once, then emits changed(key), also when the value
    // stays the same.
    void setBool(const QString &key, bool value);
    void setInt64(const QString &key, qint64 value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);

Q_SIGNALS:
    void changed(const QString &key);

private:
    void store(const QString &key, const QVariant &encoded);
    void writeNow();

    QSettings m_settings;
    QVariantMap m_defaults;
};
