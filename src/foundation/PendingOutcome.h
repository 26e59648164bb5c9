#pragma once

// A run's outcome from its end until a page has shown it: pages built afresh read it, and the page that
// showed it (or had it dismissed) lets it go. A later run's outcome replaces it. Plain value; GUI thread.

#include <QtGlobal>

#include <optional>
#include <utility>

template<typename T>
class PendingOutcome
{
public:
    // Returns the outcome's serial: what a page acknowledges once it has shown it.
    quint64 set(T value)
    {
        m_value = std::move(value);
        return ++m_serial;
    }
    bool isPending() const { return m_value.has_value(); }
    const std::optional<T> &value() const { return m_value; }
    quint64 serial() const { return m_serial; }
    // Only the outcome that was shown goes: a newer one stays for the next page.
    bool acknowledge(quint64 serial)
    {
        if (!m_value || serial != m_serial)
            return false;
        m_value.reset();
        return true;
    }
    void clear() { m_value.reset(); }

private:
    std::optional<T> m_value;
    quint64 m_serial = 0;
};
