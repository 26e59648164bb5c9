#pragma once

// Counts the regular files at most three levels below a folder, at most 10000, through the one shell
// command the program runs: `find` piped into `head` and `wc`, the path single-quoted for the shell.
// `find` prints one line per file rather than its name, so a name with a line break counts once.
// Blocking; any thread. The process carries the caller's tag, so the scan's stop ends it.

#include "platform/ProcessRunner.h"

#include <QByteArray>
#include <QString>

class CleanupFileCounter
{
public:
    static constexpr int Limit = 10000;

    static qint64 count(const QString &path, const ProcessTag &tag = {});

    // "find '<path>' -maxdepth 3 -type f -printf '.\n' 2>/dev/null | head -10000 | wc -l", each "'"
    // written as "'\''".
    static QString command(const QString &path);
    // Trimmed UTF-8 decimal with an optional sign; anything else gives 0.
    static qint64 parseCount(const QByteArray &output);
};
