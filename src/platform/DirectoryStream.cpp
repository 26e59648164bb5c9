/*
 * Opens a folder the same way DirectoryReader::read does, but keeps the FolderStream in the object
 * so that next() can hand out its entries in batches of at most max. m_atEnd turns true at the end
 * of the listing, on a stop, or at once when the open failed; after that next() gives nothing.
 */
#include "DirectoryStream.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileName.h"
#include "platform/LongPath.h"

#include <cstring>
#include <fcntl.h>

DirectoryStream::DirectoryStream(const QString &folder, bool includeDotNames, std::function<bool()> stopped)
    : m_includeDotNames(includeDotNames)
    , m_stopped(std::move(stopped))
{
    const QByteArray path = FileName::encode(folder);
    const auto open = [&path] { return LongPath::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    // Out of descriptors says nothing about the folder: wait for one rather than give it no entries.
    m_stream =
        FolderStream(m_stopped ? DescriptorBudget::openWaiting(open, m_stopped) : DescriptorBudget::openWaiting(open));
    // A folder that could not be opened counts as read to the end, so the first next() already
    // gives nothing.
    m_atEnd = !m_stream.isOpen();
}

QList<DirectoryEntry> DirectoryStream::next(qsizetype max)
{
    QList<DirectoryEntry> entries;
    while (!m_atEnd && entries.size() < max) {
        // The check comes before each readdir. A stop drops only this call's batch; entries given
        // out earlier stay with the caller.
        if (m_stopped && m_stopped()) {
            m_atEnd = true;
            m_wasStopped = true;
            return {};
        }
        const dirent *entry = m_stream.next();
        // With three entries and max 2, the first call gives two. The second gives one and sets
        // m_atEnd when readdir runs out. Skipped dot names do not count toward max.
        if (!entry) {
            m_atEnd = true;
            break;
        }
        const char *name = entry->d_name;
        if (name[0] == '.') {
            if (!m_includeDotNames)
                continue;
            if (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))
                continue;
        }
        entries.append(
            {FileName::decode(name, qsizetype(std::strlen(name))), FileStatus::at(m_stream.descriptor(), name)});
    }
    return entries;
}
