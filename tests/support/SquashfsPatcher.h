#pragma once

// An AppImage's SquashFS image opened for crafting, as someone shapes a file left in ~/Downloads: any super block
// field set to any value, the fragment table grown to any size at the cost of a few bytes, any bytes overwritten;
// then written out behind the same runtime. For the image reader's bounds tests.

#include <QByteArray>
#include <QString>

class SquashfsPatcher
{
public:
    enum class Field {
        InodeCount,
        FragmentCount,
        Flags,
        IdCount,
        BytesUsed,
        IdTable,
        XattrTable,
        InodeTable,
        DirectoryTable,
        FragmentTable,
        ExportTable,
    };
    static constexpr quint64 NoTable = ~quint64(0);
    static constexpr quint64 ExportableFlag = 0x0080;

    // False when file holds no SquashFS image where its ELF header ends.
    bool load(const QString &file);
    bool save(const QString &file) const;

    quint64 field(Field field) const;
    void setField(Field field, quint64 value);

    // Gives the fragment table this many entries, with an index that is really in the image: every pointer of it
    // names one full metadata block of zeros, so the index and that block are all the table costs in the file.
    // Both are put after the image's end, the id table is moved behind them and the export table is dropped.
    // False when the image has an xattr table or more ids than one metadata block holds.
    bool growFragmentTable(quint32 entries);

    // Bytes of the image (an uncompressed inode table, made with mksquashfs -noI, reads as it is) and their overwrite.
    QByteArray bytes(quint64 at, quint64 size) const;
    void overwrite(quint64 at, const QByteArray &bytes);

    static QByteArray littleEndian32(quint32 value);
    static QByteArray littleEndian64(quint64 value);

private:
    QByteArray m_runtime;
    QByteArray m_image;
};
