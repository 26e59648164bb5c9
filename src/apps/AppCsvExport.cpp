/*
 * Builds the App Manager's two CSV exports as UTF-8 bytes and writes them. installedCsv and
 * ghostCsv put every text value through field and write sizes as plain byte counts. write hands
 * the bytes to FileReplacer, which reports a failure as a reason.
 */
#include "AppCsvExport.h"

#include "apps/AppService.h"
#include "platform/FileReplacer.h"

#include <algorithm>

namespace AppCsvExport {

QString field(const QString &value)
{
    static const QString special = QStringLiteral(",\"\n\r");
    // A value with none of the four characters is returned as it is, an empty one included;
    // otherwise quotes are doubled and the whole is quoted: Foo, "Pro" gives "Foo, ""Pro""".
    if (std::none_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); }))
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QByteArray installedCsv(const QList<RealInstalledApp> &apps, const QDateTime &now)
{
    QString text = QStringLiteral("Name,Version,Bundle ID,App Size,Cache Size,Support Size,Preferences Size,"
                                  "Container Size,Total Size,Last Used,Path\n");
    for (const RealInstalledApp &app : apps) {
        // Numbers need no quoting. The fields follow the header's column order, so a new column
        // changes both.
        const QStringList fields{field(app.name),
                                 field(app.version),
                                 field(app.bundleID),
                                 QString::number(app.size),
                                 QString::number(app.cacheSize),
                                 QString::number(app.supportSize),
                                 QString::number(app.preferencesSize),
                                 QString::number(app.containerSize),
                                 QString::number(app.totalSize()),
                                 field(AppService::relativeDateText(app.lastUsed, now)),
                                 field(app.path)};
        // Each row ends with a line feed, the last one too.
        text += fields.join(u',') + u'\n';
    }
    return text.toUtf8();
}

QByteArray ghostCsv(const QList<GhostApp> &ghosts)
{
    QString text = QStringLiteral("App Name,Bundle ID,Category,Size,File Path\n");
    for (const GhostApp &ghost : ghosts) {
        // One row per associated file, with the app's name and bundle ID repeated; a ghost with no
        // files gives no row.
        for (const AssociatedFile &file : ghost.files) {
            const QStringList fields{field(ghost.inferredName), field(ghost.bundleID), field(file.category),
                                     QString::number(file.size), field(file.path)};
            text += fields.join(u',') + u'\n';
        }
    }
    return text.toUtf8();
}

std::optional<QString> write(const QString &path, const QByteArray &contents)
{
    QString reason;
    // The user's document: a new one is made as the user's other files are.
    if (!FileReplacer::replace(path, contents, &reason, FileReplacer::Sync::Durable, FileReplacer::NewFile::Document))
        return reason;
    return std::nullopt;
}

} // namespace AppCsvExport
