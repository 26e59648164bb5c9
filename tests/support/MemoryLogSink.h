#pragma once

// A log sink for tests: keeps every line in memory. Thread-safe, since services log from workers.

#include "platform/LogSink.h"

#include <QList>
#include <QMutex>

class MemoryLogSink : public LogSink
{
public:
    struct Line {
        LogLevel level = LogLevel::Info;
        QString category;
        QString text;

        bool operator==(const Line &other) const = default;
    };

    // Installs itself as LogSink::instance() for its lifetime.
    MemoryLogSink();
    ~MemoryLogSink() override;

    void write(LogLevel level, const QString &category, const QString &text) override;

    QList<Line> lines() const;
    void clear();
    // True when some line, read as "[Category] text", holds the substring.
    bool contains(const QString &substring) const;
    // The text of the last line logged under category; empty when there is none.
    QString lastText(const QString &category) const;

private:
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};
