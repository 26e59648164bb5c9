#pragma once

// The whole duplicate scan as one blocking call: the walk, the size buckets, partial keys for large
// files and full content hashes, then the groups with their starting marks, ordered by wasted bytes.
// Runs on the caller's thread and hashes several files at once on the blocking-jobs pool; the result
// and its order do not depend on how many files are hashed at once.

#include "duplicates/DuplicateFileGroup.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

class DuplicateScanner
{
public:
    struct Request {
        QStringList roots; // walked in this order
        QStringList ignorePaths;
        qint64 minFileSize = 0;
        // Paths marked by hand before: a group holding one of them marks exactly those.
        QSet<QString> markedPaths;
        int hashThreads = defaultHashThreads();
    };

    struct Observer {
        // On the scanning thread, for every folder about to be listed.
        std::function<void(const QByteArray &folderPath)> folderEntered;
        // On the scanning thread, once the walk is over.
        std::function<void()> hashingStarted;
        // From any hashing thread, one call at a time, done rising to total: a size bucket is settled.
        std::function<void(int done, int total)> bucketsDone;
    };

    enum class Ending { Completed, CancelledDuringWalk, CancelledDuringHashing };

    struct Result {
        QList<DuplicateFileGroup> groups; // largest wasted bytes first
        int hashFailureCount = 0; // candidates that could not be read whole
        Ending ending = Ending::Completed;
    };

    // Cancelled during the walk: no groups. Cancelled during hashing: the groups of the files hashed
    // so far.
    static Result run(const Request &request, const std::atomic<bool> &cancel, const Observer &observer = {});

    static int defaultHashThreads();
};
