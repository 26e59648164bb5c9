#pragma once

// A temporary home for Smart Cleanup tests that measure and move for real: HOME and the XDG folders point into a
// FixtureTree, the Trash is the program's own (the home Trash in the tree, a mount's own Trash at its top) and sizes
// come from the real size walk. A MountedFolder puts a fresh tmpfs, or a bind mount of another folder, on a folder of
// it for the length of a test; without the right to mount it mounts nothing and says why, so the test can skip.
// Everything is put back when it goes out of scope.

#include "DuReference.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestSettings.h"

#include "cleanup/CleaningRun.h"
#include "cleanup/CleanupCategory.h"
#include "cleanup/CleanupCategoryScan.h"
#include "platform/FileName.h"
#include "platform/KnownFolders.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

// Each relative path below folder.
inline QStringList inside(const QString &folder, const QStringList &relative)
{
    QStringList paths;
    for (const QString &each : relative)
        paths.append(folder + u'/' + each);
    return paths;
}

// The entries' paths, sorted.
inline QStringList pathsOf(const QList<CleanupPreviewEntry> &entries)
{
    QStringList paths;
    for (const CleanupPreviewEntry &entry : entries)
        paths.append(entry.path);
    paths.sort();
    return paths;
}

struct RealCleanupHome
{
    TestSettings settings;
    FixtureTree tree;
    ScopedEnvironment environment;
    QDateTime now = QDateTime::currentDateTimeUtc();

    RealCleanupHome()
    {
        environment.set("HOME", FileName::encode(tree.root()));
        environment.set("XDG_CACHE_HOME", FileName::encode(tree.path(".cache")));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(".config")));
        setDataHome(".local/share");
        tree.folder(".cache");
        tree.folder(".config");
    }

    // Puts the home Trash at relative/Trash.
    void setDataHome(const QString &relative)
    {
        m_dataHome = relative;
        environment.set("XDG_DATA_HOME", FileName::encode(tree.path(relative)));
        tree.folder(relative + "/Trash/files");
        tree.folder(relative + "/Trash/info");
    }

    QString path(const QString &relative) const { return tree.path(relative); }
    QString trashFiles() const { return tree.path(m_dataHome + "/Trash/files"); }
    QString trashInfo() const { return tree.path(m_dataHome + "/Trash/info"); }

    QList<CleanupCategory> scan() const
    {
        return CleanupCategory::buildDefaults(KnownFolders::fromEnvironment(), trashFiles(), now);
    }
    std::optional<CleanupCategory> row(const QString &id) const
    {
        for (const CleanupCategory &category : scan()) {
            if (category.id == id)
                return category;
        }
        return std::nullopt;
    }
    QList<CleanupPreviewEntry> preview(const CleanupCategory &category) const
    {
        return CleanupCategory::scanSpecial(category, now);
    }
    // Cleans the categories as the page does once they are ticked: Old Downloads with every listed file chosen, the
    // others whole, but a category given chosen paths with only those.
    CleaningRun::Result clean(const QList<CleanupCategory> &categories,
                              const QHash<QString, QStringList> &chosen = {}) const
    {
        CleaningRun::Snapshot snapshot;
        for (CleanupCategory category : categories) {
            category.checked = true;
            snapshot.categories.append(category);
            if (category.isOldDownloads() || chosen.contains(category.id)) {
                const QList<CleanupPreviewEntry> listed = preview(category);
                snapshot.previews.insert(category.id, listed);
                for (const CleanupPreviewEntry &entry : listed) {
                    if (!chosen.contains(category.id) || chosen.value(category.id).contains(entry.path))
                        snapshot.chosenPaths[category.id].insert(entry.path);
                }
            }
        }
        snapshot.trashFiles = trashFiles();
        snapshot.trashInfo = trashInfo();
        return CleaningRun::run(snapshot);
    }

    static bool setModified(const QString &path, const QDateTime &when) { return FixtureTree::setModified(path, when); }
    // Every entry of a folder, by full path; names in except left out.
    static QStringList entriesOf(const QString &folder, const QStringList &except = {})
    {
        QStringList paths;
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &name : names) {
            if (!except.contains(name))
                paths.append(folder + u'/' + name);
        }
        return paths;
    }
    // Whether nothing but folders lies at or below path: moved, it counts nothing.
    static bool holdsOnlyFolders(const QString &path)
    {
        if (!QFileInfo(path).isDir() || QFileInfo(path).isSymLink())
            return false;
        QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry(it.next());
            if (!entry.isDir() || entry.isSymLink())
                return false;
        }
        return true;
    }
    // The messages of the items a run left, for a failure's text.
    static QByteArray failures(const CleaningRun::Result &result)
    {
        QByteArray text;
        for (const CleaningRun::ItemOutcome &outcome : result.outcomes) {
            if (!outcome.ok)
                text += (outcome.path + ": " + outcome.message + "; ").toUtf8();
        }
        return text;
    }

private:
    QString m_dataHome;
};

class MountedFolder
{
public:
    // A fresh tmpfs on at.
    explicit MountedFolder(const QString &at)
        : m_at(FileName::encode(at))
    {
        note(::mount("quillmere-test", m_at.constData(), "tmpfs", 0, "size=64m"));
    }
    // from, seen at at as well.
    MountedFolder(const QString &from, const QString &at)
        : m_at(FileName::encode(at))
    {
        note(::mount(FileName::encode(from).constData(), m_at.constData(), nullptr, MS_BIND, nullptr));
    }
    ~MountedFolder()
    {
        if (m_mounted)
            ::umount2(m_at.constData(), MNT_DETACH);
    }
    MountedFolder(const MountedFolder &) = delete;
    MountedFolder &operator=(const MountedFolder &) = delete;

    bool isMounted() const { return m_mounted; }
    QByteArray why() const { return "cannot mount here: " + m_why; }

private:
    void note(int result)
    {
        m_mounted = result == 0;
        if (!m_mounted)
            m_why = std::strerror(errno);
    }

    QByteArray m_at;
    bool m_mounted = false;
    QByteArray m_why;
};
