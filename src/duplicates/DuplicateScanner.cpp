/*
 * Finds groups of identical files in stages: a walk collects file records, size buckets keep only
 * files that could have a duplicate, files of large buckets are narrowed by partial keys, and the
 * rest are hashed in full and grouped by equal digest. HashPhase takes the records after the walk
 * and runs narrowByPartialKeys, hashInFull and groups in that order; each stage fills vectors the
 * next reads (m_sets and m_members, then m_hashes laid out like m_members). forEachInParallel
 * spreads the work over the caller and idle blocking-pool threads, which share only the cancel
 * flag, the failure counter and a mutex-guarded progress count. Groups come out ordered by wasted
 * disk space, then by apparent waste.
 */
#include "DuplicateScanner.h"

#include "duplicates/DuplicateFullHash.h"
#include "duplicates/DuplicatePartialKey.h"
#include "duplicates/DuplicateSizeBuckets.h"
#include "duplicates/DuplicateWalk.h"
#include "platform/FileName.h"
#include "platform/JobPools.h"
#include "platform/Sha256.h"

#include <QHash>
#include <QMutex>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Runs work(0 .. count-1) on the calling thread and up to threads - 1 idle threads of the blocking
// pool. Helpers are only started when a thread is free, so this never waits for a queued job. Each
// worker gets its own scratch of scratchLength bytes, freed as soon as it finds no more work.
void forEachInParallel(qsizetype count, int threads, qsizetype scratchLength,
                       const std::function<void(qsizetype, char *)> &work)
{
    // Shared work counter: each worker claims its next index with fetch_add, so every index runs
    // exactly once across all threads.
    std::atomic<qsizetype> next{0};
    const auto drain = [&] {
        qsizetype index = next.fetch_add(1);
        // A worker that finds no work left returns before allocating any scratch buffer.
        if (index >= count)
            return;
        const std::unique_ptr<char[]> scratch(scratchLength > 0 ? new char[size_t(scratchLength)] : nullptr);
        for (; index < count; index = next.fetch_add(1))
            work(index, scratch.get());
    };
    QSemaphore finished;
    int started = 0;
    // The calling thread drains too, so at most threads - 1 helpers are needed, and no more than
    // count - 1. E.g. threads 4 and count 2 give one helper; count 0 gives -1 and no helper
    // starts.
    const qsizetype helpers = qMin<qsizetype>(threads - 1, count - 1);
    for (qsizetype i = 0; i < helpers; ++i) {
        // Helpers capture locals by reference, so only a job that starts at once is acceptable;
        // when no pool thread is free, the remaining work falls to the threads already running.
        if (!JobPools::blocking().tryStart([&] {
                drain();
                finished.release();
            }))
            break;
        ++started;
    }
    drain();
    // Waits for exactly the helpers that started; each releases once after draining, so next and
    // the captured state outlive every helper.
    finished.acquire(started);
}

// The file sizes of every copy but one.
qint64 apparentWaste(const DuplicateFileGroup &group)
{
    qint64 bytes = 0;
    // Size times (copies - 1), saturating at the qint64 maximum on overflow; a group of zero or
    // one file yields 0. E.g. 1000 bytes with 3 copies gives 2000.
    if (__builtin_mul_overflow(group.size, qint64(std::max<qsizetype>(0, group.files.size() - 1)), &bytes))
        return std::numeric_limits<qint64>::max();
    return bytes;
}

class HashPhase
{
public:
    // Takes the walk's file records and drops those that cannot have a duplicate right away.
    HashPhase(const DuplicateScanner::Request &request, DuplicateWalk::Result &walk, const std::atomic<bool> &cancel,
              const DuplicateScanner::Observer &observer)
        : m_request(request)
        , m_walk(walk)
        , m_cancel(cancel)
        , m_observer(observer)
    {
        // Copies only the files the buckets refer to, in bucket order, so bucket.first + i indexes
        // m_files.
        DuplicateSizeBuckets sized = DuplicateSizeBuckets::build(walk.files);
        m_files.reserve(sized.files.size());
        for (int index : sized.files)
            m_files.push_back(walk.files[size_t(index)]);
        // Frees the walk's file records; walk.files must not be used after this, though the walk's
        // paths and names still are.
        std::vector<DuplicateWalk::File>().swap(walk.files);
        m_buckets = std::move(sized.buckets);
        // At least 1, so the total passed to bucketsDone is never zero even with no buckets.
        m_total = qMax<int>(1, int(m_buckets.size()));
    }

    QList<DuplicateFileGroup> run()
    {
        // The order matters: hashInFull reads the sets narrowByPartialKeys builds, and groups
        // reads the hashes hashInFull fills.
        narrowByPartialKeys();
        hashInFull();
        return groups();
    }

    // Counts both empty partial keys and failed full hashes; read after run.
    int failures() const { return m_failures.load(); }

private:
    // Files that may still be equal, all of one bucket: m_members[first] .. m_members[first + count - 1].
    struct Set {
        int bucket = 0;
        qsizetype first = 0;
        qsizetype count = 0;
    };

    // Full-hash result for one member, stored at the member's position in m_members; it stays
    // Failed until a job writes it.
    struct Hashed {
        DuplicateFullHash::Outcome outcome = DuplicateFullHash::Outcome::Failed;
        std::array<char, Sha256::DigestLength> digest{};
        QDateTime modified;
        qint32 modifiedNanoseconds = 0;
        qint64 allocated = 0;
        quint64 links = 1;
    };

    // Relaxed: the flag only decides whether to skip work; no other data is read through it.
    bool cancelled() const { return m_cancel.load(std::memory_order_relaxed); }

    const DuplicateWalk::File &member(qsizetype index) const { return m_files[size_t(m_members[size_t(index)])]; }

    // Every file of a small bucket is one set; the files of a large bucket form one set per partial key
    // shared by at least two of them.
    void narrowByPartialKeys()
    {
        // Flattens every file of every large bucket, in bucket order, so the keys can be computed
        // in parallel by one index.
        std::vector<int> large;
        for (const DuplicateSizeBuckets::Bucket &bucket : m_buckets) {
            if (DuplicatePartialKey::applies(bucket.size)) {
                for (qsizetype i = 0; i < bucket.count; ++i)
                    large.push_back(int(bucket.first + i));
            }
        }
        std::vector<QByteArray> keys(large.size());
        // No scratch: DuplicatePartialKey::compute reads into a buffer of its own.
        forEachInParallel(qsizetype(large.size()), m_request.hashThreads, 0, [&](qsizetype index, char *) {
            // A key skipped on cancel stays empty and drops the file like a failure, without being
            // counted as one.
            if (cancelled())
                return;
            const DuplicateWalk::File &file = m_files[size_t(large[size_t(index)])];
            keys[size_t(index)] = DuplicatePartialKey::compute(m_walk.path(file), m_walk.candidate(file));
            // Empty means unreadable, replaced or resized since the walk; the file then joins no
            // set.
            if (keys[size_t(index)].isEmpty())
                m_failures.fetch_add(1);
        });

        // Keys were computed in bucket order, file by file; they are consumed in that same order.
        size_t nextKey = 0;
        for (int b = 0; b < int(m_buckets.size()); ++b) {
            const DuplicateSizeBuckets::Bucket &bucket = m_buckets[size_t(b)];
            // Small buckets skip the partial key: all their files go on to a full hash as one set.
            if (!DuplicatePartialKey::applies(bucket.size)) {
                m_sets.push_back({b, qsizetype(m_members.size()), bucket.count});
                for (qsizetype i = 0; i < bucket.count; ++i)
                    m_members.push_back(int(bucket.first + i));
                continue;
            }
            QHash<QByteArray, qsizetype> seenKeys;
            std::vector<std::vector<int>> byKey; // in the order each key was first met
            for (qsizetype i = 0; i < bucket.count; ++i) {
                const QByteArray &key = keys[nextKey++];
                // Files whose key failed leave the bucket here.
                if (key.isEmpty())
                    continue;
                const auto known = seenKeys.constFind(key);
                if (known != seenKeys.cend()) {
                    byKey[size_t(*known)].push_back(int(bucket.first + i));
                } else {
                    seenKeys.insert(key, qsizetype(byKey.size()));
                    byKey.push_back({int(bucket.first + i)});
                }
            }
            for (const std::vector<int> &files : byKey) {
                // A key met once proves its file differs from the rest of the bucket. E.g. keys A,
                // B, A give one set of the two A files.
                if (files.size() < 2)
                    continue;
                m_sets.push_back({b, qsizetype(m_members.size()), qsizetype(files.size())});
                m_members.insert(m_members.end(), files.cbegin(), files.cend());
            }
        }
    }

    void hashInFull()
    {
        // One job per set of files read side by side; a set too large for that is hashed file by file.
        struct Job {
            int bucket = 0;
            qsizetype first = 0; // into m_members
            qsizetype count = 0;
            bool alone = false;
        };
        std::vector<Job> jobs;
        std::vector<int> jobsPerBucket(m_buckets.size(), 0);
        for (const Set &set : m_sets) {
            // Sets of up to MaxFilesAtOnce are read side by side by computeMatching; larger ones
            // become one alone job per member.
            if (set.count <= DuplicateFullHash::MaxFilesAtOnce) {
                jobs.push_back({set.bucket, set.first, set.count, false});
                ++jobsPerBucket[size_t(set.bucket)];
                continue;
            }
            for (qsizetype i = 0; i < set.count; ++i)
                jobs.push_back({set.bucket, set.first + i, 1, true});
            jobsPerBucket[size_t(set.bucket)] += int(set.count);
        }
        // Per-bucket countdown of unfinished jobs; the job that brings it to zero reports the
        // bucket settled.
        auto remaining = std::make_unique<std::atomic<int>[]>(m_buckets.size());
        for (size_t b = 0; b < m_buckets.size(); ++b) {
            remaining[b].store(jobsPerBucket[b]);
            // A bucket left with no set (all keys unique or failed) is settled at once, so
            // progress can still reach its total.
            if (jobsPerBucket[b] == 0)
                settleBucket();
        }

        // Every member starts as Failed, so members never hashed because of a cancel drop out in
        // groups.
        m_hashes.assign(m_members.size(), {});
        if (cancelled())
            return;
        forEachInParallel(qsizetype(jobs.size()), m_request.hashThreads, DuplicateFullHash::BufferLength,
                          [&](qsizetype index, char *buffer) {
                              const Job &job = jobs[size_t(index)];
                              // A cancelled job returns without counting down, so its bucket is
                              // never reported settled.
                              if (cancelled())
                                  return;
                              hashJob(job.first, job.count, job.alone, buffer);
                              // fetch_sub returns the value before the decrement; 1 means this was
                              // the bucket's last job.
                              if (remaining[size_t(job.bucket)].fetch_sub(1) == 1)
                                  settleBucket();
                          });
    }

    void hashJob(qsizetype first, qsizetype count, bool alone, char *buffer)
    {
        QList<DuplicateFullHash::Source> sources;
        sources.reserve(count);
        for (qsizetype i = first; i < first + count; ++i)
            sources.append({m_walk.path(member(i)), m_walk.candidate(member(i))});
        // An alone job hashes its single file; otherwise the whole set is read together. Both use
        // the worker's scratch buffer and stop on m_cancel.
        const QList<DuplicateFullHash::Result> results =
            alone ? QList<DuplicateFullHash::Result>{DuplicateFullHash::compute(sources.first(), &m_cancel, buffer)}
                  : DuplicateFullHash::computeMatching(sources, &m_cancel, buffer);
        // Result i is stored for member first + i, matching the order sources was built in.
        for (qsizetype i = 0; i < results.size(); ++i) {
            const DuplicateFullHash::Result &result = results.at(i);
            if (result.outcome == DuplicateFullHash::Outcome::Failed)
                m_failures.fetch_add(1);
            // Jobs cover disjoint member ranges, so each slot is written by one thread only and
            // needs no lock.
            Hashed &hashed = m_hashes[size_t(first + i)];
            hashed.outcome = result.outcome;
            hashed.modified = result.modified;
            hashed.modifiedNanoseconds = result.modifiedNanoseconds;
            hashed.allocated = result.allocated;
            hashed.links = result.links;
            // A digest of any other length leaves the zero-filled digest in place.
            if (result.digest.size() == qsizetype(hashed.digest.size()))
                std::copy(result.digest.cbegin(), result.digest.cend(), hashed.digest.begin());
        }
    }

    void settleBucket()
    {
        // Called from the caller's thread and from workers; the mutex keeps m_settled and the
        // bucketsDone calls in step.
        QMutexLocker locker(&m_progressMutex);
        ++m_settled;
        if (m_observer.bucketsDone)
            m_observer.bucketsDone(m_settled, m_total);
    }

    QList<DuplicateFileGroup> groups() const
    {
        QList<DuplicateFileGroup> groups;
        for (const Set &set : m_sets) {
            // Digests are compared only within one set, since members of different sets differ in
            // size or partial key.
            QHash<QByteArray, qsizetype> seenDigests;
            std::vector<std::vector<qsizetype>> byDigest; // members, in the order each digest was first met
            for (qsizetype i = set.first; i < set.first + set.count; ++i) {
                const Hashed &hash = m_hashes[size_t(i)];
                // Failed files, and any outcome other than Hashed, join no group.
                if (hash.outcome != DuplicateFullHash::Outcome::Hashed)
                    continue;
                // fromRawData borrows the stored bytes without copying; m_hashes is not changed
                // while these keys live.
                const QByteArray digest = QByteArray::fromRawData(hash.digest.data(), qsizetype(hash.digest.size()));
                const auto known = seenDigests.constFind(digest);
                if (known != seenDigests.cend()) {
                    byDigest[size_t(*known)].push_back(i);
                } else {
                    seenDigests.insert(digest, qsizetype(byDigest.size()));
                    byDigest.push_back({i});
                }
            }
            for (const std::vector<qsizetype> &members : byDigest) {
                // Only a digest shared by two or more members makes a group.
                if (members.size() >= 2)
                    groups.append(makeGroup(m_buckets[size_t(set.bucket)].size, members));
            }
        }
        // Equal disk space (small files all fill one block) keeps the larger files first. The keys are worked out
        // once: a group's disk space walks its files.
        struct Key {
            qint64 wasted;
            qint64 apparent;
            qsizetype index;
        };
        std::vector<Key> keys;
        keys.reserve(size_t(groups.size()));
        for (qsizetype i = 0; i < groups.size(); ++i)
            keys.push_back({groups.at(i).wastedBytes(), apparentWaste(groups.at(i)), i});
        // Descending by wasted disk space, ties broken by apparent waste; stable_sort keeps the
        // discovery order for full ties.
        std::stable_sort(keys.begin(), keys.end(), [](const Key &a, const Key &b) {
            return a.wasted != b.wasted ? a.wasted > b.wasted : a.apparent > b.apparent;
        });
        QList<DuplicateFileGroup> sorted;
        sorted.reserve(groups.size());
        for (const Key &key : keys)
            sorted.append(std::move(groups[key.index]));
        return sorted;
    }

    DuplicateFileGroup makeGroup(qint64 size, const std::vector<qsizetype> &members) const
    {
        const Hashed &first = m_hashes[size_t(members.front())];
        DuplicateFileGroup group;
        // Group and file ids are fresh on every scan; marks carry over by path, not by id.
        group.id = QUuid::createUuid();
        group.hash = DuplicateFullHash::hexKey(QByteArray(first.digest.data(), qsizetype(first.digest.size())));
        group.size = size;
        group.files.reserve(qsizetype(members.size()));
        bool markedBefore = false;
        for (qsizetype index : members) {
            const DuplicateWalk::File &file = member(index);
            DuplicateFileEntry entry;
            entry.id = QUuid::createUuid();
            entry.path = FileName::decode(m_walk.path(file));
            entry.name = FileName::decode(m_walk.name(file), qsizetype(qstrlen(m_walk.name(file))));
            entry.device = m_walk.devices[file.device];
            entry.inode = file.inode;
            entry.modified = m_hashes[size_t(index)].modified;
            entry.modifiedNanoseconds = m_hashes[size_t(index)].modifiedNanoseconds;
            entry.allocated = m_hashes[size_t(index)].allocated;
            entry.links = m_hashes[size_t(index)].links;
            entry.outside = m_walk.isOutside(file);
            // If any copy's path was marked in the request, the marks are restored from the
            // request instead of the default.
            markedBefore = markedBefore || m_request.markedPaths.contains(entry.path);
            group.files.append(std::move(entry));
        }
        if (!markedBefore) {
            // No copy was marked before, so the group gets the default marks.
            group.markAllButFirst();
            return group;
        }
        bool keepsOne = false;
        for (DuplicateFileEntry &entry : group.files) {
            // A path marked before is not kept; a copy new to this scan is kept.
            entry.keep = !m_request.markedPaths.contains(entry.path);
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

    std::vector<DuplicateWalk::File> m_files; // bucket after bucket
    std::vector<DuplicateSizeBuckets::Bucket> m_buckets;
    std::vector<Set> m_sets;
    std::vector<int> m_members; // indices into m_files, set after set
    std::vector<Hashed> m_hashes; // one per member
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
    // The walk reports each folder through folderEntered and can stop on cancel.
    DuplicateWalk::Result walk =
        DuplicateWalk::run(request.roots, request.ignorePaths, request.minFileSize, cancel, observer.folderEntered);
    // A cancelled walk returns no groups and no failure count.
    if (walk.cancelled) {
        result.ending = Ending::CancelledDuringWalk;
        return result;
    }
    // Fired once, between the end of the walk and the start of hashing.
    if (observer.hashingStarted)
        observer.hashingStarted();

    // The phase keeps a reference to walk for paths and names, so walk must outlive phase.run().
    HashPhase phase(request, walk, cancel, observer);
    result.groups = phase.run();
    result.hashFailureCount = phase.failures();
    // A cancel seen at the end marks the result cancelled even if every job had finished.
    result.ending = cancel.load() ? Ending::CancelledDuringHashing : Ending::Completed;
    return result;
}

int DuplicateScanner::defaultHashThreads()
{
    // The machine's thread count, held between 1 and 4; e.g. 8 gives 4, 2 gives 2.
    return qBound(1, QThread::idealThreadCount(), 4);
}
