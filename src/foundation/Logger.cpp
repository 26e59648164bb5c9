/*
 * Each call passes its text, this logger's category and the level to the shared log sink.
 */
#include "Logger.h"

#include "platform/LogSink.h"

Logger::Logger(const QString &category)
    : m_category(category)
{
}

void Logger::info(const QString &text) const
{
    LogSink::instance().write(LogLevel::Info, m_category, text);
}

void Logger::error(const QString &text) const
{
    LogSink::instance().write(LogLevel::Error, m_category, text);
}
