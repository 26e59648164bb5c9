#pragma once

// The program's typed settings over an INI file. INI keeps only text, so each type is written in a
// form that reads back exactly, and a value of the wrong type reads as the key's registered
// default. The values are read from the file at the start and kept in memory. Each change is
// merged into the file as it is on disk at that moment (read again; a key this store did not
// change keeps the file's value, so a hand edit or another copy's change survives, and is in effect
// here from then on) and the file is replaced by a whole new one in which only the lines of the keys
// this store changed are new, in QSettings' INI form; every other byte stays as it was. Copies of the program
// writing one file take turns under a lock beside it ("NAME.lock"), as the history's writers do. A write that
// fails (a full disk) keeps the old file and the change stays in effect for the session; a file that
// cannot be read, or holds a line that is not a setting, is never replaced. A change never waits for another copy's
// write: while that copy holds the lock, the change stays in effect and is written from the event loop as soon as the
// lock is free. Every settings file (the user's and the fallbacks QSettings would read) is read by the program,
// bounded and without waiting on a FIFO, and its text read as QSettings reads it (IniText): Qt opens none of them.
// A write also removes the scratch files of writers of the file that died mid-write. Lives on the GUI thread.

#include "platform/FileLock.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class QTimer;

class SettingsStore : public QObject
{
    Q_OBJECT

public:
    // How long a change waits for another copy's write of the same file before the wait is said; it waits from the
    // event loop, never holding the thread.
    static constexpr int LockWaitMs = 2000;

    // The user's file: QSettings' usual location for organization and application "Quillmere".
    explicit SettingsStore(QObject *parent = nullptr);
    explicit SettingsStore(const QString &filePath, QObject *parent = nullptr);

    static SettingsStore &instance();
    // Not owned; nullptr restores the user's store.
    static void setInstance(SettingsStore *replacement);

    QString fileName() const;
    // The lock every write takes, beside the file.
    QString lockFileName() const;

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
    // stays the same; a key another writer changed meanwhile, which the write takes in, is changed() too. A value that
    // could not be written stays in effect and is written, with every other value, by the next write that succeeds.
    void setBool(const QString &key, bool value);
    void setInt64(const QString &key, qint64 value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void remove(const QString &key);

    // True while a change is kept only in memory: the last write failed or waits for the lock, or the file cannot
    // be read.
    bool hasUnsavedChanges() const { return m_unsaved; }
    // Writes the file now when a change is kept only in memory, waiting up to waitMs for another copy's write (a
    // process that ends may wait; a window never does); true when nothing is left unsaved. A failure, the lock
    // included, is in failure() at once.
    bool writePending(int waitMs = 0);
    // True while a change waits for another copy of the program to let the lock go.
    bool isWaitingForLock() const { return m_waitingSince.isValid(); }

    // Why changes are not saved (naming the file): the file could not be read at the start, or the last
    // write failed. Empty once a write succeeded.
    QString failure() const { return m_failure; }
    // The same in a few words, for a status line ("No space left on device").
    QString failureCause() const { return m_failureCause; }
    // Its errno: the first error that explains it (the folder that could not be made, a read-only disk); 0 when
    // none is known.
    int failureError() const { return m_failureError; }
    // True when the file could not be read (at the start or at the last write): its values are unknown,
    // and nothing is written over it while it stays so.
    bool isUnreadable() const { return m_unreadable; }
    // The fallback files QSettings would read that could not be (a FIFO or a folder in a file's place), each
    // "Couldn't read PATH: why"; their settings do not apply. Said by the window at the start.
    QStringList unreadFallbacks() const { return m_unreadFallbacks; }
    // The values of the files read at the start that cannot be read bounded (nested too deep, of a type whose reader
    // is not bounded), each "Couldn't read the value of KEY in PATH: why"; they read as unset. Said with the
    // fallbacks.
    QStringList unreadValues() const { return m_unreadValues; }

Q_SIGNALS:
    void changed(const QString &key);
    // A write that failed, with the reason (naming the file): the first of this store and the first
    // after each write that succeeded. Failures in between are only logged. A file that cannot be read
    // at the start is said by whoever shows failure() then, not here.
    void writeFailed(const QString &reason);
    // failure() or hasUnsavedChanges() changed.
    void saveStateChanged();

private:
    const QVariant *stored(const QString &key) const;
    void store(const QString &key, const QVariant &encoded);
    void readAtStart();
    void noteUnreadValues(const QString &path, const QMap<QString, QString> &unreadable);
    QString unreadableCause(const QString &why) const;
    // waitMs: how long the lock may be waited for; sayAtOnce: a wait for the lock is a failure said now, not only
    // once it lasts.
    void writeNow(int waitMs = 0, bool sayAtOnce = false);
    void retryWhenUnlocked();
    QTimer *lockRetryTimer();
    // Takes lock for a write, waiting up to waitMs: a lock file that can never be locked is set aside first, and the
    // folder is made for a first value. Locked, or another state with the reason in error and its errno in code.
    FileLock::State lock(FileLock &lock, int waitMs, QString *error, int *code) const;
    // Merges the changes not yet written into the file as it is now and writes it; false with the reason in error
    // and its errno in code (and why the file cannot be read in unreadable; busy when another copy holds the lock).
    // merged: the keys another writer changed meanwhile.
    bool mergeIntoFile(int waitMs, QString *error, QString *unreadable, QStringList *merged, int *code, bool *busy);
    // Under the lock, before a write: the scratch files of writers of this file that died mid-write go (every writer
    // makes them only while it holds the lock, so none is a live writer's).
    void removeDeadScratchFiles();
    // The file's text with this store's changes, or nothing with the reason in error and its errno in code.
    // written: the values of that text as written (IniText::writtenValues).
    std::optional<QByteArray> editedText(const QByteArray &text, QString *error, int *code,
                                         QMap<QString, QString> *written) const;
    // True when this store's changes not yet written differ from what the file holds.
    bool changesFile() const;
    void setSaveState(bool unsaved, const QString &failure, const QString &cause);

    QString m_path;
    // What the getters read: the file as last read, with this store's changes. As QSettings reads them
    // from the file: text, byte arrays (lists), QSettings' own lists.
    QVariantMap m_values;
    QVariantMap m_fallbackValues;
    QVariantMap m_defaults;
    // The file's bytes as last read or written and the values they hold: a write that finds the same
    // bytes on disk need not parse them again.
    std::optional<QByteArray> m_fileText;
    QVariantMap m_fileValues;
    QMap<QString, QString> m_fileWritten;
    // This store's changes the file does not hold yet: keys set, and keys removed with every key below.
    QVariantMap m_setKeys;
    QStringList m_removedKeys;
    bool m_unsaved = false;
    bool m_unreadable = false;
    bool m_failureReported = false;
    QStringList m_unreadFallbacks;
    QStringList m_unreadValues;
    // Valid while a change waits for the lock: since when.
    QElapsedTimer m_waitingSince;
    QTimer *m_lockRetry;
    int m_lockRetryMs = 0;
    // The folder as this store last left it after its own write: unchanged since, it holds no scratch file of anyone.
    std::optional<qint64> m_sweptFolderChange;
    QString m_failure;
    QString m_failureCause;
    int m_failureError = 0;
};
