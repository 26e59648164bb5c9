/*
 * Filters with a case-insensitive substring test, then orders what is left. Every sort is stable,
 * so rows that compare equal keep the service's order. The category helpers map four fixed names
 * to a symbol and a colour, and give any other name a folder in blue.
 */
#include "AppListFilter.h"

#include "foundation/Theme.h"

#include <algorithm>

namespace AppListFilter {

namespace {

// An empty search text matches every value.
bool holds(const QString &value, const QString &text)
{
    return text.isEmpty() || value.contains(text, Qt::CaseInsensitive);
}

} // namespace

QList<RealInstalledApp> filteredApps(const QList<RealInstalledApp> &apps, const QString &text,
                                     AppManagerController::SortOption order)
{
    QList<RealInstalledApp> rows;
    rows.reserve(apps.size());
    for (const RealInstalledApp &app : apps) {
        if (holds(app.name, text))
            rows.append(app);
    }
    switch (order) {
    case AppManagerController::SortOption::Name: {
        // Code points of the composed form, not UTF-16 units and not the locale's collation.
        QList<std::pair<QList<uint>, qsizetype>> keys;
        keys.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            keys.append({rows.at(i).name.normalized(QString::NormalizationForm_C).toUcs4(), i});
        // Each key pairs the name's code points with its row index. Comparing code points puts
        // every upper-case Latin letter before the lower-case ones, so "Zoom" sorts ahead of
        // "alpha".
        std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        QList<RealInstalledApp> sorted;
        sorted.reserve(rows.size());
        for (const auto &key : keys)
            sorted.append(rows.at(key.second));
        // Returns here because the order is held in keys, not in rows.
        return sorted;
    }
    case AppManagerController::SortOption::Size:
        // Largest size first; equal sizes keep their filtered order.
        std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.size > b.size; });
        break;
    case AppManagerController::SortOption::LastUsed:
        // Apps with a last use come first, newest first, and those without one go last. Tracing
        // the cases: a set and b unset gives true; both unset gives false, so they keep their
        // order; a unset and b set gives false.
        std::stable_sort(rows.begin(), rows.end(), [](const RealInstalledApp &a, const RealInstalledApp &b) {
            if (!b.lastUsed)
                return a.lastUsed.has_value();
            return a.lastUsed && *a.lastUsed > *b.lastUsed;
        });
        break;
    }
    return rows;
}

QList<GhostApp> filteredGhosts(const QList<GhostApp> &ghosts, const QString &text)
{
    // With no text the whole list is returned, and the copy loop is skipped.
    if (text.isEmpty())
        return ghosts;
    QList<GhostApp> rows;
    for (const GhostApp &ghost : ghosts) {
        if (holds(ghost.inferredName, text) || holds(ghost.bundleID, text))
            rows.append(ghost);
    }
    return rows;
}

QString sortTitle(AppManagerController::SortOption order)
{
    switch (order) {
    case AppManagerController::SortOption::Name:
        return QStringLiteral("Name");
    case AppManagerController::SortOption::Size:
        return QStringLiteral("Size");
    case AppManagerController::SortOption::LastUsed:
        // Last Used, and any value outside the three cases, fall through to the return below.
        break;
    }
    return QStringLiteral("Last Used");
}

QString categoryIcon(const QString &category)
{
    if (category == QLatin1String("Cache"))
        return QStringLiteral("archivebox.fill");
    if (category == QLatin1String("Preferences"))
        return QStringLiteral("gearshape.fill");
    if (category == QLatin1String("Support"))
        return QStringLiteral("doc.fill");
    if (category == QLatin1String("Container"))
        return QStringLiteral("shippingbox.fill");
    return QStringLiteral("folder.fill");
}

QColor categoryColor(const QString &category)
{
    if (category == QLatin1String("Cache"))
        return Theme::orange();
    if (category == QLatin1String("Preferences"))
        return Theme::textMuted();
    if (category == QLatin1String("Support"))
        return Theme::purple();
    if (category == QLatin1String("Container"))
        return Theme::green();
    return Theme::blue();
}

} // namespace AppListFilter
