#include "HistoryService.h"

#include "foundation/AppLog.h"
#include "foundation/HistoryJson.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

namespace {

const QString HistoryFileName = QStringLiteral("history.json");

void logSaveFailure(const QString &reason)
{
    AppLog::general().error(QStringLiteral("Failed to save history: ") + reason);
}

} // namespace

HistoryService &HistoryService::shared()
{
    static HistoryService *const service = new HistoryService(defaultFolder());
    return *service;
}

QString HistoryService::defaultFolder()
{
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return data + QStringLiteral("/Quillmere");
}

HistoryService::HistoryService(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_filePath(QDir(folder).filePath(HistoryFileName))
{
    // A writer on a worker may be the first user; the published list belongs to the GUI thread.
    QCoreApplication *app = QCoreApplication::instance();
    if (!parent && app && thread() != app->thread())
        moveToThread(app->thread());

    // Failure is left to the first write, which reports it.
    QDir().mkpath(m_folder);
    load();
}

void HistoryService::load()
{
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink())
        return;

    QList<HistoryEntry> loaded;
    QString error;
    QFile file(m_filePath);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        // Unreadable is an empty history, but the file may still hold someone's records: keep it.
        m_fileNeedsSettingAside = true;
        return;
    }
    if (file.size() > MaxFileBytes) {
        error = QStringLiteral("the file is larger than %1 MiB").arg(MaxFileBytes / (1024 * 1024));
    } else {
        const QByteArray text = file.readAll();
        if (file.error() != QFileDevice::NoError) {
            m_fileNeedsSettingAside = true;
            return;
        }
        HistoryJson::decode(text, &loaded, &error);
    }
    if (!error.isEmpty()) {
        AppLog::general().error(QStringLiteral("Failed to load history.json: ") + error);
        m_fileNeedsSettingAside = true;
        return;
    }
    if (loaded.isEmpty())
        return;

    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        m_entries = std::move(loaded);
        return;
    }
    // Queued before any record() this thread makes next, so newer entries end up above the loaded ones.
    QMetaObject::invokeMethod(
        this,
        [this, loaded = std::move(loaded)] {
            m_entries = loaded;
            Q_EMIT entriesChanged();
        },
        Qt::QueuedConnection);
}

void HistoryService::record(const HistoryEntry &entry)
{
    QMetaObject::invokeMethod(this, [this, entry] { insert(entry); }, Qt::QueuedConnection);
}

void HistoryService::clear()
{
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_entries.clear();
            save();
            Q_EMIT entriesChanged();
        },
        Qt::QueuedConnection);
}

void HistoryService::recordAll(const QList<HistoryEntry> &entries)
{
    if (entries.isEmpty())
        return;
    QMetaObject::invokeMethod(
        this,
        [this, entries] {
            bool added = false;
            for (const HistoryEntry &entry : entries)
                added = prepend(entry) || added;
            if (!added)
                return;
            save();
            Q_EMIT entriesChanged();
        },
        Qt::QueuedConnection);
}

void HistoryService::insert(const HistoryEntry &entry)
{
    if (!prepend(entry))
        return;
    save();
    Q_EMIT entriesChanged();
}

bool HistoryService::prepend(const HistoryEntry &entry)
{
    // An entry the file cannot hold would make every later write fail; refuse that one alone.
    QByteArray probe;
    QString error;
    if (!HistoryJson::encode({entry}, &probe, &error)) {
        logSaveFailure(error);
        return false;
    }
    m_entries.prepend(entry);
    if (m_entries.size() > MaxEntries)
        m_entries.resize(MaxEntries);
    return true;
}

void HistoryService::save()
{
    QByteArray text;
    QString error;
    if (!HistoryJson::encode(m_entries, &text, &error)) {
        logSaveFailure(error);
        return;
    }
    if (m_fileNeedsSettingAside && !setUnreadableFileAside(&error)) {
        logSaveFailure(error);
        return;
    }
    // The folder may have been removed since start-up.
    QDir().mkpath(m_folder);
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        logSaveFailure(file.errorString());
        return;
    }
    if (file.write(text) != text.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        logSaveFailure(reason);
        return;
    }
    if (!file.commit())
        logSaveFailure(file.errorString());
}

bool HistoryService::setUnreadableFileAside(QString *error)
{
    const QFileInfo info(m_filePath);
    if (!info.exists() && !info.isSymLink()) {
        m_fileNeedsSettingAside = false;
        return true;
    }
    const QString base = HistoryFileName + QStringLiteral(".unreadable-")
                         + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    QDir folder(m_folder);
    QString name = base;
    for (int n = 2; QFileInfo(folder.filePath(name)).exists() || QFileInfo(folder.filePath(name)).isSymLink(); ++n)
        name = base + QLatin1Char('-') + QString::number(n);
    // Never overwrite it: without the move, nothing is written.
    if (!folder.rename(HistoryFileName, name)) {
        *error = QStringLiteral("couldn't keep the unreadable %1 as %2").arg(HistoryFileName, name);
        return false;
    }
    m_fileNeedsSettingAside = false;
    AppLog::general().error(QStringLiteral("Kept the unreadable %1 as %2").arg(HistoryFileName, name));
    return true;
}
