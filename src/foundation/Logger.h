#pragma once

// One log handle: a category of the program's log ("General", "Cleanup", ...) over the log sink.
// Immutable; usable from any thread.

#include <QString>

class Logger
{
public:
    explicit Logger(const QString &category);

    const QString &category() const { return m_category; }

    void info(const QString &text) const;
    void error(const QString &text) const;

private:
    QString m_category;
};
