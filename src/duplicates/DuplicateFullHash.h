#pragma once

// Fourth stage of a duplicate scan: the content key, the SHA-256 of a file's whole content, read front
// to back to its end. Files of one size are read side by side and compared chunk by chunk: files whose
// bytes all agree share one digest, computed once over their common content; a file that parts from
// every other stops being read and gets no key. Runs on the caller's thread; several calls may run at
// once on different threads.

#include "duplicates/DuplicateCandidate.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <atomic>

class DuplicateFullHash
{
public:
    // Chunk of one file per read; smaller when many files are read side by side.
    static constexpr qint64 ReadLength = qint64(128) << 10;
    // Memory for the chunks of all files read side by side: what one hashing thread holds.
    static constexpr qint64 BufferLength = qint64(256) << 10;
    static constexpr int MaxFilesAtOnce = 16;

    enum class Outcome {
        Hashed,    // digest holds the content key
        Unmatched, // its content equals no other file's given with it; not hashed
        Failed,    // cannot be opened or read, no longer the walk's file, or not the walk's byte count
        Cancelled  // stopped part way; neither a key nor a failure
    };

    struct Source {
        QByteArray path;
        DuplicateCandidate file;
    };

    struct Result {
        Outcome outcome = Outcome::Failed;
        QByteArray digest; // 32 bytes when hashed
        QDateTime modified; // when it was opened; valid unless it could not be opened
        qint32 modifiedNanoseconds = 0; // of modified's second
        qint64 allocated = 0; // bytes of its blocks when it was opened
        quint64 links = 0;    // its hard links then
    };

    // buffer: BufferLength bytes to read into, reused call after call by a thread that hashes many files
    // (a fresh one costs a page fault per 4 KiB read); without one, each call makes its own.

    // The content key of one file.
    static Result compute(const Source &source, const std::atomic<bool> *cancel = nullptr, char *buffer = nullptr);
    // Files of one size (at most MaxFilesAtOnce), one result each, in the order given.
    static QList<Result> computeMatching(const QList<Source> &sources, const std::atomic<bool> *cancel = nullptr,
                                         char *buffer = nullptr);

    // The digest as 64 lower-case hexadecimal digits.
    static QString hexKey(const QByteArray &digest);
};
