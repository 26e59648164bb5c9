#pragma once

// Lists one folder with readdir on its raw bytes, so no name is lost to decoding, and takes one
// no-follow status per entry; the folder's path may be of any length. Runs on the caller's thread; safe from many
// threads at once.

#include "platform/FileStatus.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

struct DirectoryEntry
{
    QString name; // decoded with FileName
    FileStatus status;
};
Q_DECLARE_TYPEINFO(DirectoryEntry, Q_RELOCATABLE_TYPE);

class DirectoryReader
{
public:
    // The entries in the file system's order, without "." and "..". Names starting with "." are left
    // out (and never looked at) unless includeDotNames. Nothing when the folder cannot be opened; while the
    // process is out of descriptors it waits for one (see DescriptorBudget). stopped, when given, is asked as
    // it reads: once it answers true the reading ends and gives nothing, so a folder of a million entries
    // does not hold up a stop.
    static std::optional<QList<DirectoryEntry>> read(const QString &folder, bool includeDotNames,
                                                     const std::function<bool()> &stopped = {});
};
