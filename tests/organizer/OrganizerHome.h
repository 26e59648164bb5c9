#pragma once

// A fixture home for organizer tests: user-dirs.dirs names Dl, Pics, Docs, Tunes and Vids as the
// DOWNLOAD, PICTURES, DOCUMENTS, MUSIC and VIDEOS folders; HOME and XDG_CONFIG_HOME point into it for
// the object's lifetime. Only Dl exists at first.

#include "FixtureTree.h"
#include "ScopedEnvironment.h"

#include "platform/FileName.h"

class OrganizerHome
{
public:
    OrganizerHome()
    {
        tree.file(QStringLiteral(".config/user-dirs.dirs"),
                  QByteArray("XDG_DOWNLOAD_DIR=\"$HOME/Dl\"\nXDG_PICTURES_DIR=\"$HOME/Pics\"\n"
                             "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n"
                             "XDG_VIDEOS_DIR=\"$HOME/Vids\"\n"));
        tree.folder(QStringLiteral("Dl"));
        environment.set("HOME", FileName::encode(tree.root()));
        environment.set("XDG_CONFIG_HOME", FileName::encode(tree.path(QStringLiteral(".config"))));
    }

    QString home() const { return tree.root(); }
    QString path(const QString &relative) const { return tree.path(relative); }
    // A file of the download folder.
    QString download(const QString &name, qint64 size = 1) { return tree.file(QStringLiteral("Dl/") + name, size); }

    FixtureTree tree;
    ScopedEnvironment environment;
};
