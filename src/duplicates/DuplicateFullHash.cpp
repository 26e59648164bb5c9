/*
 * Reads same-size files side by side into one shared buffer, each file in its own slice, and
 * splits them into groups whose bytes have agreed so far. Each group carries one running SHA-256
 * that is fed a single member's chunk per round, so equal files are hashed once. A group that
 * shrinks to one file is dropped as unmatched unless a lone file is to be hashed anyway. A file
 * that cannot be opened, no longer matches the walk's device, inode or size, or returns an
 * unexpected byte count is closed and stays Failed. When the reads end, every surviving group's
 * digest goes to all its members.
 */
#include "DuplicateFullHash.h"

#include "platform/RegularFileReader.h"
#include "platform/Sha256.h"

#include <cstring>
#include <memory>
#include <vector>

namespace {

// Files still read side by side whose bytes agreed so far, and the digest of those bytes.
struct Match {
    // Indexes into sources, results, readers and the buffer slices; each one also picks its slice
    // at index times chunk.
    std::vector<int> members;
    // Held by pointer so a split can hand the running state to one part and copy it into the
    // others.
    std::unique_ptr<Sha256> digest;
};

// hashAlone keeps a one-file group reading and hashing; a null buffer makes the call allocate its
// own BufferLength bytes.
QList<DuplicateFullHash::Result> run(const QList<DuplicateFullHash::Source> &sources, bool hashAlone,
                                     const std::atomic<bool> *cancel, char *buffer)
{
    using Outcome = DuplicateFullHash::Outcome;
    const int count = int(sources.size());
    // Each result starts as Failed, so a file that drops out anywhere below needs no outcome set.
    QList<DuplicateFullHash::Result> results(count);
    // Above MaxFilesAtOnce the slices would not fit the buffer, so nothing is opened and every
    // result stays Failed.
    if (count == 0 || count > DuplicateFullHash::MaxFilesAtOnce)
        return results;
    const qint64 size = sources.first().file.size;
    // One file or two get 128 KiB each, four get 64 KiB, sixteen get 16 KiB; count times chunk
    // never passes BufferLength.
    const qint64 chunk = qMin(DuplicateFullHash::ReadLength, DuplicateFullHash::BufferLength / count);

    std::vector<std::unique_ptr<RegularFileReader>> readers(static_cast<size_t>(count));
    Match first;
    for (int i = 0; i < count; ++i) {
        const DuplicateCandidate &file = sources.at(i).file;
        auto reader = std::make_unique<RegularFileReader>(sources.at(i).path);
        // A file whose size differs from the first source's is treated like one that changed since
        // the walk, as is a file whose device or inode no longer match.
        if (!reader->isOpen() || reader->device() != file.device || reader->inode() != file.inode
            || reader->size() != file.size || file.size != size)
            continue; // Failed
        results[i].modified = reader->modified();
        results[i].modifiedNanoseconds = qint32(reader->modifiedNanoseconds());
        results[i].allocated = reader->allocated();
        results[i].links = reader->links();
        // Only a file that needs more than one read gets the sequential hint.
        if (size > chunk)
            reader->adviseSequential();
        readers[size_t(i)] = std::move(reader);
        first.members.push_back(i);
    }

    std::vector<Match> matches;
    // With one file left there is nothing to compare it to, so its reader is closed at once and
    // its group emptied; callers drop empty groups.
    const auto settleAlone = [&](Match &match) {
        if (match.members.size() == 1 && !hashAlone) {
            results[match.members.front()].outcome = Outcome::Unmatched;
            readers[size_t(match.members.front())].reset();
            match.members.clear();
        }
    };
    first.digest = std::make_unique<Sha256>();
    // Run before any read, so a single source given to computeMatching is Unmatched without
    // reading a byte.
    settleAlone(first);
    if (!first.members.empty())
        matches.push_back(std::move(first));

    std::unique_ptr<char[]> ownBuffer;
    if (!buffer) {
        ownBuffer.reset(new char[size_t(DuplicateFullHash::BufferLength)]);
        buffer = ownBuffer.get();
    }
    qint64 done = 0;
    // Each read asks for one byte past the size, so every file is seen to end where the walk said.
    while (!matches.empty()) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            for (const Match &match : matches) {
                for (int member : match.members)
                    results[member].outcome = Outcome::Cancelled;
            }
            return results;
        }
        // The request asks for one byte past the remaining size while only the remaining bytes are
        // expected: with size 100 and chunk 128 KiB, want is 101 and expected 100, so a read of
        // 101 means the file grew.
        const qint64 want = qMin(chunk, size - done + 1);
        const qint64 expected = qMin(chunk, size - done);
        std::vector<Match> next;
        for (Match &match : matches) {
            std::vector<int> readOk;
            for (int member : match.members) {
                // Any count but expected, shorter or longer, fails the file; its slice is then not
                // compared.
                if (readers[size_t(member)]->read(buffer + qsizetype(member) * chunk, want) == expected)
                    readOk.push_back(member);
                else
                    readers[size_t(member)].reset(); // Failed: shrank, grew or could not be read
            }
            // Split by content: each part is compared with the first file of a part already found.
            std::vector<Match> parts;
            for (int member : readOk) {
                const char *bytes = buffer + qsizetype(member) * chunk;
                bool placed = false;
                for (Match &part : parts) {
                    // Comparing with a part's first member is enough, since all members of a part
                    // hold equal bytes.
                    if (std::memcmp(buffer + qsizetype(part.members.front()) * chunk, bytes, size_t(expected)) == 0) {
                        part.members.push_back(member);
                        placed = true;
                        break;
                    }
                }
                if (!placed) {
                    Match part;
                    part.members.push_back(member);
                    parts.push_back(std::move(part));
                }
            }
            // Every part's digest is set up before any part adds this chunk, so copies start from
            // the state of the bytes shared so far.
            for (size_t p = 0; p < parts.size(); ++p) {
                Match &part = parts[p];
                if (p == 0) {
                    // The first part takes over the old digest; when no file read its chunk, parts
                    // is empty and the digest is dropped with the group.
                    part.digest = std::move(match.digest);
                } else {
                    part.digest = std::make_unique<Sha256>();
                    part.digest->copyStateFrom(*parts.front().digest);
                }
            }
            for (Match &part : parts) {
                settleAlone(part);
                if (part.members.empty())
                    continue;
                // One member's chunk stands for all; with expected 0 nothing is added.
                part.digest->addData(buffer + qsizetype(part.members.front()) * chunk, expected);
                next.push_back(std::move(part));
            }
        }
        matches = std::move(next);
        // An exact fit of 131072 bytes in a 131072 chunk gives want equal to expected, so one more
        // round asks for 1 byte and must get 0, which then breaks.
        done += expected;
        // A short read at the size proved the end; after an exact fit one more read must find nothing.
        if (expected == 0 || (done == size && want > expected))
            break;
    }

    // Only groups that read to the proven end reach here; cancelled and failed files were already
    // handled or kept as Failed.
    for (Match &match : matches) {
        const QByteArray digest = match.digest->result();
        for (int member : match.members) {
            results[member].outcome = Outcome::Hashed;
            results[member].digest = digest;
        }
    }
    return results;
}

} // namespace

DuplicateFullHash::Result DuplicateFullHash::compute(const Source &source, const std::atomic<bool> *cancel,
                                                     char *buffer)
{
    // hashAlone is true so a lone file is hashed; results always has one entry, so first() has
    // something to return.
    return run({source}, true, cancel, buffer).first();
}

QList<DuplicateFullHash::Result> DuplicateFullHash::computeMatching(const QList<Source> &sources,
                                                                    const std::atomic<bool> *cancel, char *buffer)
{
    // hashAlone is false: a file whose content matches no other source's ends Unmatched and
    // unhashed.
    return run(sources, false, cancel, buffer);
}

QString DuplicateFullHash::hexKey(const QByteArray &digest)
{
    // toHex writes lower-case digits, two per byte.
    return QString::fromLatin1(digest.toHex());
}
