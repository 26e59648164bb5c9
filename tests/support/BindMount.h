#pragma once

// A bind mount of a folder onto another for one test, taken away (lazily, so a walk still inside cannot hold it) when
// the object goes. Declare it after the fixture tree it mounts into, so it goes first.

#include <QString>

class BindMount
{
public:
    BindMount(const QString &folder, const QString &onto);
    ~BindMount();
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;

    bool isMounted() const { return m_mounted; }
    // Why the mount failed, for a skip message.
    QString error() const { return m_error; }

private:
    QString m_onto;
    bool m_mounted = false;
    QString m_error;
};
