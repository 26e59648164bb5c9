#pragma once

// The rows the App Manager page lists: the service's records filtered by the search text and, for the
// installed applications, put in the chosen order; and the symbol and colour of a file category.

#include "apps/AppManagerController.h"

#include <QColor>
#include <QList>
#include <QString>

namespace AppListFilter {

// Names holding text (case-insensitive, taken literally and untrimmed), then a stable sort.
QList<RealInstalledApp> filteredApps(const QList<RealInstalledApp> &apps, const QString &text,
                                     AppManagerController::SortOption order);
// Inferred names or bundle IDs holding text, in the service's order.
QList<GhostApp> filteredGhosts(const QList<GhostApp> &ghosts, const QString &text);

QString sortTitle(AppManagerController::SortOption order);
QString categoryIcon(const QString &category);
QColor categoryColor(const QString &category);

} // namespace AppListFilter
