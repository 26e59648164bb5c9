/*
 * Collects log lines in a mutex-guarded list while installed as the log sink; write may be called
 * from any thread, and the readers copy or scan the list under the same lock.
 */
#include "MemoryLogSink.h"

#include "PoolJobs.h"

MemoryLogSink::MemoryLogSink()
{
    LogSink::setInstance(this);
}

MemoryLogSink::~MemoryLogSink()
{
    // Pool jobs are awaited first so that none of them writes to this sink while it is being
    // uninstalled or after it is destroyed.
    PoolJobs::waitForAll();
    LogSink::setInstance(nullptr);
}

void MemoryLogSink::write(LogLevel level, const QString &category, const QString &text)
{
    QMutexLocker locker(&m_mutex);
    m_lines.append({level, category, text});
}

QList<MemoryLogSink::Line> MemoryLogSink::lines() const
{
    QMutexLocker locker(&m_mutex);
    return m_lines;
}

void MemoryLogSink::clear()
{
    QMutexLocker locker(&m_mutex);
    m_lines.clear();
}

bool MemoryLogSink::contains(const QString &substring) const
{
    QMutexLocker locker(&m_mutex);
    for (const Line &line : m_lines) {
        // Each line is matched as "[category] text", so a substring may span both parts: "[Scan]
        // done" matches category Scan with text starting "done".
        if ((QLatin1Char('[') + line.category + QLatin1String("] ") + line.text).contains(substring))
            return true;
    }
    return false;
}

QString MemoryLogSink::lastText(const QString &category) const
{
    QMutexLocker locker(&m_mutex);
    for (auto line = m_lines.crbegin(); line != m_lines.crend(); ++line) {
        if (line->category == category)
            return line->text;
    }
    return {};
}
