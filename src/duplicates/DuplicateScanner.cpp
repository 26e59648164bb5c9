#include "DuplicateScanner.h"

#include "duplicates/DuplicateFullHash.h"
#include "duplicates/DuplicatePartialKey.h"
#include "duplicates/DuplicateSizeBuckets.h"
#include "duplicates/DuplicateWalk.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <memory>

namespace {

// Runs work(0 .. count-1) on the calling thread and up to threads - 1 idle threads of the blocking
// pool. Helpers are only started when a thread is free, so this never waits for a queued job.
void forEachInParallel(qsizetype count, int threads, const std::function<void(qsizetype)> &work)
{
    std::atomic<qsizetype> next{0};
    const auto drain = [&] {
        for (qsizetype index = next.fetch_add(1); index < count; index = next.fetch_add(1))
            work(index);
    };
    QSemaphore finished;
    int started = 0;
    const qsizetype helpers = qMin<qsizetype>(threads - 1, count - 1);
    for (qsizetype i = 0; i < helpers; ++i) {
        if (!JobPools::blocking().tryStart([&] {
                drain();
                finished.release();
            }))
            break;
        ++started;
    }
    drain();
    finished.acquire(started);
}

class HashPhase
{
public:
    HashPhase(const DuplicateScanner::Request &request, const DuplicateWalk::Result &walk,
              const std::atomic<bool> &cancel, const DuplicateScanner::Observer &observer)
        : m_request(request)
        , m_walk(walk)
        , m_cancel(cancel)
        , m_observer(observer)
    {
        std::vector<qint64> sizes;
        sizes.reserve(walk.files.size());
        for (const DuplicateCandidate &file : walk.files)
            sizes.push_back(file.size);
        m_buckets = DuplicateSizeBuckets::build(sizes);
        m_total = qMax<int>(1, int(m_buckets.size()));
    }

    QList<DuplicateFileGroup> run()
    {
        const std::vector<QList<QList<int>>> sets = narrowByPartialKeys();
        hashInFull(sets);
        return groups(sets);
    }

    int failures() const { return m_failures.load(); }

private:
    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }

    // Splits each bucket into the sets of files that may still be equal: every file of a small bucket,
    // and the files of a large bucket that share their partial key with another.
    std::vector<QList<QList<int>>> narrowByPartialKeys()
    {
        std::vector<int> large;
        for (const DuplicateSizeBuckets::Bucket &bucket : m_buckets) {
            if (DuplicatePartialKey::applies(bucket.size))
                large.insert(large.end(), bucket.files.cbegin(), bucket.files.cend());
        }
        std::vector<QByteArray> keys(large.size());
        forEachInParallel(qsizetype(large.size()), m_request.hashThreads, [&](qsizetype index) {
            if (cancelled())
                return;
            const DuplicateCandidate &file = m_walk.files[size_t(large[size_t(index)])];
            keys[size_t(index)] = DuplicatePartialKey::compute(m_walk.path(file), file);
            if (keys[size_t(index)].isEmpty())
                m_failures.fetch_add(1);
        });

        // Keys were computed in bucket order, file by file; they are consumed in that same order.
        size_t nextKey = 0;
        std::vector<QList<QList<int>>> sets(size_t(m_buckets.size()));
        for (qsizetype b = 0; b < m_buckets.size(); ++b) {
            const DuplicateSizeBuckets::Bucket &bucket = m_buckets.at(b);
            if (!DuplicatePartialKey::applies(bucket.size)) {
                sets[size_t(b)].append(bucket.files);
                continue;
            }
            QHash<QByteArray, qsizetype> seenKeys;
            QList<QList<int>> byKey; // in the order each key was first met
            for (int file : bucket.files) {
                const QByteArray &key = keys[nextKey++];
                if (key.isEmpty())
                    continue;
                const auto known = seenKeys.constFind(key);
                if (known != seenKeys.cend()) {
                    byKey[*known].append(file);
                } else {
                    seenKeys.insert(key, byKey.size());
                    byKey.append(QList<int>{file});
                }
            }
            for (const QList<int> &set : std::as_const(byKey)) {
                if (set.size() >= 2)
                    sets[size_t(b)].append(set);
            }
        }
        return sets;
    }

    void hashInFull(const std::vector<QList<QList<int>>> &sets)
    {
        // One job per set of files read side by side; a set too large for that is hashed file by file.
        struct Job {
            int bucket = 0;
            size_t firstHash = 0;
            QList<int> files;
            bool alone = false;
        };
        std::vector<Job> jobs;
        auto remaining = std::make_unique<std::atomic<int>[]>(sets.size());
        size_t hashes = 0;
        for (size_t b = 0; b < sets.size(); ++b) {
            int count = 0;
            for (const QList<int> &set : sets[b]) {
                if (set.size() <= DuplicateFullHash::MaxFilesAtOnce) {
                    jobs.push_back({int(b), hashes, set, false});
                    hashes += size_t(set.size());
                    ++count;
                    continue;
                }
                for (int file : set) {
                    jobs.push_back({int(b), hashes++, {file}, true});
                    ++count;
                }
            }
            remaining[b].store(count);
            if (count == 0)
                settleBucket();
        }

        m_hashes.assign(hashes, {});
        if (cancelled())
            return;
        forEachInParallel(qsizetype(jobs.size()), m_request.hashThreads, [&](qsizetype index) {
            const Job &job = jobs[size_t(index)];
            if (cancelled())
                return;
            QList<DuplicateFullHash::Source> sources;
            sources.reserve(job.files.size());
            for (int file : job.files) {
                const DuplicateCandidate &candidate = m_walk.files[size_t(file)];
                sources.append({m_walk.path(candidate), candidate});
            }
            const QList<DuplicateFullHash::Result> results =
                job.alone ? QList<DuplicateFullHash::Result>{DuplicateFullHash::compute(sources.first(), &m_cancel)}
                          : DuplicateFullHash::computeMatching(sources, &m_cancel);
            for (qsizetype i = 0; i < results.size(); ++i) {
                if (results.at(i).outcome == DuplicateFullHash::Outcome::Failed)
                    m_failures.fetch_add(1);
                m_hashes[job.firstHash + size_t(i)] = results.at(i);
            }
            if (remaining[size_t(job.bucket)].fetch_sub(1) == 1)
                settleBucket();
        });
    }

    void settleBucket()
    {
        QMutexLocker locker(&m_progressMutex);
        ++m_settled;
        if (m_observer.bucketsDone)
            m_observer.bucketsDone(m_settled, m_total);
    }

    QList<DuplicateFileGroup> groups(const std::vector<QList<QList<int>>> &sets) const
    {
        QList<DuplicateFileGroup> groups;
        // Hashes were stored in this same order: bucket, set, file.
        size_t nextHash = 0;
        for (qsizetype b = 0; b < m_buckets.size(); ++b) {
            for (const QList<int> &set : sets[size_t(b)]) {
                QHash<QByteArray, qsizetype> seenDigests;
                QList<QByteArray> digests; // in the order each was first met
                QList<QList<std::pair<int, size_t>>> byDigest; // walk index, hash index
                for (int file : set) {
                    const size_t at = nextHash++;
                    const DuplicateFullHash::Result &hash = m_hashes[at];
                    if (hash.outcome != DuplicateFullHash::Outcome::Hashed)
                        continue;
                    const auto known = seenDigests.constFind(hash.digest);
                    if (known != seenDigests.cend()) {
                        byDigest[*known].append({file, at});
                    } else {
                        seenDigests.insert(hash.digest, digests.size());
                        digests.append(hash.digest);
                        byDigest.append(QList<std::pair<int, size_t>>{{file, at}});
                    }
                }
                for (qsizetype d = 0; d < byDigest.size(); ++d) {
                    if (byDigest.at(d).size() >= 2)
                        groups.append(makeGroup(m_buckets.at(b).size, digests.at(d), byDigest.at(d)));
                }
            }
        }
        std::stable_sort(groups.begin(), groups.end(), [](const DuplicateFileGroup &a, const DuplicateFileGroup &b) {
            return a.wastedBytes() > b.wastedBytes();
        });
        return groups;
    }

    DuplicateFileGroup makeGroup(qint64 size, const QByteArray &digest,
                                 const QList<std::pair<int, size_t>> &files) const
    {
        DuplicateFileGroup group;
        group.id = QUuid::createUuid();
        group.hash = DuplicateFullHash::hexKey(digest);
        group.size = size;
        group.files.reserve(files.size());
        bool markedBefore = false;
        for (const auto &[file, hashIndex] : files) {
            DuplicateFileEntry entry;
            entry.id = QUuid::createUuid();
            const DuplicateCandidate &candidate = m_walk.files[size_t(file)];
            const QByteArray path = m_walk.path(candidate);
            entry.path = FileName::decode(path);
            entry.device = candidate.device;
            entry.inode = candidate.inode;
            entry.name = FileName::decode(path.mid(path.lastIndexOf('/') + 1));
            entry.modified = m_hashes[hashIndex].modified;
            entry.modifiedNanoseconds = m_hashes[hashIndex].modifiedNanoseconds;
            markedBefore = markedBefore || m_request.markedPaths.contains(entry.path);
            group.files.append(std::move(entry));
        }
        bool keepsOne = false;
        for (qsizetype i = 0; i < group.files.size(); ++i) {
            DuplicateFileEntry &entry = group.files[i];
            entry.keep = markedBefore ? !m_request.markedPaths.contains(entry.path) : i == 0;
            keepsOne = keepsOne || entry.keep;
        }
        // Marks carried over from a scan whose kept copy has since gone would send every copy away.
        if (!keepsOne && !group.files.isEmpty())
            group.files.first().keep = true;
        return group;
    }

    const DuplicateScanner::Request &m_request;
    const DuplicateWalk::Result &m_walk;
    const std::atomic<bool> &m_cancel;
    const DuplicateScanner::Observer &m_observer;

    QList<DuplicateSizeBuckets::Bucket> m_buckets;
    std::vector<DuplicateFullHash::Result> m_hashes; // in the order files are handed to hashing
    std::atomic<int> m_failures{0};
    QMutex m_progressMutex;
    int m_settled = 0;
    int m_total = 1;
};

} // namespace

DuplicateScanner::Result DuplicateScanner::run(const Request &request, const std::atomic<bool> &cancel,
                                               const Observer &observer)
{
    Result result;
    const DuplicateWalk::Result walk =
        DuplicateWalk::run(request.roots, request.ignorePaths, request.minFileSize, cancel, observer.folderEntered);
    if (walk.cancelled) {
        result.ending = Ending::CancelledDuringWalk;
        return result;
    }
    if (observer.hashingStarted)
        observer.hashingStarted();

    HashPhase phase(request, walk, cancel, observer);
    result.groups = phase.run();
    result.hashFailureCount = phase.failures();
    result.ending = cancel.load() ? Ending::CancelledDuringHashing : Ending::Completed;
    return result;
}

int DuplicateScanner::defaultHashThreads()
{
    return qBound(1, QThread::idealThreadCount(), 4);
}
