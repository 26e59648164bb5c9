#pragma once

// One installed application as the inventory found it (an ".app" bundle, a Flatpak app or an AppImage),
// with its data items. A plain value.

#include "apps/AssociatedFile.h"
#include "platform/ItemIdentity.h"
#include "platform/MountedPlace.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

struct RealInstalledApp
{
    enum class Kind { Bundle, Flatpak, AppImage };

    QUuid id;
    QString name;
    QString version;
    qint64 size = 0;
    QString bundleID;
    QString path; // the bundle, the Flatpak app's deployment folder or the AppImage file
    QImage icon; // null when the bundle has none that can be read
    std::optional<QDateTime> lastUsed;
    qint64 cacheSize = 0;
    qint64 preferencesSize = 0;
    qint64 supportSize = 0;
    qint64 containerSize = 0;
    QList<AssociatedFile> associatedFiles;
    bool selected = false;
    ItemIdentity identity; // the bundle folder, deployment folder or AppImage file as scanned
    Kind kind = Kind::Bundle;
    // A Flatpak app of a system-wide installation: the system's own or a further one the system declares.
    bool systemInstallation = false;
    QString installation; // a Flatpak app's installation folder
    QString installationName; // a declared installation's name (flatpak --installation=NAME); empty otherwise
    // The mount that showed its place when it was scanned (a Flatpak app's installation, else its bundle or file):
    // gone or replaced since, the place cannot be reached. None when it could not be told.
    std::optional<MountedPlace> placeMount;
    QStringList categories; // from its desktop entry
    // Every name and id it goes by besides name and bundleID: its launchers', its programs', those in its image.
    QStringList ownNames;
    QStringList ownIds;

    bool isFlatpak() const { return kind == Kind::Flatpak; }
    // The folder "Open App" shows: the bundle or deployment itself, or the folder holding the AppImage.
    QString folder() const;
    // The folder a person knows the app to be in: a Flatpak app's installation, else the folder holding
    // the bundle or AppImage.
    QString installedIn() const;

    // The bundle and the four Library sizes, saturating at the 64-bit maximum.
    qint64 totalSize() const;
};
