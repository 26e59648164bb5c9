#pragma once

// The folders an App Manager removal changes, which its run names so that no other run works in them meanwhile:
// those holding the app and its ticked items. Plain functions of the values given.

#include "apps/GhostApp.h"
#include "apps/RealInstalledApp.h"

#include <QList>
#include <QStringList>

class RemovalFolders
{
public:
    // The one holding the app (a Flatpak app's whole installation, which `flatpak uninstall` changes) and those
    // holding its ticked items, added to folders.
    static void addUninstall(const RealInstalledApp &app, const QList<AssociatedFile> &files, QStringList &folders);
    // Those holding the ticked files of the ticked groups.
    static QStringList ofGhosts(const QList<GhostApp> &ghosts);
};
