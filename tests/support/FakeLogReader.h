#pragma once

// A log reader for tests: answers every read with a set result and records the hours asked for.

#include "platform/LogReader.h"

#include <QList>
#include <QMutex>

class FakeLogReader : public LogReader
{
public:
    // Installs itself as LogReader::instance() for its lifetime.
    FakeLogReader();
    ~FakeLogReader() override;

    // The answer to every read; by default launched with no text.
    void setResult(const LogReadResult &result);
    QList<int> requestedHours() const;

    LogReadResult readRecent(int hours) override;

private:
    mutable QMutex m_mutex;
    LogReadResult m_result;
    QList<int> m_requestedHours;
};
