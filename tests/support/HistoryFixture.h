#pragma once

// A history folder for tests, in a temporary folder of its own ("data/Quillmere", made by the service or by
// seed()), and the entries and texts the history tests build.

#include "foundation/HistoryEntry.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class HistoryService;

class HistoryFixture
{
public:
    HistoryFixture();

    bool isValid() const { return m_dir.isValid(); }
    QString root() const { return m_dir.path(); }
    QString folder() const { return m_folder; }
    QString historyPath() const { return m_folder + QStringLiteral("/history.json"); }

    // history.json with these bytes, the folder made first.
    bool seed(const QByteArray &bytes) const;
    // What the folder holds besides the lock file and the space reserve the writers share, by name.
    QStringList fileNames() const;

    // An entry whose id, time, title, path and size all follow n: later n, later time.
    static HistoryEntry numbered(int n);
    // Entries newest first, as the file holds them: count-1 down to 0.
    static QList<HistoryEntry> numberedList(int count);
    static QByteArray encoded(const QList<HistoryEntry> &entries);
    static QByteArray readAll(const QString &path);
    static bool writeAll(const QString &path, const QByteArray &bytes);
    // Records entry and runs the event loop until it is shown and written; false after 5 s.
    static bool recordAndWait(HistoryService &service, const HistoryEntry &entry);
    // Copies of the program writing this folder's history at once, one per name, each recording count entries
    // titled "NAME 0".."NAME count-1" (tests/helpers/history-writer.cpp). Empty when each kept every entry of its own
    // in its list, else what went wrong.
    QString runWriters(const QStringList &names, int count) const;
    // The titles the file holds.
    QSet<QString> titlesOnDisk() const;

private:
    QTemporaryDir m_dir;
    QString m_folder;
};
