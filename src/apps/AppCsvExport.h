#pragma once

// The App Manager's two CSV files: the installed applications and the ghost files, one file per row.
// Written whole through a temporary file beside the target, checked and synced before it takes the target's
// name, so a failed write (a full disk) leaves an earlier export as it was. A new file is made as the user's umask
// makes files; one written over keeps its mode and group.

#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace AppCsvExport {

// Quoted when it holds a comma, a double quote, a line feed or a carriage return.
QString field(const QString &value);
QByteArray installedCsv(const QList<RealInstalledApp> &apps, const QDateTime &now);
QByteArray ghostCsv(const QList<GhostApp> &ghosts);
// The reason when the file could not be written ("Couldn't write PATH: the system's reason"); nothing on
// success.
std::optional<QString> write(const QString &path, const QByteArray &contents);

} // namespace AppCsvExport
