/*
 * Collects the folders holding an app and its ticked items; entries are appended without checking
 * for duplicates.
 */
#include "apps/RemovalFolders.h"

#include <QFileInfo>

namespace {

QString folderHolding(const QString &path)
{
    // QFileInfo::path() of "/opt/apps/Foo.AppImage" is "/opt/apps".
    return QFileInfo(path).path();
}

} // namespace

void RemovalFolders::addUninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files, QStringList &folders)
{
    // A Flatpak app with a known installation adds that folder itself, not its parent.
    folders.append(app.isFlatpak() && !app.installation.isEmpty() ? app.installation : folderHolding(app.path));
    for (const AssociatedFile &file : files) {
        if (file.selected)
            folders.append(folderHolding(file.path));
    }
}

QStringList RemovalFolders::ofGhosts(const QList<GhostApp> &ghosts)
{
    QStringList folders;
    for (const GhostApp &ghost : ghosts) {
        // Files of an unticked group are skipped even when they are ticked themselves.
        if (!ghost.selected)
            continue;
        for (const AssociatedFile &file : ghost.files) {
            if (file.selected)
                folders.append(folderHolding(file.path));
        }
    }
    return folders;
}
