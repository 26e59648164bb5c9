/*
 * Builds a throwaway history folder, plus the entries, encoded texts and checks the history tests
 * use. seed, readAll and writeAll go straight to history.json. recordAndWait drives a
 * HistoryService through its event loop until an entry is both shown and written. runWriters
 * starts several history-writer helpers, releases them together with a ready/go handshake and
 * checks that each kept its own entries; titlesOnDisk then shows what the shared file kept.
 */
#include "HistoryFixture.h"

#include "HelperProgram.h"
#include "foundation/HistoryJson.h"
#include "foundation/HistoryService.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <memory>
#include <vector>

HistoryFixture::HistoryFixture()
    : m_folder(m_dir.path() + QStringLiteral("/data/Quillmere"))
{
}

bool HistoryFixture::seed(const QByteArray &bytes) const
{
    return QDir().mkpath(m_folder) && writeAll(historyPath(), bytes);
}

QStringList HistoryFixture::fileNames() const
{
    QStringList names =
        QDir(m_folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden, QDir::Name);
    // The lock file and the space reserve are taken out, so a test compares only the history
    // files.
    names.removeOne(QStringLiteral("history.json.lock"));
    names.removeOne(QStringLiteral("disk-space-reserve"));
    return names;
}

HistoryEntry HistoryFixture::numbered(int n)
{
    HistoryEntry entry;
    // The last twelve digits of the id are n in decimal, zero-padded, so n = 7 ends in
    // 000000000007 and each n up to twelve digits gets its own id.
    entry.id = QUuid(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
    // Entry n is n seconds after the fixed start, so a larger n is a later entry.
    entry.timestamp = QDateTime::fromString(QStringLiteral("2024-01-01T00:00:00Z"), Qt::ISODate).addSecs(n);
    entry.kind = HistoryEntry::Kind::Organize;
    entry.title = QStringLiteral("Organized %1 files").arg(n);
    entry.paths = {QStringLiteral("/home/ann/Downloads/file %1.pdf").arg(n)};
    entry.bytesAffected = n;
    entry.success = true;
    return entry;
}

QList<HistoryEntry> HistoryFixture::numberedList(int count)
{
    QList<HistoryEntry> entries;
    // Counts down so the list is newest first: count 3 gives entries 2, 1, 0.
    for (int n = count - 1; n >= 0; --n)
        entries.append(numbered(n));
    return entries;
}

QByteArray HistoryFixture::encoded(const QList<HistoryEntry> &entries)
{
    QByteArray text;
    QString error;
    if (!HistoryJson::encode(entries, &text, &error))
        qFatal("encode failed: %s", qPrintable(error));
    return text;
}

QByteArray HistoryFixture::readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool HistoryFixture::writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // A short write counts as a failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

bool HistoryFixture::recordAndWait(HistoryService &service, const HistoryEntry &entry)
{
    bool shown = false;
    // Connected before record() so that a signal emitted during the call is not missed.
    const QMetaObject::Connection showing =
        QObject::connect(&service, &HistoryService::entriesChanged, [&shown] { shown = true; });
    service.record(entry);
    const QDeadlineTimer deadline(5000);
    // Shown on the next turn of the event loop, then written on a worker.
    while (!(shown && service.isSettled()) && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // The short sleep gives the worker that writes the file time to run between passes.
        QThread::msleep(1);
    }
    // Disconnected because the lambda holds a reference to the local flag, which goes away on
    // return.
    QObject::disconnect(showing);
    return shown && service.isSettled();
}

QString HistoryFixture::runWriters(const QStringList &names, int count) const
{
    if (!QDir().mkpath(m_folder))
        return QStringLiteral("no folder");
    std::vector<std::unique_ptr<QProcess>> writers;
    for (const QString &name : names) {
        writers.push_back(std::make_unique<QProcess>());
        writers.back()->start(HelperProgram::path(QStringLiteral("history-writer")),
                              {m_folder, QString::number(count), name});
        if (!writers.back()->waitForStarted(10000))
            return writers.back()->errorString();
    }
    for (const auto &writer : writers) {
        // Every writer must print "ready" before any of them is sent "go", so all are set up
        // before they race on the file.
        while (!writer->canReadLine()) {
            if (!writer->waitForReadyRead(10000))
                return QStringLiteral("a writer never got ready");
        }
        if (writer->readLine() != "ready\n")
            return QStringLiteral("a writer did not start as it should");
    }
    // Sent at once, not when each one's turn to be waited for comes.
    for (const auto &writer : writers) {
        writer->write("go\n");
        writer->waitForBytesWritten(10000);
    }
    // A writer ends by printing "kept N" when all N of its own entries were still in its list:
    // count 50 expects "kept 50".
    const QByteArray kept = QByteArray("kept ") + QByteArray::number(count);
    for (const auto &writer : writers) {
        if (!writer->waitForFinished(60000) || writer->exitStatus() != QProcess::NormalExit || writer->exitCode() != 0)
            return QStringLiteral("a writer did not end well");
        // None lost any of its own entries from its list.
        if (const QByteArray said = writer->readAllStandardOutput().trimmed(); said != kept)
            return QStringLiteral("a writer said \"%1\"").arg(QString::fromUtf8(said));
    }
    return {};
}

QSet<QString> HistoryFixture::titlesOnDisk() const
{
    QList<HistoryEntry> entries;
    QString error;
    // A decode failure is not reported; the titles come from whatever entries decode leaves in the
    // list, possibly none.
    HistoryJson::decode(readAll(historyPath()), &entries, &error);
    QSet<QString> titles;
    for (const HistoryEntry &entry : std::as_const(entries))
        titles.insert(entry.title);
    return titles;
}
