#pragma once

// The history file's text read a piece at a time, one entry after another, so that a long file never sits in memory
// whole: the array's members are found by their brackets and each is read as HistoryJson reads an entry. Accepts
// what HistoryJson::decode() accepts, and like it all or nothing: a fault anywhere makes the whole text unreadable.
// Stateless; any thread.

#include "foundation/HistoryEntry.h"

#include <QString>

#include <functional>

class QIODevice;

class HistoryJsonStream
{
public:
    // Hands each entry to take in the text's order; false with the reason in error at the first fault, after which
    // what take was given is to be dropped.
    static bool decode(QIODevice &device, const std::function<void(HistoryEntry &&)> &take, QString *error);
};
