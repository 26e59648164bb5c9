#pragma once

// Lists one folder a part at a time: readdir on the raw bytes, one no-follow status per entry, the folder's path of
// any length. A folder of a million entries is never held whole by the reader, so its caller keeps only what it
// makes of each part (DirectoryReader reads it whole the same way). One thread at a time; any thread.

#include "platform/DirectoryReader.h"
#include "platform/FolderStream.h"

#include <QList>
#include <QString>

#include <functional>

class DirectoryStream
{
public:
    // Opens folder; names starting with "." are left out unless includeDotNames. stopped, when given, is asked while
    // it waits for a descriptor and as it reads.
    DirectoryStream(const QString &folder, bool includeDotNames, std::function<bool()> stopped = {});

    // False when the folder could not be opened: it has no entries to give.
    bool isOpen() const { return m_stream.isOpen(); }
    // The next entries, at most max of them, in the file system's order; empty once every entry was given, or once
    // stopped() answered true.
    QList<DirectoryEntry> next(qsizetype max);
    bool atEnd() const { return m_atEnd; }
    // True once stopped() answered true: what was given is not the whole folder.
    bool wasStopped() const { return m_wasStopped; }

private:
    FolderStream m_stream;
    bool m_includeDotNames;
    std::function<bool()> m_stopped;
    bool m_atEnd = false;
    bool m_wasStopped = false;
};
