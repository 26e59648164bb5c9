#pragma once

// The words the File Browser and Search use for an item: its kind, its exact byte count and how long ago
// a date was.

#include "foundation/FileItem.h"

#include <QDateTime>
#include <QString>

class FileItemTexts
{
public:
    FileItemTexts() = delete;

    static QString kindName(const FileItem &item);
    static QString exactByteCount(qint64 bytes);
    // Whole calendar days from date to now, in words; 365 days and more give the short date.
    static QString relativeDate(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime());
    // Whole days elapsed from date to now on the local calendar (23 hours is 0); negative for a future date.
    static qint64 wholeDaysElapsed(const QDateTime &date, const QDateTime &now);
};
