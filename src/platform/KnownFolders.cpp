/*
 * Works out a Linux user's home and XDG folders from an environment map. fromEnvironment copies
 * the process environment into that map. It takes home from HOME or the password database, and
 * each XDG base folder from its variable when absolute, else from its default under home. It then
 * gets the user folders by parsing user-dirs.dirs in the config home. The static path helpers
 * compare paths as text so that nested or repeated folders can be dropped before measuring.
 */
#include "KnownFolders.h"

#include "platform/FileName.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

// The process environment as NAME=value C strings, ended by a null pointer; the parameterless
// fromEnvironment walks it.
extern char **environ;

namespace {

QString passwdHome()
{
    // sysconf may give -1 when no limit is known, so the buffer starts at 16384 bytes. On each
    // ERANGE it doubles (16384, 32768, ... up to 1048576) and then stops. Any failure, a missing
    // entry or a non-absolute pw_dir gives "/".
    long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(hint > 0 ? hint : 16384));
    struct passwd entry {};
    struct passwd *found = nullptr;
    int error = 0;
    // A large entry (a long GECOS field, say) needs a larger buffer; ERANGE says so.
    while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE
           && buffer.size() < 1024 * 1024)
        buffer.resize(buffer.size() * 2);
    if (error == 0 && found && found->pw_dir && found->pw_dir[0] == '/')
        return FileName::decode(QByteArray(found->pw_dir));
    return QStringLiteral("/");
}

QString clean(const QString &path)
{
    return QDir::cleanPath(path);
}

// An XDG base variable counts only when it is an absolute path.
QString baseFolder(const KnownFolders::Environment &environment, const char *name, const QString &fallback)
{
    // A missing, empty or relative value such as "cache" falls back to the default. cleanPath
    // turns "/tmp//c/" into "/tmp/c".
    const QByteArray value = environment.value(QByteArray(name));
    if (value.startsWith('/'))
        return clean(FileName::decode(value));
    return fallback;
}

const char *xdgKey(KnownFolders::UserFolder folder)
{
    // Each key is the NAME part of XDG_<NAME>_DIR, as parseUserDirs stores it.
    switch (folder) {
    case KnownFolders::UserFolder::Desktop: return "DESKTOP";
    case KnownFolders::UserFolder::Documents: return "DOCUMENTS";
    case KnownFolders::UserFolder::Download: return "DOWNLOAD";
    case KnownFolders::UserFolder::Music: return "MUSIC";
    case KnownFolders::UserFolder::Pictures: return "PICTURES";
    case KnownFolders::UserFolder::Videos: return "VIDEOS";
    }
    // No parsed entry has an empty key, so an out-of-range value makes userFolder fall back to
    // home plus the English name.
    return "";
}

bool isFolder(const QString &path)
{
    struct stat status {};
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(FileName::encode(path).constData(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

QString KnownFolders::homeFrom(const QByteArray &homeVariable)
{
    QString home = homeVariable.isEmpty() ? passwdHome() : FileName::decode(homeVariable);
    // Only a trailing slash triggers cleaning, and "/" itself is kept: "/home/ann/" becomes
    // "/home/ann".
    if (home.size() > 1 && home.endsWith(QLatin1Char('/')))
        home = clean(home);
    return home;
}

QString KnownFolders::userHome()
{
    return homeFrom(qgetenv("HOME"));
}

KnownFolders KnownFolders::fromEnvironment()
{
    Environment environment;
    for (char **entry = environ; entry && *entry; ++entry) {
        const QByteArray line(*entry);
        const qsizetype equals = line.indexOf('=');
        // Entries with no '=' or an empty name are skipped. A name seen twice keeps its later
        // value, because insert replaces.
        if (equals > 0)
            environment.insert(line.left(equals), line.mid(equals + 1));
    }
    return fromEnvironment(environment);
}

KnownFolders KnownFolders::fromEnvironment(const Environment &environment)
{
    KnownFolders folders;
    folders.m_home = homeFrom(environment.value(QByteArrayLiteral("HOME")));

    const QString &h = folders.m_home;
    // With home "/" the prefix is empty, so the defaults become "/.cache" and so on rather than
    // "//.cache".
    const QString prefix = h == QLatin1String("/") ? QString() : h;
    folders.m_cacheHome = baseFolder(environment, "XDG_CACHE_HOME", prefix + QStringLiteral("/.cache"));
    folders.m_configHome = baseFolder(environment, "XDG_CONFIG_HOME", prefix + QStringLiteral("/.config"));
    folders.m_dataHome = baseFolder(environment, "XDG_DATA_HOME", prefix + QStringLiteral("/.local/share"));
    folders.m_stateHome = baseFolder(environment, "XDG_STATE_HOME", prefix + QStringLiteral("/.local/state"));

    QFile file(folders.m_configHome + QStringLiteral("/user-dirs.dirs"));
    // The file is a few hundred bytes; anything huge is not a real one.
    if (file.open(QIODevice::ReadOnly) && file.size() < 1024 * 1024)
        folders.m_userDirs = parseUserDirs(file.read(1024 * 1024), h);
    return folders;
}

QMap<QString, QString> KnownFolders::parseUserDirs(const QByteArray &text, const QString &home)
{
    QMap<QString, QString> result;
    const QString prefix = home == QLatin1String("/") ? QString() : home;
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        QByteArray value = line.mid(equals + 1).trimmed();
        // "XDG_" and "_DIR" take 8 bytes, so a key of 8 or fewer has no NAME and is skipped.
        if (!key.startsWith("XDG_") || !key.endsWith("_DIR") || key.size() <= 8)
            continue;
        // The value is one double-quoted shell word, "$HOME/..." or "/...", as a shell sourcing the file reads
        // it: "$HOME" counts only unescaped, a backslash takes the next byte as it is, and the word ends at
        // the first unescaped quote, after which only a comment may follow.
        if (!value.startsWith('"'))
            continue;
        bool relative = false;
        qsizetype from = 1;
        // "$HOME" counts only directly after the opening quote; elsewhere a '$' ends the word
        // unclosed.
        if (value.mid(1, 5) == "$HOME") {
            relative = true;
            from = 6;
        }
        QByteArray unescaped;
        bool closed = false;
        qsizetype i = from;
        for (; i < value.size(); ++i) {
            // A lone backslash as the last byte fails this test and reaches the expansion branch,
            // so the word stays unclosed and the line is skipped.
            if (value[i] == '\\' && i + 1 < value.size()) {
                unescaped.append(value[++i]);
            } else if (value[i] == '"') {
                closed = true;
                break;
            } else if (value[i] == '$' || value[i] == '`' || value[i] == '\\') {
                // Another expansion: not a path this file can hold.
                break;
            } else {
                unescaped.append(value[i]);
            }
        }
        // For example, XDG_MUSIC_DIR="$HOME/My\"Music" # note yields the unescaped text /My"Music
        // and the rest "# note", so the line is accepted.
        const QByteArray rest = closed ? value.mid(i + 1).trimmed() : QByteArray();
        if (!closed || !(rest.isEmpty() || rest.startsWith('#')))
            continue;

        QString path;
        // "$HOME" alone gives home. "$HOMEfoo" leaves "foo", which does not start with '/', so
        // that line is dropped, as is any relative text.
        if (relative && unescaped.isEmpty())
            path = home;
        else if (relative && unescaped.startsWith('/'))
            path = prefix + FileName::decode(unescaped);
        else if (!relative && unescaped.startsWith('/'))
            path = FileName::decode(unescaped);
        else
            continue;
        // For example, "XDG_DOWNLOAD_DIR" has 16 bytes, so mid(4, 8) gives "DOWNLOAD", matching
        // xdgKey.
        result.insert(QString::fromLatin1(key.mid(4, key.size() - 8)), clean(path));
    }
    return result;
}

QString KnownFolders::englishName(UserFolder folder)
{
    switch (folder) {
    case UserFolder::Desktop: return QStringLiteral("Desktop");
    case UserFolder::Documents: return QStringLiteral("Documents");
    case UserFolder::Download: return QStringLiteral("Downloads");
    case UserFolder::Music: return QStringLiteral("Music");
    case UserFolder::Pictures: return QStringLiteral("Pictures");
    case UserFolder::Videos: return QStringLiteral("Videos");
    }
    return QString();
}

QString KnownFolders::userFolder(UserFolder folder) const
{
    const QString path = m_userDirs.value(QString::fromLatin1(xdgKey(folder)));
    // An entry pointing at home means "disabled" to the desktop; we still want a real folder for the row.
    if (path.isEmpty() || path == m_home)
        return (m_home == QLatin1String("/") ? QString() : m_home) + QLatin1Char('/') + englishName(folder);
    return path;
}

QStringList KnownFolders::appDataFolders() const
{
    return {m_cacheHome, m_configHome, m_dataHome, m_stateHome};
}

QStringList KnownFolders::installedSoftwareFolders() const
{
    // Flatpak keeps a user's installation in $XDG_DATA_HOME/flatpak (~/.local/share/flatpak by default).
    return {QStringLiteral("/usr"), QStringLiteral("/opt"), QStringLiteral("/var/lib/flatpak"),
            m_dataHome + QStringLiteral("/flatpak"), QStringLiteral("/var/lib/snapd/snaps")};
}

QString KnownFolders::homeTrash() const
{
    return m_dataHome + QStringLiteral("/Trash");
}

QString KnownFolders::homeTrashFiles() const
{
    return homeTrash() + QStringLiteral("/files");
}

bool KnownFolders::isSameOrInside(const QString &path, const QString &base)
{
    if (base.isEmpty() || path.isEmpty())
        return false;
    if (path == base)
        return true;
    if (base == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // Since path is not base but starts with it, path is longer and at(base.size()) exists. With
    // base "/home/a", "/home/a/b" matches and "/home/ab" does not.
    return path.startsWith(base) && path.at(base.size()) == QLatin1Char('/');
}

QStringList KnownFolders::notInside(const QStringList &paths, const QStringList &taken)
{
    QStringList result;
    // Each path is checked against every entry of taken, in the order paths are given.
    for (const QString &path : paths) {
        bool inside = false;
        for (const QString &other : taken) {
            if (isSameOrInside(path, other)) {
                inside = true;
                break;
            }
        }
        if (!inside)
            result.append(path);
    }
    return result;
}

QStringList KnownFolders::withoutOverlaps(const QStringList &paths)
{
    QStringList kept;
    for (const QString &path : paths) {
        // A missing path, a non-folder, or one stat cannot reach is dropped before any overlap
        // check.
        if (!isFolder(path))
            continue;
        bool covered = false;
        // Only paths already kept are checked, so the caller's order decides: with "/a" listed
        // before "/a/b", only "/a" stays.
        for (const QString &other : kept) {
            if (isSameOrInside(path, other)) {
                covered = true;
                break;
            }
        }
        if (!covered)
            kept.append(path);
    }
    return kept;
}
