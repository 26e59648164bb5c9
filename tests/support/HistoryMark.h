#pragma once

// A mark at the newest entry of the shared history, to see what a run records after it. The history may drop entries
// whose file a finished test removed, so neither a count nor a position tells what is new.

#include "foundation/HistoryEntry.h"

#include <QList>
#include <QUuid>

class HistoryMark
{
public:
    HistoryMark();

    // The entries recorded since the mark, newest first.
    QList<HistoryEntry> newer() const;

private:
    QUuid m_newest;
};
