/*
 * Gives the built-in places and keeps the user's bookmarked paths. The built-in list is made up on
 * each call from the environment's known folders, plus two entries added only when a test shows
 * their folder exists. The user's list lives in m_paths. add and remove write it to the settings
 * store at once, and load replaces it only when the stored value is a string list.
 */
#include "BrowserBookmarks.h"

#include "foundation/FileSystemService.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/KnownFolders.h"
#include "platform/SettingsStore.h"
#include "platform/UrlOpener.h"

QList<BuiltinBookmark> BrowserBookmarks::builtin()
{
    // Read from the environment on every call; nothing is cached between calls.
    const KnownFolders folders = KnownFolders::fromEnvironment();
    const QString home = folders.home();
    using Folder = KnownFolders::UserFolder;
    QList<BuiltinBookmark> places{
        {QStringLiteral("Home"), QStringLiteral("house.fill"), home},
        {QStringLiteral("Desktop"), QStringLiteral("desktopcomputer"), folders.userFolder(Folder::Desktop)},
        {QStringLiteral("Documents"), QStringLiteral("doc.fill"), folders.userFolder(Folder::Documents)},
        {QStringLiteral("Downloads"), QStringLiteral("arrow.down.circle.fill"), folders.userFolder(Folder::Download)},
        {QStringLiteral("Pictures"), QStringLiteral("photo.fill"), folders.userFolder(Folder::Pictures)},
        {QStringLiteral("Music"), QStringLiteral("music.note"), folders.userFolder(Folder::Music)},
        {QStringLiteral("Videos"), QStringLiteral("film.fill"), folders.userFolder(Folder::Videos)},
    };
    // Like the cloud folder: only where the system has one.
    const QString applications = QStringLiteral("/Applications");
    // Checked on every call, so the entry appears or disappears as the folder comes and goes.
    if (FileStatus::of(applications).exists)
        places.append({QStringLiteral("Applications"), QStringLiteral("app.fill"), applications});
    // Built under the home folder, so each user's own cloud folder is the one tested.
    const QString cloudDrive = home + QStringLiteral("/Library/Mobile Documents/com~apple~CloudDocs");
    if (FileStatus::of(cloudDrive).exists)
        places.append({QStringLiteral("iCloud Drive"), QStringLiteral("icloud.fill"), cloudDrive});
    return places;
}

QString BrowserBookmarks::name(const QString &path)
{
    return FileSystemService::lastPathComponent(path);
}

void BrowserBookmarks::reveal(const QString &path)
{
    // The path is turned into a file URL before it is handed to the opener.
    UrlOpener::instance().open(FileName::toFileUrl(path));
}

bool BrowserBookmarks::load()
{
    const QVariant stored = SettingsStore::instance().value(Setting);
    // A missing setting, or a value of another type, leaves m_paths untouched and returns false.
    if (stored.typeId() != QMetaType::QStringList)
        return false;
    m_paths = stored.toStringList();
    return true;
}

void BrowserBookmarks::save() const
{
    SettingsStore::instance().setStringList(Setting, m_paths);
}

bool BrowserBookmarks::add(const QString &path)
{
    // The comparison is on the exact text, so "/a" and "/a/" count as two different bookmarks.
    if (m_paths.contains(path))
        return false;
    m_paths.append(path);
    save();
    return true;
}

void BrowserBookmarks::remove(const QString &path)
{
    // Every copy of the path is removed, and the list is saved even when nothing matched.
    m_paths.removeAll(path);
    save();
}
