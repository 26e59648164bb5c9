/*
 * Keeps the visited folders and an index into them; back and forward move only the index, while
 * visit trims and appends.
 */
#include "BrowserHistory.h"

void BrowserHistory::visit(const QString &path)
{
    // After going back, say to index 1 of [a, b, c], the resize keeps [a, b] before the new path
    // is added.
    if (m_index < m_paths.size() - 1)
        m_paths.resize(m_index + 1);
    if (m_paths.isEmpty() || m_paths.constLast() != path) {
        m_paths.append(path);
        m_index = int(m_paths.size()) - 1;
    }
}

std::optional<QString> BrowserHistory::back()
{
    if (!canGoBack())
        return std::nullopt;
    --m_index;
    return m_paths.at(m_index);
}

std::optional<QString> BrowserHistory::forward()
{
    if (!canGoForward())
        return std::nullopt;
    ++m_index;
    return m_paths.at(m_index);
}
