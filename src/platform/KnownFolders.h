#pragma once

// The folders of a Linux home that the program measures and tidies: the XDG user folders from
// user-dirs.dirs, the application-data folders, the installed-software folders and the home Trash.
// A plain value; fromEnvironment() reads the process environment, tests pass their own.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

class KnownFolders
{
public:
    enum class UserFolder { Desktop, Documents, Download, Music, Pictures, Videos };

    // The variables it reads; a missing key counts as unset.
    using Environment = QMap<QByteArray, QByteArray>;

    // HOME unset or empty: the user's home from the password database.
    static KnownFolders fromEnvironment();
    static KnownFolders fromEnvironment(const Environment &environment);

    QString home() const { return m_home; }
    // The home alone, without reading user-dirs.dirs: $HOME, or the password database's entry when HOME is
    // unset or empty. No trailing "/".
    static QString userHome();

    // From $XDG_CONFIG_HOME/user-dirs.dirs; an entry missing, malformed or equal to home gives
    // home + the English name ("Desktop", "Documents", "Downloads", "Music", "Pictures", "Videos").
    QString userFolder(UserFolder folder) const;
    static QString englishName(UserFolder folder);

    // Each $XDG_*_HOME only when absolute, else its default under home.
    QString cacheHome() const { return m_cacheHome; }
    QString configHome() const { return m_configHome; }
    QString dataHome() const { return m_dataHome; }
    QString stateHome() const { return m_stateHome; }

    // Cache, config, data, state, in that order (whether they exist or not).
    QStringList appDataFolders() const;

    // /usr, /opt, /var/lib/flatpak, $XDG_DATA_HOME/flatpak, /var/lib/snapd/snaps (whether they exist or not).
    QStringList installedSoftwareFolders() const;

    // $XDG_DATA_HOME/Trash and its files/ folder.
    QString homeTrash() const;
    QString homeTrashFiles() const;

    // Keeps of the paths only those that exist as folders (links followed) and that no earlier kept path
    // equals or contains, so one folder is never measured twice. Order is kept.
    static QStringList withoutOverlaps(const QStringList &paths);
    // Drops from paths every one equal to or inside any of taken; the rest in order.
    static QStringList notInside(const QStringList &paths, const QStringList &taken);
    // Whether path is base or lies inside it, by path text (no link resolution).
    static bool isSameOrInside(const QString &path, const QString &base);

    // Parses user-dirs.dirs text: XDG_<NAME>_DIR="$HOME/..." or an absolute path. Returns NAME → path for the
    // entries that parse; others are left out.
    static QMap<QString, QString> parseUserDirs(const QByteArray &text, const QString &home);

private:
    static QString homeFrom(const QByteArray &homeVariable);

    QString m_home;
    QString m_cacheHome;
    QString m_configHome;
    QString m_dataHome;
    QString m_stateHome;
    QMap<QString, QString> m_userDirs;
};
