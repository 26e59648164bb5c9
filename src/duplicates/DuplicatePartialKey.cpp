/*
 * Hashes the first and last EdgeLength bytes and the size, fixed to little-endian so keys match
 * across hosts, after checking the opened file still has the walk's device, inode and size.
 */
#include "DuplicatePartialKey.h"

#include "platform/RegularFileReader.h"
#include "platform/Sha256.h"

#include <QtEndian>

#include <array>

QByteArray DuplicatePartialKey::compute(const QByteArray &path, const DuplicateCandidate &file)
{
    RegularFileReader reader(path);
    if (!reader.isOpen() || reader.device() != file.device || reader.inode() != file.inode
        || reader.size() != file.size)
        return {};
    // Capping by the size keeps both reads inside a short file.
    const qint64 edge = qMin(EdgeLength, file.size);
    std::array<char, EdgeLength> buffer;
    Sha256 digest;
    if (reader.readAt(0, buffer.data(), edge) != edge)
        return {};
    digest.addData(buffer.data(), edge);
    if (reader.readAt(file.size - edge, buffer.data(), edge) != edge)
        return {};
    digest.addData(buffer.data(), edge);
    const qint64 sizeLittleEndian = qToLittleEndian(file.size);
    digest.addData(reinterpret_cast<const char *>(&sizeLittleEndian), sizeof sizeLittleEndian);
    return digest.result();
}
