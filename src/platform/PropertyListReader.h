#pragma once

// Reads the text values of a property list file (XML or binary), such as a bundle's Info.plist.
// Keeps no state; safe from any thread.

#include <QHash>
#include <QString>

#include <optional>

class PropertyListReader
{
public:
    // A larger file is taken as unreadable instead of filling memory.
    static constexpr qint64 MaxFileBytes = qint64(1) << 20;

    // The top-level dictionary's text values by key; values of other types are left out. Nothing when
    // the file is not a regular file, is too large, or does not decode to a dictionary.
    static std::optional<QHash<QString, QString>> readStrings(const QString &path);
    // The same for bytes already in memory.
    static std::optional<QHash<QString, QString>> parseStrings(const QByteArray &data);
};
