#pragma once

// A temporary home for Smart Cleanup tests: HOME and the XDG folders point into a FixtureTree, the
// Trash is a FakeTrash over home/.local/share/Trash that really moves, `du` is a FakeSizeProbe.
// Everything is put back when it goes out of scope.

#include "FakeSizeProbe.h"
#include "FakeTrash.h"
#include "FixtureTree.h"
#include "ScopedEnvironment.h"
#include "TestSettings.h"

#include "cleanup/CleanupCategory.h"
#include "platform/FileName.h"
#include "platform/KnownFolders.h"

#include <QDateTime>

#include <sys/stat.h>
#include <utime.h>

struct CleanupHome {
    TestSettings settings;
    FixtureTree tree;
    ScopedEnvironment environment;
    FakeTrash trash;
    FakeSizeProbe sizes;

    CleanupHome()
    {
        environment.set("HOME", FileName::encode(tree.root()));
        environment.set("XDG_CACHE_HOME", FileName::encode(tree.path(".cache")));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(".config")));
        environment.set("XDG_DATA_HOME", FileName::encode(tree.path(".local/share")));
        tree.folder(".cache");
        tree.folder(".config");
        tree.folder(".local/share/Trash/files");
        tree.folder(".local/share/Trash/info");
        trash.setTrashFolder(tree.path(".local/share/Trash"));
    }

    QString path(const QString &relative) const { return tree.path(relative); }
    QString trashFiles() const { return tree.path(".local/share/Trash/files"); }
    KnownFolders folders() const { return KnownFolders::fromEnvironment(); }

    static QStringList idsOf(const QList<CleanupCategory> &categories)
    {
        QStringList ids;
        for (const CleanupCategory &category : categories)
            ids.append(category.id);
        return ids;
    }

    static bool setModified(const QString &path, const QDateTime &when)
    {
        struct utimbuf times {};
        times.actime = time_t(when.toSecsSinceEpoch());
        times.modtime = time_t(when.toSecsSinceEpoch());
        return ::utime(FileName::encode(path).constData(), &times) == 0;
    }
};
