#pragma once

// The applications of one Flatpak installation read from disk ($XDG_DATA_HOME/flatpak for the user,
// /var/lib/flatpak for the system): app/ID/current → ARCH/BRANCH, whose "active" link names the
// deployed commit folder. Links are read as text and must have exactly that form, so nothing found here
// lies outside the installation's own app/ID folder. Keeps no state; safe from any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct FlatpakDeployment {
    QString id;
    QString arch;
    QString branch;
    QString path; // ROOT/app/ID/ARCH/BRANCH/COMMIT, a folder
};

// What listing one installation found. An installation that exists but cannot be read leaves open which
// apps it holds: error says so, and its apps are not "none".
struct FlatpakListing {
    QList<FlatpakDeployment> apps;
    // Valid ids in the listing whose deployment could not be read (not merely absent): installed, for all
    // anyone can tell.
    QStringList unreadableIds;
    // errno of the failed listing of ROOT/app; 0 when it was read or does not exist (nothing installed).
    int error = 0;

    bool isReadable() const { return error == 0; }
};

class FlatpakInstallation
{
public:
    // Flatpak's own rule for application ids: at most 255 characters, at least 3 dot-separated
    // elements of ASCII letters, digits and "_" (a "-" only in the last one), none starting with a digit.
    // Such an id is always one safe path component.
    static bool isValidId(const QString &id);
    // An arch or branch name: ASCII letters, digits, "_", "-" and ".", not starting with "." or "-".
    static bool isValidRefPart(const QString &part);
    // "app/ID/ARCH/BRANCH", the name Flatpak knows the deployment by; empty when a part is not valid.
    static QString ref(const FlatpakDeployment &app);

    // The deployed apps, in listing order; entries that are not valid ids or have no active deployment
    // are left out. Nothing for a missing root.
    static QList<FlatpakDeployment> apps(const QString &root);
    // The same, telling a missing or empty installation apart from one that cannot be read. An installation not
    // there because its disk is not mounted (PathReach over mountFolders) cannot be read: ENOMEDIUM. A declared
    // one (configuredInstallations) is there by the system's word: its folder missing, it cannot be read either
    // (ENOENT), never empty.
    static FlatpakListing list(const QString &root, const QStringList &mountFolders = {}, bool declared = false);
    // The deployment of id; nothing when it is not deployed or cannot be read, and then error (when given) is the
    // errno of a look that failed, 0 when none did.
    static std::optional<FlatpakDeployment> app(const QString &root, const QString &id, int *error = nullptr);
    // Whether the installation can be looked at now: 0, or the errno list() gives one that cannot be (ENOMEDIUM for
    // a disk that is not mounted). Only an installation that can be looked at tells that an app is not there.
    static int reach(const QString &root, const QStringList &mountFolders = {}, bool declared = false);

    // Inside a deployment.
    static QString desktopFile(const FlatpakDeployment &app);
    // The metainfo candidates, in the order they are tried.
    static QStringList metainfoFiles(const FlatpakDeployment &app);
    static QString iconsFolder(const FlatpakDeployment &app);
    // The installation's exported desktop entries.
    static QString exportedApplications(const QString &root);

    // A further system installation Flatpak's configuration names: its [Installation "NAME"] and its Path=.
    struct Declared
    {
        QString name;
        QString path;

        bool operator==(const Declared &other) const = default;
    };
    // Every installation the "*.conf" files in folder (/etc/flatpak/installations.d) declare with an absolute path, in
    // the order of the files' names, as written: a path or a name may come twice.
    static QList<Declared> declarations(const QString &folder);
    // The further system installations of those files, each path once under the first name given it.
    static QList<Declared> configuredInstallations(const QString &folder);
};
