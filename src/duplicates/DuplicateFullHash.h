#pragma once

// Fourth stage of a duplicate scan: the content key, the SHA-256 of a file's whole content, read front
// to back to its end in large sequential reads. Runs on the caller's thread; several files may be
// hashed at once on different threads.

#include "duplicates/DuplicateCandidate.h"

#include <QByteArray>
#include <QDateTime>

#include <atomic>

class DuplicateFullHash
{
public:
    static constexpr qint64 ReadLength = qint64(1) << 20;

    enum class Outcome {
        Hashed,
        Failed,   // cannot be opened or read, no longer the walk's file, or not the walk's byte count
        Cancelled // stopped part way; neither a key nor a failure
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        QByteArray digest; // 32 bytes when hashed
        QDateTime modified; // the file's modification time, read when it was opened
    };

    static Result compute(const QByteArray &path, const DuplicateCandidate &file,
                          const std::atomic<bool> *cancel = nullptr);

    // The digest as 64 lower-case hexadecimal digits.
    static QString hexKey(const QByteArray &digest);
};
