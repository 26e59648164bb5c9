/*
 * Opens the folder by its encoded path, waiting through descriptor shortages, and reads all its
 * entries into one list. Each name is decoded, and each status is taken relative to the open
 * folder's descriptor.
 */
#include "DirectoryReader.h"

#include "platform/DescriptorBudget.h"
#include "platform/FileName.h"
#include "platform/FolderStream.h"
#include "platform/LongPath.h"

#include <cstring>
#include <fcntl.h>

std::optional<QList<DirectoryEntry>> DirectoryReader::read(const QString &folder, bool includeDotNames,
                                                           const std::function<bool()> &stopped)
{
    const QByteArray path = FileName::encode(folder);
    const auto open = [&path] { return LongPath::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); };
    // Out of descriptors says nothing about the folder: wait for one rather than give it no entries.
    FolderStream directory(stopped ? DescriptorBudget::openWaiting(open, stopped)
                                   : DescriptorBudget::openWaiting(open));
    if (!directory.isOpen())
        return std::nullopt;

    QList<DirectoryEntry> entries;
    while (const dirent *entry = directory.next()) {
        // A stop midway drops the part already read, so a caller never takes part of a folder for
        // all of it.
        if (stopped && stopped())
            return std::nullopt;
        const char *name = entry->d_name;
        if (name[0] == '.') {
            if (!includeDotNames)
                continue;
            // With dot names included, only "." and ".." are still skipped.
            if (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))
                continue;
        }
        entries.append(
            {FileName::decode(name, qsizetype(std::strlen(name))), FileStatus::at(directory.descriptor(), name)});
    }
    return entries;
}
