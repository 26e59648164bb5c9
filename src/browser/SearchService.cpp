#include "SearchService.h"

#include "foundation/DisplayName.h"
#include "foundation/DistantPast.h"
#include "foundation/FailureCauses.h"
#include "foundation/FileSystemService.h"
#include "foundation/RunControl.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"
#include "platform/LocalFiles.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QRunnable>

#include <utility>

namespace {

constexpr const char *FindProgram = "/usr/bin/find";

} // namespace

SearchService &SearchService::shared()
{
    static SearchService *service = new SearchService;
    return *service;
}

SearchService::SearchService()
{
    connect(&m_trashRun, &FileRun::runningChanged, this, &SearchService::trashingChanged);
    connect(&m_trashRun, &FileRun::ended, this, [this] {
        const std::optional<SearchResult> moving = std::exchange(m_trashing, std::nullopt);
        Q_EMIT trashingChanged();
        if (moving)
            Q_EMIT trashFinished(moving->id, m_trashMoved);
    });
}

QString SearchService::homeFolder()
{
    return LocalFiles::homePath();
}

QStringList SearchService::findArguments(const QString &root, const QString &query, const QString &extensionFilter)
{
    QStringList arguments{root, QStringLiteral("-maxdepth"), QString::number(MaxDepth), QStringLiteral("-iname"),
                          u'*' + query + u'*'};
    if (!extensionFilter.isEmpty())
        arguments << QStringLiteral("-name") << QStringLiteral("*.") + extensionFilter;
    arguments << QStringLiteral("-not") << QStringLiteral("-path") << QStringLiteral("*/.*")
              << QStringLiteral("-print0");
    return arguments;
}

QStringList SearchService::outputPaths(const QByteArray &output, const QString &root)
{
    // A name may hold any byte but NUL, so only NUL ends a path; and whatever the output holds, a hit
    // must lie under the root that was searched.
    QByteArray folder = FileName::encode(root);
    while (folder.size() > 1 && folder.endsWith('/'))
        folder.chop(1);
    const QByteArray prefix = folder == "/" ? folder : folder + '/';
    QStringList paths;
    qsizetype start = 0;
    while (start < output.size() && paths.size() < MaxResults) {
        qsizetype end = output.indexOf('\0', start);
        if (end < 0)
            end = output.size();
        const QByteArrayView path(output.constData() + start, end - start);
        if (!folder.isEmpty() && (path == folder || path.startsWith(prefix)))
            paths.append(FileName::decode(output.constData() + start, end - start));
        start = end + 1;
    }
    return paths;
}

std::optional<SearchResult> SearchService::makeResult(const QString &path)
{
    const FileStatus status = FileStatus::of(path);
    if (!status.exists)
        return std::nullopt;
    SearchResult result;
    result.id = QUuid::createUuid();
    result.path = path;
    result.name = FileSystemService::lastPathComponent(path);
    result.ext = FileSystemService::pathExtension(result.name);
    result.size = status.size;
    result.modified = status.modified.isValid() ? status.modified : distantPast();
    result.isDirectory = FileStatus::ofTarget(path).isDirectory();
    result.identity = ItemIdentity::from(status);
    return result;
}

void SearchService::search(const QString &query, const QString &root, const QString &extensionFilter)
{
    if (query.isEmpty()) {
        setResults({});
        return;
    }

    // The older find goes, and its completion will be dropped; if it has not started yet, it never will.
    terminateCurrentJob();
    const quint64 generation = ++m_generation;
    const quint64 job = ProcessRegistry::newJobToken();
    m_job = job;
    setSearching(true);

    const QString folder = root.isEmpty() ? homeFolder() : root;
    const QStringList arguments = findArguments(folder, query, extensionFilter);
    const QPointer<SearchService> self = MainThread::guard(this);
    JobPools::blocking().start(QRunnable::create([self, generation, job, arguments, folder] {
        const ProcessResult run = ProcessRunner::instance().run(QString::fromLatin1(FindProgram), arguments,
                                                                ProcessTag{QString::fromLatin1(ProcessContext), job});
        QList<SearchResult> results;
        if (run.started) {
            // find also fails when some folder cannot be read; whatever it printed counts.
            for (const QString &path : outputPaths(run.output, folder)) {
                if (std::optional<SearchResult> result = makeResult(path))
                    results.append(std::move(*result));
            }
        }
        MainThread::post(
            self, [generation, started = run.started, results = std::move(results)](SearchService *service) mutable {
                service->finish(generation, started, std::move(results));
            });
    }));
}

void SearchService::cancel()
{
    terminateCurrentJob();
    setSearching(false);
}

void SearchService::clearResults()
{
    setResults({});
}

bool SearchService::removeResult(const QUuid &id)
{
    QList<SearchResult> kept = m_results;
    const qsizetype removed = kept.removeIf([&id](const SearchResult &result) { return result.id == id; });
    if (removed == 0)
        return false;
    setResults(std::move(kept));
    return true;
}

bool SearchService::moveToTrash(const SearchResult &result)
{
    // One move at a time, and none while a search may still hand back the item being moved.
    if (m_isSearching || m_trashRun.isRunning() || result.id.isNull())
        return false;
    // Set first: the page shows which item moves as soon as the run says it started.
    m_trashing = result;
    m_trashMoved = false;
    const std::optional<QString> lastFailure = std::exchange(m_trashFailure, std::nullopt);
    const std::optional<QString> lastMoved = std::exchange(m_trashMovedLine, std::nullopt);
    // Applied on the GUI thread while the run, a member of this service, exists.
    const bool started = m_trashRun.start(
        0, QStringLiteral("Moving an item to the Trash"), 1,
        [this, result](RunControl &control) -> FileRun::Finish {
            control.setDone(0);
            const bool tried = !control.stopRequested();
            const std::optional<FileError> error =
                tried ? FileSystemService::shared().moveToTrash(result.path, result.identity) : std::nullopt;
            const bool moved = tried && !error;
            // Looked at here, off the GUI thread: whether the path is free now, and the disk the failure was met on.
            const bool gone = moved && !FileStatus::of(result.path).exists;
            const QString reason =
                error ? FailureCauses::reasonOf(*error, FailureCauses::Target::Trash, result.path) : QString();
            control.setDone(tried ? 1 : 0);
            return [this, result, moved, gone, error, reason] {
                m_trashMoved = moved;
                // A failed move keeps the row: the item is still there, and the page says why.
                if (moved) {
                    m_trashMovedLine =
                        QStringLiteral("Moved \u201c%1\u201d to the Trash").arg(DisplayName::of(result.name));
                    dropMovedResult(result, gone);
                } else if (error)
                    m_trashFailure = QStringLiteral("Couldn't move \u201c%1\u201d to the Trash: %2")
                                         .arg(DisplayName::of(result.name), DisplayName::of(reason));
            };
        },
        {QFileInfo(result.path).path()});
    if (!started) {
        m_trashing.reset();
        m_trashFailure = lastFailure;
        m_trashMovedLine = lastMoved;
    }
    return started;
}

void SearchService::dropMovedResult(const SearchResult &moved, bool pathGone)
{
    QList<SearchResult> kept = m_results;
    // A search that ran meanwhile may list the item again under an id of its own, from before it moved.
    const qsizetype removed = kept.removeIf([&moved, pathGone](const SearchResult &result) {
        return result.id == moved.id || (pathGone && result.path == moved.path);
    });
    if (removed > 0)
        setResults(std::move(kept));
}

void SearchService::finish(quint64 generation, bool started, QList<SearchResult> results)
{
    if (generation != m_generation)
        return;
    m_job = 0;
    // A find that could not be launched, or was cancelled before it started, leaves the list as it was.
    if (started)
        setResults(std::move(results));
    setSearching(false);
}

void SearchService::terminateCurrentJob()
{
    if (m_job != 0)
        ProcessRegistry::instance().terminate(QString::fromLatin1(ProcessContext), m_job);
    m_job = 0;
}

void SearchService::setResults(QList<SearchResult> results)
{
    if (results.isEmpty() && m_results.isEmpty())
        return;
    m_results = std::move(results);
    Q_EMIT resultsChanged();
}

void SearchService::setSearching(bool searching)
{
    if (m_isSearching == searching)
        return;
    m_isSearching = searching;
    Q_EMIT isSearchingChanged();
}

#include "moc_SearchService.cpp"
