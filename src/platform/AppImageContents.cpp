#include "platform/AppImageContents.h"

#include "platform/FileDescriptor.h"
#include "platform/FileName.h"

#include <QVarLengthArray>
#include <QtEndian>

#include <sqfs/block.h>
#include <sqfs/compressor.h>
#include <sqfs/data_reader.h>
#include <sqfs/dir.h>
#include <sqfs/error.h>
#include <sqfs/inode.h>
#include <sqfs/io.h>
#include <sqfs/meta_reader.h>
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
// What one inode may claim of its own data, which the library allocates before reading it: a file's block
// sizes (16384 blocks, files of 64 MB at least, which are never read), a link's target, a folder's index (one
// entry and name for each 8 KiB of its listing). The inodes read from one image claim this much in all.
constexpr sqfs_u64 MaxInodeBytes = 64 * 1024;
constexpr sqfs_u64 MaxInodeBytesRead = 16 * MaxInodeBytes;
// Directory entries read from one image, over every listing and look-up: a real AppImage's take a few hundred;
// one crafted with thousands of links into deep paths stops here.
constexpr int MaxEntriesRead = 16 * AppImageContents::MaxFolderEntries;
constexpr sqfs_u64 NoTable = ~sqfs_u64(0);
// A metadata block is at least its 2-byte header and one byte; the smallest inode (a FIFO's) takes 20 bytes.
constexpr sqfs_u64 MinMetaBlockBytes = 3;
constexpr sqfs_u64 MinInodeBytes = 20;
constexpr sqfs_u64 XattrHeaderBytes = 16;

struct Destroy
{
    void operator()(void *object) const { sqfs_destroy(object); }
};
struct Free
{
    void operator()(void *memory) const { sqfs_free(memory); }
};
using Inode = std::unique_ptr<sqfs_inode_generic_t, Free>;

// The image as libsquashfs reads it: the file's bytes from the image's offset on, never written.
struct ImageFile
{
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
struct Table
{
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

// A link's target as written; nothing for an inode that is no link or claims more than it holds.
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
    return QByteArray(reinterpret_cast<const char *>(inode.extra), qsizetype(size));
}

// The path from the image's root that a link at linkPath (from the root) leads to: its target taken in the
// link's own folder. Nothing when it is absolute or leaves the image.
std::optional<QByteArray> resolvedLink(const QByteArray &linkPath, const QByteArray &target)
{
    if (target.startsWith('/'))
        return std::nullopt;
    QList<QByteArray> parts = linkPath.split('/');
    parts.removeLast();
    for (const QByteArray &step : target.split('/')) {
        if (step.isEmpty() || step == ".")
            continue;
        if (step == "..") {
            if (parts.isEmpty())
                return std::nullopt;
            parts.removeLast();
            continue;
        }
        parts.append(step);
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join('/');
}

template<typename T> bool readMeta(sqfs_meta_reader_t *reader, T &out)
{
    return sqfs_meta_reader_read(reader, &out, sizeof(out)) == 0;
}

// An image's folders, inodes and small files, read through the library's metadata and data readers. Each inode is
// looked at before the library reads it, as the library allocates what the inode claims first; each read stops
// at its bounds.
class ImageReader
{
public:
    ImageReader(const sqfs_super_t &super, sqfs_u64 directoryEnd, sqfs_compressor_t *compressor, sqfs_file_t *file)
        : m_super(super)
        , m_inodes(sqfs_meta_reader_create(file, compressor, super.inode_table_start, super.directory_table_start))
        , m_folders(sqfs_meta_reader_create(file, compressor, super.directory_table_start, directoryEnd))
        , m_data(sqfs_data_reader_create(file, super.block_size, compressor, 0))
    {
        if (m_data && sqfs_data_reader_load_fragment_table(m_data.get(), &super) != 0)
            m_data.reset();
    }

    Inode root()
    {
        if (!m_inodes || !m_folders || !m_data)
            return nullptr;
        return inodeAt(m_super.root_inode_ref);
    }

    // The inode at path below the folder from: names without "." or "..", links not followed.
    Inode find(const sqfs_inode_generic_t &from, const QByteArray &path)
    {
        Inode found;
        const sqfs_inode_generic_t *folder = &from;
        for (const QByteArray &name : path.split('/')) {
            const std::optional<sqfs_u64> ref = entryRef(*folder, name);
            found = ref ? inodeAt(*ref) : nullptr;
            if (!found)
                return nullptr;
            folder = found.get();
        }
        return found;
    }

    // The regular files (or links to one inside the image) of the folder at folderPath below root whose names end
    // in suffix, up to the bounds.
    QList<AppImageContents::File> files(const sqfs_inode_generic_t &root, const sqfs_inode_generic_t &folder,
                                        const QByteArray &folderPath, const QByteArray &suffix, qint64 maxBytes)
    {
        QList<AppImageContents::File> found;
        sqfs_readdir_state_t listing{};
        if (sqfs_readdir_state_init(&listing, &m_super, &folder) != 0)
            return found;
        struct Link
        {
            QByteArray name;
            QByteArray target;
        };
        QList<Link> links;
        Entry entry;
        for (int seen = 0; seen < AppImageContents::MaxFolderEntries && next(listing, entry); ++seen) {
            if (!entry.name.endsWith(suffix) || entry.name.size() == suffix.size()
                || (entry.type != SQFS_INODE_FILE && entry.type != SQFS_INODE_SLINK))
                continue;
            const Inode held = inodeAt(entry.ref);
            if (!held)
                continue;
            if (isRegularFile(*held)) {
                if (found.size() < AppImageContents::MaxFilesOfAKind)
                    append(found, entry.name, *held, maxBytes);
            } else if (const std::optional<QByteArray> target = linkTarget(*held)) {
                links.append({entry.name, *target});
            }
        }
        // Followed once the listing is done, so that the folder's own files come first. Each link of a chain is
        // taken in its own folder.
        const QByteArray prefix = folderPath.isEmpty() ? QByteArray() : folderPath + '/';
        for (const Link &link : std::as_const(links)) {
            if (found.size() >= AppImageContents::MaxFilesOfAKind)
                break;
            QByteArray at = prefix + link.name;
            std::optional<QByteArray> text = link.target;
            Inode target;
            for (int step = 0; text && step < MaxLinkSteps; ++step) {
                const std::optional<QByteArray> path = resolvedLink(at, *text);
                target = path ? find(root, *path) : nullptr;
                if (!target || isRegularFile(*target))
                    break;
                at = *path;
                text = linkTarget(*target);
            }
            if (target && isRegularFile(*target))
                append(found, link.name, *target, maxBytes);
        }
        return found;
    }

private:
    struct Entry
    {
        QByteArray name;
        sqfs_u16 type = 0;
        sqfs_u64 ref = 0;
    };

    // The folder's next entry, while the image's budget of entries lasts.
    bool next(sqfs_readdir_state_t &listing, Entry &entry)
    {
        if (m_entriesLeft <= 0)
            return false;
        --m_entriesLeft;
        sqfs_dir_entry_t *raw = nullptr;
        if (sqfs_meta_reader_readdir(m_folders.get(), &listing, &raw, nullptr, &entry.ref) != 0)
            return false;
        const std::unique_ptr<sqfs_dir_entry_t, Free> held(raw);
        entry.name = QByteArray(reinterpret_cast<const char *>(held->name), qsizetype(held->size) + 1);
        entry.type = held->type;
        return true;
    }

    std::optional<sqfs_u64> entryRef(const sqfs_inode_generic_t &folder, const QByteArray &name)
    {
        sqfs_readdir_state_t listing{};
        if (name.isEmpty() || sqfs_readdir_state_init(&listing, &m_super, &folder) != 0)
            return std::nullopt;
        Entry entry;
        while (next(listing, entry)) {
            if (entry.name == name)
                return entry.ref;
            // A listing is sorted by name.
            if (entry.name > name)
                break;
        }
        return std::nullopt;
    }

    Inode inodeAt(sqfs_u64 ref)
    {
        const sqfs_u64 block = ref >> 16;
        const size_t offset = size_t(ref & 0xFFFF);
        const std::optional<sqfs_u64> claimed = claimedBytes(block, offset);
        if (!claimed || *claimed > MaxInodeBytes || *claimed > m_inodeBytesLeft)
            return nullptr;
        m_inodeBytesLeft -= *claimed;
        sqfs_inode_generic_t *inode = nullptr;
        if (sqfs_meta_reader_read_inode(m_inodes.get(), &m_super, block, offset, &inode) != 0)
            return nullptr;
        return Inode(inode);
    }

    // What the inode at block and offset of the inode table claims of its own data, which the library allocates
    // before reading it: a file's list of block sizes, a link's target, a folder's index.
    std::optional<sqfs_u64> claimedBytes(sqfs_u64 block, size_t offset)
    {
        sqfs_meta_reader_t *reader = m_inodes.get();
        sqfs_inode_t common{};
        if (block >= m_super.directory_table_start - m_super.inode_table_start || offset >= SQFS_META_BLOCK_SIZE
            || sqfs_meta_reader_seek(reader, m_super.inode_table_start + block, offset) != 0
            || !readMeta(reader, common))
            return std::nullopt;
        // One 32-bit size for each block, at most one more than the file's whole blocks.
        const auto blockList = [this](sqfs_u64 size) { return (size / m_super.block_size + 1) * sizeof(sqfs_u32); };
        switch (qFromLittleEndian(common.type)) {
        case SQFS_INODE_FILE: {
            sqfs_inode_file_t file{};
            return readMeta(reader, file) ? std::optional(blockList(qFromLittleEndian(file.file_size))) : std::nullopt;
        }
        case SQFS_INODE_EXT_FILE: {
            sqfs_inode_file_ext_t file{};
            return readMeta(reader, file) ? std::optional(blockList(qFromLittleEndian(file.file_size))) : std::nullopt;
        }
        case SQFS_INODE_SLINK:
        case SQFS_INODE_EXT_SLINK: {
            sqfs_inode_slink_t link{};
            return readMeta(reader, link) ? std::optional(sqfs_u64(qFromLittleEndian(link.target_size)) + 1)
                                          : std::nullopt;
        }
        case SQFS_INODE_EXT_DIR:
            return indexBytes(reader);
        default:
            return 0;
        }
    }

    // An extended folder inode's index: entries of a header and a name, each allocated as its header says.
    // Counted up to the first entry past MaxInodeBytes.
    static std::optional<sqfs_u64> indexBytes(sqfs_meta_reader_t *reader)
    {
        sqfs_inode_dir_ext_t folder{};
        if (!readMeta(reader, folder))
            return std::nullopt;
        sqfs_u64 claimed = 0;
        if (qFromLittleEndian(folder.size) == 0)
            return claimed;
        char skipped[256];
        for (int i = 0; i < qFromLittleEndian(folder.inodex_count) && claimed <= MaxInodeBytes; ++i) {
            sqfs_dir_index_t entry{};
            if (!readMeta(reader, entry))
                return std::nullopt;
            sqfs_u64 name = sqfs_u64(qFromLittleEndian(entry.size)) + 1;
            claimed += sizeof(entry) + name;
            for (; name > 0 && claimed <= MaxInodeBytes; name -= std::min<sqfs_u64>(name, sizeof(skipped))) {
                if (sqfs_meta_reader_read(reader, skipped, size_t(std::min<sqfs_u64>(name, sizeof(skipped)))) != 0)
                    return std::nullopt;
            }
        }
        return claimed;
    }

    void append(QList<AppImageContents::File> &found, const QByteArray &name, const sqfs_inode_generic_t &inode,
                qint64 maxBytes)
    {
        sqfs_u64 size = 0;
        if (sqfs_inode_get_file_size(&inode, &size) != 0 || size > sqfs_u64(std::min(maxBytes, m_bytesLeft)))
            return;
        m_bytesLeft -= qint64(size);
        QByteArray data(qsizetype(size), Qt::Uninitialized);
        if (size > 0 && sqfs_data_reader_read(m_data.get(), &inode, 0, data.data(), sqfs_u32(size)) != sqfs_s32(size))
            return;
        found.append({QString::fromUtf8(name), data});
    }

    const sqfs_super_t &m_super;
    std::unique_ptr<sqfs_meta_reader_t, Destroy> m_inodes;
    std::unique_ptr<sqfs_meta_reader_t, Destroy> m_folders;
    std::unique_ptr<sqfs_data_reader_t, Destroy> m_data;
    int m_entriesLeft = MaxEntriesRead;
    sqfs_u64 m_inodeBytesLeft = MaxInodeBytesRead;
    qint64 m_bytesLeft = AppImageContents::MaxReadBytes;
};

} // namespace

std::optional<quint64> AppImageContents::imageOffset(const QByteArray &header)
{
    if (header.size() < ElfHeaderBytes
        || !header.startsWith("\x7f"
                              "ELF"))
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
    const FileDescriptor file(::open(FileName::encode(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file.isOpen())
        return std::nullopt;
    const int descriptor = file.get();
    struct stat status
    {
    };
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
    if (sqfs_super_read(&super, &image.base) != 0 || super.bytes_used > image.size)
        return std::nullopt;
    const std::optional<sqfs_u64> directoryEnd = directoryTableEnd(super);
    if (!directoryEnd)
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

    ImageReader reader(super, *directoryEnd, compressor.get(), &image.base);
    const Inode root = reader.root();
    if (!root || !isFolder(*root))
        return std::nullopt;
    AppImageContents contents;
    contents.desktopEntries =
        reader.files(*root, *root, QByteArray(), QByteArrayLiteral(".desktop"), MaxDesktopEntryBytes);
    for (const char *folder : {"usr/share/metainfo", "usr/share/appdata"}) {
        if (const Inode found = reader.find(*root, QByteArray(folder)); found && isFolder(*found)) {
            contents.metainfoFiles.append(
                reader.files(*root, *found, QByteArray(folder), QByteArrayLiteral(".xml"), MaxMetainfoBytes));
            if (contents.metainfoFiles.size() > MaxFilesOfAKind)
                contents.metainfoFiles.resize(MaxFilesOfAKind);
        }
    }
    return contents;
}
