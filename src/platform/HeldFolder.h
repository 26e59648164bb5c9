#pragma once

// A folder held by an O_PATH descriptor, with its real path now: a plain path opened without passing any
// link is its own real path; otherwise the kernel names the folder (two calls, where realpath() would look
// at each component). Closed when destroyed; one thread at a time.

#include "platform/FileDescriptor.h"

#include <QByteArray>

class HeldFolder
{
public:
    explicit HeldFolder(const QByteArray &folder);
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    int descriptor() const { return m_descriptor.get(); }
    const QByteArray &path() const { return m_path; }
    int error() const { return m_error; } // 0 when held with its path

    // The real path of folder; empty, with errno set, when it cannot be found.
    static QByteArray canonicalPath(const QByteArray &folder);

private:
    FileDescriptor m_descriptor;
    QByteArray m_path;
    int m_error = 0;
};
