#pragma once

// The history file's text: a JSON array of entries, newest first, each object with its keys sorted,
// two-space indentation, "key" : value, "/" escaped and whole-second UTC times. Qt's own indented
// output differs, so the writer is ours; reading goes through QJsonDocument and checks every field,
// accepting a file whole or not at all. Stateless; safe from any thread.

#include "foundation/HistoryEntry.h"

#include <QByteArray>
#include <QList>
#include <QString>

class HistoryJson
{
public:
    // Fails (returns false, error says why) only for an entry the format cannot hold: a null id or a
    // time outside the years 1 to 9999.
    static bool encode(const QList<HistoryEntry> &entries, QByteArray *text, QString *error);

    // All or nothing: any bad member of any entry rejects the whole text. Accepts exactly what encode()
    // can write back (no nil id, no time outside the years 1 to 9999 in UTC).
    static bool decode(const QByteArray &text, QList<HistoryEntry> *entries, QString *error);
    // One entry of the array, the index-th (for the error), as decode() reads it.
    static bool decodeEntry(const QByteArray &objectText, qsizetype index, HistoryEntry *entry, QString *error);

    // "2024-05-01T10:00:00Z"; the fraction of a second is dropped.
    static QString timestampText(const QDateTime &timestamp);
    static QString idText(const QUuid &id);
};
