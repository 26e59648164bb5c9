/*
 * Builds the temporary home. failing is made on the tree's disk folder, HOME points into the tree,
 * and the XDG variables are unset so their defaults follow that HOME.
 */
#include "FailingHome.h"

#include "platform/FileName.h"

FailingHome::FailingHome(FailingFolder::Cause cause)
    : failing(cause, tree.path(QStringLiteral("disk")))
{
    environment.set("HOME", FileName::encode(tree.folder(QStringLiteral("home"))));
    for (const char *name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        environment.set(name, std::nullopt);
}

QString FailingHome::item(const QString &name, qint64 size)
{
    return tree.file(QStringLiteral("disk/items/") + name, size);
}
