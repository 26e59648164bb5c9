#pragma once

// The nine pages in catalogue order, their titles, page keys and sidebar sections.

#include <QList>
#include <QString>

#include <optional>

enum class SidebarSection { Navigation, Tools, Apps };

enum class SidebarItem {
    Dashboard,
    FileBrowser,
    Search,
    DiskAnalyzer,
    Duplicates,
    BulkRename,
    Cleanup,
    Organizer,
    AppManager,
};

namespace SidebarCatalogue {

QList<SidebarItem> allItems();
QList<SidebarSection> allSections();

QString title(SidebarItem item);
QString pageKey(SidebarItem item);
SidebarSection section(SidebarItem item);
QString title(SidebarSection section);

// The page whose title equals text exactly; no page otherwise.
std::optional<SidebarItem> itemFromTitle(const QString &text);
std::optional<SidebarSection> sectionFromTitle(const QString &text);
// The page named by an exact page key; no page otherwise.
std::optional<SidebarItem> itemFromKey(const QString &key);

} // namespace SidebarCatalogue

// Page key to title; any key that names no page gives "Dashboard".
QString sidebarDisplayName(const QString &key);
