#pragma once

// Which application bundles are installed, by bundle identifier: every ".app" folder under the
// application roots at any depth (bundles nested in bundles too), read once when the index is built.
// Symbolic links are never followed. A plain value; build it on a worker, then query from any thread.

#include <QHash>
#include <QString>
#include <QStringList>

class InstalledBundleIndex
{
public:
    static InstalledBundleIndex build(const QStringList &roots);

    // The bundle paths registered for the identifier (exact text).
    QStringList paths(const QString &identifier) const { return m_paths.value(identifier); }
    // True when at least one registered path still names an item.
    bool isInstalled(const QString &identifier) const;

    void add(const QString &identifier, const QString &bundlePath);

private:
    void walk(const QString &folder);

    QHash<QString, QStringList> m_paths;
};
