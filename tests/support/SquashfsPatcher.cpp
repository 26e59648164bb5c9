/*
 * Splits an AppImage file into the runtime before the image offset and the SquashFS image after
 * it, edits the image in memory and writes the two back together on save. Field reads and writes
 * go through placeOf, which gives each field's byte offset and width in the 96-byte super block,
 * stored little-endian. growFragmentTable appends a fragment table and a moved id table after the
 * image's used bytes and points the super block at them. The file is untouched until save.
 */
#include "SquashfsPatcher.h"

#include "platform/AppImageContents.h"

#include <QFile>
#include <QtEndian>

namespace {

constexpr qsizetype SuperBlockBytes = 96;
constexpr qsizetype MetaBlockBytes = 8192;
// The top bit of a metadata block's two-byte header marks it as uncompressed; the low fifteen bits
// give its length.
constexpr quint16 UncompressedMetaBlock = 0x8000;
// One metadata block of 8192 bytes holds 512 fragment entries of 16 bytes.
constexpr quint64 FragmentEntryBytes = 16;
constexpr quint64 IdBytes = 4;
constexpr quint64 NoFragmentsFlag = 0x0010;

// Where a field sits in the super block and how many bytes it takes.
struct Place
{
    qsizetype at;
    int width;
};

Place placeOf(SquashfsPatcher::Field field)
{
    switch (field) {
    case SquashfsPatcher::Field::InodeCount:
        return {4, 4};
    case SquashfsPatcher::Field::FragmentCount:
        return {16, 4};
    case SquashfsPatcher::Field::Flags:
        return {24, 2};
    case SquashfsPatcher::Field::IdCount:
        return {26, 2};
    case SquashfsPatcher::Field::BytesUsed:
        return {40, 8};
    case SquashfsPatcher::Field::IdTable:
        return {48, 8};
    case SquashfsPatcher::Field::XattrTable:
        return {56, 8};
    case SquashfsPatcher::Field::InodeTable:
        return {64, 8};
    case SquashfsPatcher::Field::DirectoryTable:
        return {72, 8};
    case SquashfsPatcher::Field::FragmentTable:
        return {80, 8};
    case SquashfsPatcher::Field::ExportTable:
        return {88, 8};
    }
    // A zero width makes field return 0 and setField write nothing.
    return {0, 0};
}

} // namespace

bool SquashfsPatcher::load(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = in.readAll();
    // The offset comes from the first 64 bytes; a file too short to hold a whole super block past
    // it is refused.
    const std::optional<quint64> offset = AppImageContents::imageOffset(all.left(64));
    if (!offset || quint64(all.size()) < *offset + SuperBlockBytes)
        return false;
    m_runtime = all.left(qsizetype(*offset));
    m_image = all.mid(qsizetype(*offset));
    // False unless the image starts with the SquashFS magic; the split is kept either way.
    return m_image.startsWith("hsqs");
}

bool SquashfsPatcher::save(const QString &file) const
{
    QFile out(file);
    const QByteArray all = m_runtime + m_image;
    return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(all) == all.size();
}

quint64 SquashfsPatcher::field(Field field) const
{
    const Place place = placeOf(field);
    quint64 value = 0;
    // Reads from the highest byte down: bytes 01 02 at offset 24 give Flags 0x0201.
    for (int i = place.width - 1; i >= 0; --i)
        value = (value << 8) | quint8(m_image.at(place.at + i));
    return value;
}

void SquashfsPatcher::setField(Field field, quint64 value)
{
    const Place place = placeOf(field);
    // Writes the low byte first; bits above the field's width are dropped.
    for (int i = 0; i < place.width; ++i)
        m_image[place.at + i] = char((value >> (8 * i)) & 0xff);
}

bool SquashfsPatcher::growFragmentTable(quint32 entries)
{
    const quint64 end = field(Field::BytesUsed);
    const quint64 idIndex = field(Field::IdTable);
    // Refuses an image with an xattr table, more than 2048 ids (4 bytes each in 8192), or an id
    // index or used size outside the image.
    if (field(Field::XattrTable) != NoTable || field(Field::IdCount) * IdBytes > quint64(MetaBlockBytes)
        || idIndex + 8 > end || end > quint64(m_image.size()))
        return false;
    // The id index is one 8-byte pointer to the id table's single metadata block.
    const quint64 idBlock = qFromLittleEndian<quint64>(m_image.constData() + idIndex);
    if (idBlock + 2 > end)
        return false;
    // The block's size is its header's length bits plus the two header bytes.
    const quint64 idBlockBytes = 2 + (qFromLittleEndian<quint16>(m_image.constData() + idBlock) & 0x7fff);
    const QByteArray idTable = m_image.mid(qsizetype(idBlock), qsizetype(idBlockBytes));

    QByteArray tail;
    // The zero block starts at the old end, so every index pointer names that offset.
    const quint64 zeros = end;
    const quint16 header = qToLittleEndian(quint16(UncompressedMetaBlock | MetaBlockBytes));
    tail += QByteArray(reinterpret_cast<const char *>(&header), sizeof(header));
    tail += QByteArray(MetaBlockBytes, '\0');
    const quint64 index = end + quint64(tail.size());
    // Rounds up: 513 entries need 8208 bytes, so two pointers, both to the same zero block.
    const quint64 blocks = (quint64(entries) * FragmentEntryBytes + MetaBlockBytes - 1) / MetaBlockBytes;
    const QByteArray pointer = littleEndian64(zeros);
    tail += pointer.repeated(qsizetype(blocks));
    const quint64 movedIdBlock = end + quint64(tail.size());
    tail += idTable;
    const quint64 movedIdIndex = end + quint64(tail.size());
    tail += littleEndian64(movedIdBlock);

    // Whatever followed the old used end is dropped before the tail is appended.
    m_image = m_image.left(qsizetype(end)) + tail;
    setField(Field::FragmentCount, entries);
    setField(Field::FragmentTable, index);
    setField(Field::IdTable, movedIdIndex);
    // The export table is dropped with its flag, and the no-fragments flag is cleared now that the
    // image has fragments.
    setField(Field::ExportTable, NoTable);
    setField(Field::Flags, field(Field::Flags) & ~(ExportableFlag | NoFragmentsFlag));
    // The used size now covers the whole image, tail included.
    setField(Field::BytesUsed, quint64(m_image.size()));
    return true;
}

QByteArray SquashfsPatcher::bytes(quint64 at, quint64 size) const
{
    return m_image.mid(qsizetype(at), qsizetype(size));
}

void SquashfsPatcher::overwrite(quint64 at, const QByteArray &bytes)
{
    // Replaces the same number of bytes as given, so the image keeps its size while at plus size
    // stays within it.
    m_image.replace(qsizetype(at), bytes.size(), bytes);
}

QByteArray SquashfsPatcher::littleEndian32(quint32 value)
{
    const quint32 stored = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&stored), sizeof(stored));
}

QByteArray SquashfsPatcher::littleEndian64(quint64 value)
{
    const quint64 stored = qToLittleEndian(value);
    return QByteArray(reinterpret_cast<const char *>(&stored), sizeof(stored));
}
