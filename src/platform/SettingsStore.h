#pragma once

// The program's typed settings over an INI file. INI keeps only text, so each type is written in a
// form that reads back exactly, and a value of the wrong type reads as the key's registered
// default. The values live in memory, read once from the file; each change replaces the file by a
// whole new one in QSettings' INI form, so a write that fails (a full disk) keeps the old file and
// the change stays in effect for the session. Lives on the GUI thread.

#include <QObject>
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
    // stays the same. A value that could not be written stays in effect and is written, with every
    // other value, by the next write that succeeds.
    void setBool(const QString &key, bool value);
    void setInt64(const QString &key, qint64 value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);

    // True while a change is kept only in memory: the last write failed.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // Writes the file now when a change is kept only in memory (the last write failed); true when nothing is left
    // unsaved.
    bool writePending();

Q_SIGNALS:
    void changed(const QString &key);
    // The first write of this store that failed, with the reason (naming the file); later failures
    // are only logged.
    void writeFailed(const QString &reason);

private:
    const QVariant *stored(const QString &key) const;
    void store(const QString &key, const QVariant &encoded);
    void writeNow();

    QString m_path;
    // As QSettings reads them from the file: text, byte arrays (lists), QSettings' own lists.
    QVariantMap m_values;
    QVariantMap m_fallbackValues;
    QVariantMap m_defaults;
    bool m_unsaved = false;
    bool m_failureReported = false;
};
