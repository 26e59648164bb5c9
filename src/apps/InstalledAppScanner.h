#pragma once

// The inventory scan's body: finds the ".app" bundles under the roots, reads each one's Info values,
// icon and size, and measures its Library items under home. Runs synchronously on its worker and
// reads no shared state; the stop flag is the only thing another thread touches.

#include "apps/RealInstalledApp.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <atomic>

class AppBundle;
class ItemSizes;

class InstalledAppScanner
{
public:
    // Bundles directly in folder and, while depth is 0 or less, in its non-hidden sub-folders, in
    // listing order; a name ending in ".app" is taken without looking into it.
    static QList<QString> findAppBundles(const QString &folder, int depth);

    // Stops before the next bundle once stop is set and returns what it has, sorted by bundle size,
    // larger first (stable).
    static QList<RealInstalledApp> scan(const QStringList &roots, const QString &home, quint64 job,
                                        const std::atomic<bool> &stop);

    // The Library rows of one application, in table order: (path, category, size field) with the
    // rows whose name or identifier cannot be one path component left out, and a folder reached by two
    // rows listed once.
    enum class SizeField { Cache, Preferences, Support, Container, None };
    struct LibraryRow {
        QString path;
        QString category;
        SizeField field;
        bool measuredByAttributes; // the preferences file: its size attribute, no walk
    };
    static QList<LibraryRow> libraryRows(const QString &home, const QString &name, const QString &bundleID);

    static RealInstalledApp readApp(const AppBundle &bundle, const QString &home, ItemSizes &sizes);
};
