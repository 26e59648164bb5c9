#include "platform/AppImageContents.h"

#include "platform/FileName.h"

#include <QScopeGuard>
#include <QVarLengthArray>

#include <sqfs/block.h>
#include <sqfs/compressor.h>
#include <sqfs/data_reader.h>
#include <sqfs/dir.h>
#include <sqfs/dir_reader.h>
#include <sqfs/error.h>
#include <sqfs/inode.h>
#include <sqfs/io.h>
#include <sqfs/super.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype ElfHeaderBytes = 64;
constexpr quint32 SquashfsMagic = 0x73717368; // "hsqs" read little-endian
// A symbolic link inside the image is followed this many times at most.
constexpr int MaxLinkSteps = 4;
constexpr sqfs_u64 NoTable = ~sqfs_u64(0);
// A metadata block is at least its 2-byte header and one byte; the smallest inode (a FIFO's) takes 20 bytes.
constexpr sqfs_u64 MinMetaBlockBytes = 3;
constexpr sqfs_u64 MinInodeBytes = 20;
constexpr sqfs_u64 XattrHeaderBytes = 16;

struct Destroy {
    void operator()(void *object) const { sqfs_destroy(object); }
};
struct Free {
    void operator()(void *memory) const { sqfs_free(memory); }
};
using Inode = std::unique_ptr<sqfs_inode_generic_t, Free>;

// The image as libsquashfs reads it: the file's bytes from the image's offset on, never written.
struct ImageFile {
    sqfs_file_t base; // first member: the library's pointer to it is a pointer to this
    int descriptor = -1;
    quint64 offset = 0;
    quint64 size = 0; // bytes from the offset to the end of the file
};

int readAt(sqfs_file_t *file, sqfs_u64 offset, void *buffer, size_t size)
{
    const auto *image = reinterpret_cast<const ImageFile *>(file);
    if (offset > image->size || size > image->size - offset)
        return SQFS_ERROR_OUT_OF_BOUNDS;
    auto *out = static_cast<char *>(buffer);
    while (size > 0) {
        const ssize_t got = ::pread(image->descriptor, out, size, off_t(image->offset + offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SQFS_ERROR_IO;
        if (got == 0)
            return SQFS_ERROR_OUT_OF_BOUNDS;
        out += got;
        size -= size_t(got);
        offset += sqfs_u64(got);
    }
    return 0;
}

int refuseWrite(sqfs_file_t *, sqfs_u64, const void *, size_t)
{
    return SQFS_ERROR_UNSUPPORTED;
}

sqfs_u64 imageSize(const sqfs_file_t *file)
{
    return reinterpret_cast<const ImageFile *>(file)->size;
}

int refuseTruncate(sqfs_file_t *, sqfs_u64)
{
    return SQFS_ERROR_UNSUPPORTED;
}

// The file lives on the reader's stack; nothing of it is the library's to free.
void keep(sqfs_object_t *)
{
}

bool readFully(int descriptor, char *buffer, qsizetype size, off_t at)
{
    while (size > 0) {
        const ssize_t got = ::pread(descriptor, buffer, size_t(size), at);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer += got;
        size -= got;
        at += got;
    }
    return true;
}

quint64 unsignedAt(const QByteArray &bytes, qsizetype at, int width, bool bigEndian)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i) {
        const quint64 byte = quint8(bytes.at(at + (bigEndian ? i : width - 1 - i)));
        value = (value << 8) | byte;
    }
    return value;
}

// The tables of an image after its inode table: those named by the super block and read whole when used
// (fragments, the export table, ids), and the xattr table, never read here.
struct Table {
    sqfs_u64 start;
    sqfs_u64 bytes; // entries times entry size; 0 for the xattr table
};

sqfs_u64 metaBlocks(sqfs_u64 bytes)
{
    return (bytes + SQFS_META_BLOCK_SIZE - 1) / SQFS_META_BLOCK_SIZE;
}

// Where the directory table ends, when every table the super block names fits the image: each lies inside it and
// after the ones before it, none claims more entries than its own bytes can hold (its index between its start
// and the next table's, its metadata blocks between the directory table and its index, the inodes in the inode
// table), and none more than MaxTableBytes. Nothing when one does not: the library would allocate what the
// image claims before finding the claim untrue.
std::optional<sqfs_u64> directoryTableEnd(const sqfs_super_t &super)
{
    const sqfs_u64 end = super.bytes_used;
    const sqfs_u64 inodes = super.inode_table_start;
    const sqfs_u64 folders = super.directory_table_start;
    if (super.block_size < SQFS_MIN_BLOCK_SIZE || super.block_size > SQFS_MAX_BLOCK_SIZE
        || (super.block_size & (super.block_size - 1)) != 0 || inodes < sizeof(sqfs_super_t) || folders <= inodes
        || folders >= end || super.inode_count == 0 || super.id_count == 0)
        return std::nullopt;
    if (metaBlocks(sqfs_u64(super.inode_count) * MinInodeBytes) * MinMetaBlockBytes > folders - inodes
        || (super.root_inode_ref >> 16) >= folders - inodes || (super.root_inode_ref & 0xFFFF) >= SQFS_META_BLOCK_SIZE)
        return std::nullopt;

    QVarLengthArray<Table, 4> tables;
    if (!(super.flags & SQFS_FLAG_NO_FRAGMENTS) && super.fragment_table_start != NoTable
        && super.fragment_entry_count != 0)
        tables.append({super.fragment_table_start, sqfs_u64(super.fragment_entry_count) * sizeof(sqfs_fragment_t)});
    if (super.export_table_start != NoTable)
        tables.append({super.export_table_start, sqfs_u64(super.inode_count) * sizeof(sqfs_u64)});
    tables.append({super.id_table_start, sqfs_u64(super.id_count) * sizeof(sqfs_u32)});
    if (super.xattr_id_table_start != NoTable)
        tables.append({super.xattr_id_table_start, 0});
    std::sort(tables.begin(), tables.end(), [](const Table &a, const Table &b) { return a.start < b.start; });
    for (qsizetype i = 0; i < tables.size(); ++i) {
        const Table &table = tables.at(i);
        const sqfs_u64 next = i + 1 < tables.size() ? tables.at(i + 1).start : end;
        if (table.start <= folders || table.start >= next)
            return std::nullopt;
        // The xattr table starts with where its key-value pairs are and how many there are.
        const sqfs_u64 blocks = table.bytes == 0 ? 0 : metaBlocks(table.bytes);
        const sqfs_u64 index = table.bytes == 0 ? XattrHeaderBytes : blocks * sizeof(sqfs_u64);
        if (table.bytes > sqfs_u64(AppImageContents::MaxTableBytes) || index > next - table.start
            || blocks * MinMetaBlockBytes > table.start - folders)
            return std::nullopt;
    }
    return tables.first().start;
}

bool isRegularFile(const sqfs_inode_generic_t &inode)
{
    return inode.base.type == SQFS_INODE_FILE || inode.base.type == SQFS_INODE_EXT_FILE;
}

bool isFolder(const sqfs_inode_generic_t &inode)
{
    return inode.base.type == SQFS_INODE_DIR || inode.base.type == SQFS_INODE_EXT_DIR;
}

// A link's target, when it stays inside the image: relative, without "." or ".." steps.
std::optional<QByteArray> linkTarget(const sqfs_inode_generic_t &inode)
{
    sqfs_u32 size = 0;
    if (inode.base.type == SQFS_INODE_SLINK)
        size = inode.data.slink.target_size;
    else if (inode.base.type == SQFS_INODE_EXT_SLINK)
        size = inode.data.slink_ext.target_size;
    else
        return std::nullopt;
    if (size == 0 || size > inode.payload_bytes_used)
        return std::nullopt;
    const QByteArray target(reinterpret_cast<const char *>(inode.extra), qsizetype(size));
    if (target.startsWith('/'))
        return std::nullopt;
    for (const QByteArray &step : target.split('/')) {
        if (step.isEmpty() || step == "." || step == "..")
            return std::nullopt;
    }
    return target;
}

class ImageReader
{
public:
    ImageReader(const sqfs_super_t &super, sqfs_compressor_t *compressor, sqfs_file_t *file)
        : m_folders(sqfs_dir_reader_create(&super, compressor, file, 0))
        , m_data(sqfs_data_reader_create(file, super.block_size, compressor, 0))
    {
        if (m_data && sqfs_data_reader_load_fragment_table(m_data.get(), &super) != 0)
            m_data.reset();
    }

    Inode root()
    {
        sqfs_inode_generic_t *inode = nullptr;
        if (!m_folders || !m_data || sqfs_dir_reader_get_root_inode(m_folders.get(), &inode) != 0)
            return nullptr;
        return Inode(inode);
    }

    Inode find(const sqfs_inode_generic_t &from, const char *path)
    {
        sqfs_inode_generic_t *inode = nullptr;
        if (sqfs_dir_reader_find_by_path(m_folders.get(), &from, path, &inode) != 0)
            return nullptr;
        return Inode(inode);
    }

    // The regular files (or links to one inside the folder's tree) of the folder whose names end in
    // suffix, up to the bounds.
    QList<AppImageContents::File> files(const sqfs_inode_generic_t &folder, const QByteArray &suffix, qint64 maxBytes)
    {
        QList<AppImageContents::File> found;
        if (!isFolder(folder) || sqfs_dir_reader_open_dir(m_folders.get(), &folder, 0) != 0)
            return found;
        struct Link {
            QByteArray name;
            QByteArray target;
        };
        QList<Link> links;
        for (int seen = 0; seen < AppImageContents::MaxFolderEntries; ++seen) {
            sqfs_dir_entry_t *raw = nullptr;
            if (sqfs_dir_reader_read(m_folders.get(), &raw) != 0)
                break;
            const std::unique_ptr<sqfs_dir_entry_t, Free> entry(raw);
            const QByteArray name(reinterpret_cast<const char *>(entry->name), qsizetype(entry->size) + 1);
            if (!name.endsWith(suffix) || name.size() == suffix.size()
                || (entry->type != SQFS_INODE_FILE && entry->type != SQFS_INODE_SLINK))
                continue;
            sqfs_inode_generic_t *inode = nullptr;
            if (sqfs_dir_reader_get_inode(m_folders.get(), &inode) != 0)
                continue;
            const Inode held(inode);
            if (isRegularFile(*held)) {
                if (found.size() < AppImageContents::MaxFilesOfAKind)
                    append(found, name, *held, maxBytes);
            } else if (const std::optional<QByteArray> target = linkTarget(*held)) {
                links.append({name, *target});
            }
        }
        // Looked up once the listing is done: a look-up moves the folder reader elsewhere.
        for (const Link &link : std::as_const(links)) {
            if (found.size() >= AppImageContents::MaxFilesOfAKind)
                break;
            Inode target = find(folder, link.target.constData());
            for (int step = 1; target && step < MaxLinkSteps && !isRegularFile(*target); ++step) {
                const std::optional<QByteArray> next = linkTarget(*target);
                // A relative link in a sub-folder is relative to that sub-folder, which the target no longer
                // tells: only links between root-level names of the folder are followed further.
                target = next && !next->contains('/') ? find(folder, next->constData()) : nullptr;
            }
            if (target && isRegularFile(*target))
                append(found, link.name, *target, maxBytes);
        }
        return found;
    }

private:
    void append(QList<AppImageContents::File> &found, const QByteArray &name, const sqfs_inode_generic_t &inode,
                qint64 maxBytes)
    {
        sqfs_u64 size = 0;
        if (sqfs_inode_get_file_size(&inode, &size) != 0 || size > sqfs_u64(maxBytes))
            return;
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && sqfs_data_reader_read(m_data.get(), &inode, 0, data.data(), sqfs_u32(size)) != sqfs_s32(size))
            return;
        found.append({QString::fromUtf8(name), data});
    }

    std::unique_ptr<sqfs_dir_reader_t, Destroy> m_folders;
    std::unique_ptr<sqfs_data_reader_t, Destroy> m_data;
};

} // namespace

std::optional<quint64> AppImageContents::imageOffset(const QByteArray &header)
{
    if (header.size() < ElfHeaderBytes || !header.startsWith("\x7f" "ELF"))
        return std::nullopt;
    const char elfClass = header.at(4);
    const char byteOrder = header.at(5);
    if ((elfClass != 1 && elfClass != 2) || (byteOrder != 1 && byteOrder != 2))
        return std::nullopt;
    const bool bigEndian = byteOrder == 2;
    const bool wide = elfClass == 2;
    const quint64 sectionHeaders = unsignedAt(header, wide ? 0x28 : 0x20, wide ? 8 : 4, bigEndian);
    const quint64 entrySize = unsignedAt(header, wide ? 0x3A : 0x2E, 2, bigEndian);
    const quint64 entries = unsignedAt(header, wide ? 0x3C : 0x30, 2, bigEndian);
    // Both factors are 16-bit: only the sum can overflow.
    const quint64 table = entrySize * entries;
    if (sectionHeaders > std::numeric_limits<quint64>::max() - table)
        return std::nullopt;
    return sectionHeaders + table;
}

std::optional<AppImageContents> AppImageContents::read(const QString &path)
{
    // Non-blocking, so a FIFO put where an AppImage was cannot stall the scan before the check below.
    const int descriptor = ::open(FileName::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (descriptor < 0)
        return std::nullopt;
    const auto closeLater = qScopeGuard([descriptor] { ::close(descriptor); });
    struct stat status {};
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    const quint64 fileSize = quint64(status.st_size);
    QByteArray header(ElfHeaderBytes, Qt::Uninitialized);
    if (fileSize < quint64(ElfHeaderBytes) || !readFully(descriptor, header.data(), header.size(), 0))
        return std::nullopt;
    const std::optional<quint64> offset = imageOffset(header);
    if (!offset || *offset >= fileSize || fileSize - *offset < sizeof(sqfs_super_t))
        return std::nullopt;
    QByteArray magic(4, Qt::Uninitialized);
    if (!readFully(descriptor, magic.data(), magic.size(), off_t(*offset))
        || unsignedAt(magic, 0, 4, false) != SquashfsMagic)
        return std::nullopt;

    ImageFile image;
    image.base.base.destroy = keep;
    image.base.base.copy = nullptr;
    image.base.read_at = readAt;
    image.base.write_at = refuseWrite;
    image.base.get_size = imageSize;
    image.base.truncate = refuseTruncate;
    image.descriptor = descriptor;
    image.offset = *offset;
    image.size = fileSize - *offset;

    sqfs_super_t super{};
    // A truncated download ends before the image says it does.
    if (sqfs_super_read(&super, &image.base) != 0 || super.bytes_used > image.size || !directoryTableEnd(super))
        return std::nullopt;
    sqfs_compressor_config_t config{};
    if (sqfs_compressor_config_init(&config, SQFS_COMPRESSOR(super.compression_id), super.block_size,
                                    SQFS_COMP_FLAG_UNCOMPRESS)
        != 0)
        return std::nullopt;
    sqfs_compressor_t *created = nullptr;
    if (sqfs_compressor_create(&config, &created) != 0 || !created)
        return std::nullopt;
    const std::unique_ptr<sqfs_compressor_t, Destroy> compressor(created);

    ImageReader reader(super, compressor.get(), &image.base);
    const Inode root = reader.root();
    if (!root || !isFolder(*root))
        return std::nullopt;
    AppImageContents contents;
    contents.desktopEntries = reader.files(*root, QByteArrayLiteral(".desktop"), MaxDesktopEntryBytes);
    for (const char *folder : {"usr/share/metainfo", "usr/share/appdata"}) {
        if (const Inode found = reader.find(*root, folder); found && isFolder(*found)) {
            contents.metainfoFiles.append(reader.files(*found, QByteArrayLiteral(".xml"), MaxMetainfoBytes));
            if (contents.metainfoFiles.size() > MaxFilesOfAKind)
                contents.metainfoFiles.resize(MaxFilesOfAKind);
        }
    }
    return contents;
}
