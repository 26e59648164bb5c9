#pragma once

// Sets or unsets environment variables for one test and puts every one back when it goes out of scope.

#include <QByteArray>
#include <QMap>

#include <optional>

class ScopedEnvironment
{
public:
    ScopedEnvironment() = default;
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

    // nullopt unsets the variable.
    void set(const QByteArray &name, const std::optional<QByteArray> &value);

private:
    QMap<QByteArray, std::optional<QByteArray>> m_saved;
};
