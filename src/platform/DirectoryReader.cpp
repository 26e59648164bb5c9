#include "DirectoryReader.h"

#include "platform/DirectoryStream.h"

#include <limits>

std::optional<QList<DirectoryEntry>> DirectoryReader::read(const QString &folder, bool includeDotNames,
                                                           const std::function<bool()> &stopped)
{
    DirectoryStream stream(folder, includeDotNames, stopped);
    if (!stream.isOpen())
        return std::nullopt;
    QList<DirectoryEntry> entries = stream.next(std::numeric_limits<qsizetype>::max());
    if (stream.wasStopped())
        return std::nullopt;
    return entries;
}
