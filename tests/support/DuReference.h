#pragma once

// The system's `du` as the reference the program's in-process sizes are checked against.

#include <QList>
#include <QString>
#include <QStringList>

namespace DuReference {

// What one `du -sk` of the paths prints, each total in bytes, in order; empty when du cannot run. The paths reach du as
// raw bytes, whatever they hold.
QList<qint64> sizes(const QStringList &paths);
// `du -sk` of one path in bytes; -1 when du gives nothing.
qint64 size(const QString &path);
// What one `du -sk` of the paths prints, added up: a file with names under two of them counts once.
qint64 total(const QStringList &paths);
// The bytes of the blocks one item holds itself (a folder without what is inside it), as du counts them.
qint64 ownBlocks(const QString &path);
// What the program shows for a path: size(), but 0 for a folder with no entries.
qint64 shownSize(const QString &path);
// Bytes rounded up to whole KiB, as `du -sk` prints them.
qint64 kibibytes(qint64 bytes);

} // namespace DuReference
