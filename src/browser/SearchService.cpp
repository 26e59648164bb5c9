#include "SearchService.h"

#include "foundation/DistantPast.h"
#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/JobPools.h"
#include "platform/LocalFiles.h"
#include "platform/MainThread.h"
#include "platform/ProcessRegistry.h"
#include "platform/ProcessRunner.h"

#include <QDir>
#include <QRunnable>

namespace {

constexpr const char *FindProgram = "/usr/bin/find";

} // namespace

SearchService &SearchService::shared()
{
    static SearchService *service = new SearchService;
    return *service;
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
    arguments << QStringLiteral("-not") << QStringLiteral("-path") << QStringLiteral("*/.*") << QStringLiteral("-print0");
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
        const ProcessResult run = ProcessRunner::instance().run(
            QString::fromLatin1(FindProgram), arguments, ProcessTag{QString::fromLatin1(ProcessContext), job});
        QList<SearchResult> results;
        if (run.started) {
            // find also fails when some folder cannot be read; whatever it printed counts.
            for (const QString &path : outputPaths(run.output, folder)) {
                if (std::optional<SearchResult> result = makeResult(path))
                    results.append(std::move(*result));
            }
        }
        MainThread::post(self, [generation, started = run.started, results = std::move(results)](
                                   SearchService *service) mutable {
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
