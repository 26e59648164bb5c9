#include "DuplicateFullHash.h"

#include "platform/RegularFileReader.h"
#include "platform/Sha256.h"

#include <memory>

namespace {

// One read buffer per hashing thread: allocating 1 MiB per file would cost a page fault per 4 KiB.
char *threadBuffer()
{
    thread_local const std::unique_ptr<char[]> buffer(new char[size_t(DuplicateFullHash::ReadLength)]);
    return buffer.get();
}

} // namespace

DuplicateFullHash::Result DuplicateFullHash::compute(const QByteArray &path, const DuplicateCandidate &file,
                                                     const std::atomic<bool> *cancel)
{
    Result result;
    RegularFileReader reader(path);
    if (!reader.isOpen() || reader.device() != file.device || reader.inode() != file.inode
        || reader.size() != file.size)
        return result;
    result.modified = reader.modified();
    if (file.size > ReadLength)
        reader.adviseSequential();

    char *buffer = threadBuffer();
    Sha256 digest;
    qint64 total = 0;
    for (;;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            result.outcome = Outcome::Cancelled;
            return result;
        }
        // Reading on past the expected size catches a file that grew since the walk.
        const qint64 count = reader.read(buffer, ReadLength);
        if (count < 0)
            return result;
        total += count;
        if (total > file.size)
            return result;
        digest.addData(buffer, count);
        if (count < ReadLength) // read() comes back short only at the end of the file
            break;
    }
    if (total != file.size)
        return result;
    result.digest = digest.result();
    result.outcome = Outcome::Hashed;
    return result;
}

QString DuplicateFullHash::hexKey(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}
