#pragma once

// Finds files and folders whose names contain a text by running find over the home folder (or
// another root) on a worker, and publishes at most 100 hits. One instance for the process, on the
// GUI thread; only the newest search ever publishes, and a superseded or cancelled find is terminated.
// It also moves one hit's item to the Trash at a time through a FileRun, so the move and the row it
// removes outlive the page that asked.

#include "browser/SearchResult.h"
#include "foundation/FileRun.h"

#include <QList>
#include <QObject>
#include <QStringList>

#include <optional>

class SearchService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY isSearchingChanged)

public:
    static constexpr int MaxResults = 100;
    static constexpr int MaxDepth = 6;
    // Registry context of the running find.
    static constexpr const char *ProcessContext = "search";

    static SearchService &shared();

    const QList<SearchResult> &results() const { return m_results; }
    bool isSearching() const { return m_isSearching; }

    // Returns at once; the outcome arrives through results() and isSearching(). An empty query empties
    // the results and starts nothing. An empty root means the home folder, an empty extension none.
    void search(const QString &query, const QString &root = {}, const QString &extensionFilter = {});
    // Terminates the running find; what it printed until then is still published.
    void cancel();

    // The page's Clear: no search is stopped.
    void clearResults();
    // Drops the hit with this id, keeping the others in order; false when none had it.
    bool removeResult(const QUuid &id);

    const FileRun &trashRun() const { return m_trashRun; }
    bool isTrashing() const { return m_trashRun.isRunning(); }
    // The hit whose item is on its way to the Trash; nothing when no move is in flight.
    const std::optional<SearchResult> &trashingResult() const { return m_trashing; }
    // Moves the hit's item to the Trash on a worker; its row leaves the results only when the move succeeded,
    // with any row of a newer search for the same item, now gone. False, and nothing starts, while a search
    // runs, while another move is in flight, while another run changes the folder holding the item
    // (trashRun().refusal() says which) or while the program quits.
    bool moveToTrash(const SearchResult &result);
    // Why the last move left its item where it was ("Couldn't move “a.txt” to the Trash: …"), until the next move
    // starts.
    const std::optional<QString> &trashFailure() const { return m_trashFailure; }
    // What the last move did when it took its item ("Moved “a.txt” to the Trash"), until the next move starts.
    const std::optional<QString> &trashMovedLine() const { return m_trashMovedLine; }

    // The find arguments, each one argument of its own; the query always sits inside a "*...*"
    // pattern, so no query can become an option of find. Paths are printed NUL-terminated.
    static QStringList findArguments(const QString &root, const QString &query, const QString &extensionFilter);
    // The first MaxResults NUL-terminated paths of find's output that lie under root (or are root),
    // each decoded on its own, so one name that is not UTF-8 costs nothing else.
    static QStringList outputPaths(const QByteArray &output, const QString &root);
    // Nothing when the item cannot be examined any more.
    static std::optional<SearchResult> makeResult(const QString &path);
    static QString homeFolder();

Q_SIGNALS:
    void resultsChanged();
    void isSearchingChanged();
    // A move started or ended: isTrashing() and trashingResult().
    void trashingChanged();
    // After isTrashing() is false again; moved only when the item went to the Trash.
    void trashFinished(const QUuid &id, bool moved);

private:
    SearchService();

    void setResults(QList<SearchResult> results);
    void setSearching(bool searching);
    void terminateCurrentJob();
    void finish(quint64 generation, bool started, QList<SearchResult> results);
    // pathGone: nothing was at the moved item's path right after the move, so a newer row for it goes too.
    void dropMovedResult(const SearchResult &moved, bool pathGone);

    QList<SearchResult> m_results;
    bool m_isSearching = false;
    // Raised by every search; a completion of an older one is dropped.
    quint64 m_generation = 0;
    // Process-registry token of the newest search's find; 0 when none runs.
    quint64 m_job = 0;

    FileRun m_trashRun;
    std::optional<SearchResult> m_trashing;
    // What the move in flight did, from its finish until its end is announced.
    bool m_trashMoved = false;
    std::optional<QString> m_trashFailure;
    std::optional<QString> m_trashMovedLine;
};
