#pragma once

// A figure of this process from /proc/self/status, in kB: VmHWM (the most it has held), VmRSS (what it holds now).
// -1 when it cannot be read.

#include <QByteArray>
#include <QFile>

inline qint64 processStatusKib(const QByteArray &name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
