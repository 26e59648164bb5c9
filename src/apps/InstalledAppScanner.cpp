#include "apps/InstalledAppScanner.h"

#include "apps/AppBundle.h"
#include "apps/GhostRules.h"
#include "apps/ItemSizes.h"
#include "apps/SaturatingSum.h"
#include "platform/DirectoryReader.h"
#include "platform/FileStatus.h"

#include <QSet>

#include <algorithm>

namespace {

const QString EmDash = QStringLiteral("\u2014");

} // namespace

QList<QString> InstalledAppScanner::findAppBundles(const QString &folder, int depth)
{
    QList<QString> bundles;
    // Dot names too: a bundle named ".Hidden.app" in a root is still a bundle.
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, true);
    if (!entries)
        return bundles;
    for (const DirectoryEntry &entry : *entries) {
        const QString path = folder + u'/' + entry.name;
        if (entry.name.endsWith(QLatin1String(".app"))) {
            bundles.append(path);
            continue;
        }
        if (depth > 0 || entry.name.startsWith(u'.'))
            continue;
        const bool isFolder = entry.status.isDirectory()
            || (entry.status.kind == FileStatus::Kind::SymbolicLink && FileStatus::ofTarget(path).isDirectory());
        if (isFolder)
            bundles.append(findAppBundles(path, depth + 1));
    }
    return bundles;
}

QList<InstalledAppScanner::LibraryRow> InstalledAppScanner::libraryRows(const QString &home, const QString &name,
                                                                        const QString &bundleID)
{
    const QString library = home + QLatin1String("/Library/");
    const bool idUsable = GhostRules::isPathComponent(bundleID);
    const bool nameUsable = GhostRules::isPathComponent(name);
    struct Row {
        bool usable;
        QString path;
        const char *category;
        SizeField field;
    };
    const Row table[] = {
        {idUsable, library + QLatin1String("Caches/") + bundleID, "Cache", SizeField::Cache},
        {idUsable, library + QLatin1String("Preferences/") + bundleID + QLatin1String(".plist"), "Preferences",
         SizeField::Preferences},
        {nameUsable, library + QLatin1String("Application Support/") + name, "Support", SizeField::Support},
        {idUsable, library + QLatin1String("Application Support/") + bundleID, "Support", SizeField::Support},
        {idUsable, library + QLatin1String("Containers/") + bundleID, "Container", SizeField::Container},
        {idUsable, library + QLatin1String("Group Containers/") + bundleID, "Container", SizeField::Container},
        {idUsable, library + QLatin1String("Saved Application State/") + bundleID + QLatin1String(".savedState"),
         "Other", SizeField::None},
        {idUsable, library + QLatin1String("HTTPStorages/") + bundleID, "Other", SizeField::None},
        {idUsable, library + QLatin1String("WebKit/") + bundleID, "Other", SizeField::None},
    };
    QList<LibraryRow> rows;
    QSet<QString> seen;
    for (const Row &row : table) {
        if (!row.usable || seen.contains(row.path))
            continue;
        seen.insert(row.path);
        rows.append({row.path, QLatin1String(row.category), row.field, row.field == SizeField::Preferences});
    }
    return rows;
}

RealInstalledApp InstalledAppScanner::readApp(const AppBundle &bundle, const QString &home, ItemSizes &sizes)
{
    const QString bundlePath = bundle.path();
    RealInstalledApp app;
    app.id = QUuid::createUuid();
    app.path = bundlePath;
    app.name = bundle.displayName();
    app.version = bundle.value(QStringLiteral("CFBundleShortVersionString")).value_or(EmDash);
    app.bundleID = bundle.identifier().value_or(QStringLiteral("unknown"));
    app.size = sizes.size(bundlePath);
    app.icon = bundle.loadIcon();

    for (const LibraryRow &row : libraryRows(home, app.name, app.bundleID)) {
        const FileStatus status = FileStatus::of(row.path);
        if (!status.exists)
            continue;
        const qint64 size = row.measuredByAttributes ? status.size : sizes.librarySize(row.path, status.isDirectory());
        switch (row.field) {
        case SizeField::Cache:
            app.cacheSize = size;
            break;
        case SizeField::Preferences:
            app.preferencesSize = std::max<qint64>(size, 0);
            break;
        case SizeField::Support:
            app.supportSize = saturatingAdd(app.supportSize, size);
            break;
        case SizeField::Container:
            app.containerSize = saturatingAdd(app.containerSize, size);
            break;
        case SizeField::None:
            break;
        }
        if (size >= 1)
            app.associatedFiles.append(AssociatedFile::make(row.path, row.category, size, ItemIdentity::from(status)));
    }

    const FileStatus bundleStatus = FileStatus::of(bundlePath);
    if (bundleStatus.exists && bundleStatus.modified.isValid())
        app.lastUsed = bundleStatus.modified;
    app.identity = ItemIdentity::from(bundleStatus);
    return app;
}

QList<RealInstalledApp> InstalledAppScanner::scan(const QStringList &roots, const QString &home, quint64 job,
                                                  const std::atomic<bool> &stop)
{
    QList<AppBundle> bundles;
    for (const QString &root : roots) {
        for (const QString &path : findAppBundles(root, 0)) {
            if (std::optional<AppBundle> bundle = AppBundle::open(path))
                bundles.append(std::move(*bundle));
        }
    }

    // Everything the loop below measures, in one batch.
    ItemSizes sizes(job);
    QStringList measured;
    for (const AppBundle &bundle : std::as_const(bundles)) {
        measured.append(bundle.path());
        const QString bundleID = bundle.identifier().value_or(QStringLiteral("unknown"));
        for (const LibraryRow &row : libraryRows(home, bundle.displayName(), bundleID)) {
            if (!row.measuredByAttributes && FileStatus::of(row.path).exists)
                measured.append(row.path);
        }
    }
    if (!stop.load())
        sizes.prefetch(measured);

    QList<RealInstalledApp> apps;
    for (const AppBundle &bundle : std::as_const(bundles)) {
        if (stop.load())
            break;
        RealInstalledApp app = readApp(bundle, home, sizes);
        // A stop during its probes left zeros in its sizes: those are no result.
        if (stop.load())
            break;
        apps.append(std::move(app));
    }
    std::stable_sort(apps.begin(), apps.end(),
                     [](const RealInstalledApp &a, const RealInstalledApp &b) { return a.size > b.size; });
    return apps;
}
