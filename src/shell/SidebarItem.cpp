/*
 * Keeps one constant table of the nine pages: title, page key and section for each. Forward
 * lookups index the table by the enum's integer value. Reverse lookups scan it and compare strings
 * exactly.
 */
#include "SidebarItem.h"

#include <array>

namespace {

struct PageRow {
    SidebarItem item;
    const char *title;
    const char *key;
    SidebarSection section;
};

// Rows must stay in SidebarItem's enumerator order, and the size must equal the enumerator count,
// because row() indexes by the enum value.
constexpr std::array<PageRow, 9> Pages{{
    {SidebarItem::Dashboard, "Dashboard", "dashboard", SidebarSection::Navigation},
    {SidebarItem::FileBrowser, "File Browser", "fileBrowser", SidebarSection::Navigation},
    {SidebarItem::Search, "Search", "search", SidebarSection::Navigation},
    {SidebarItem::DiskAnalyzer, "Disk Analyzer", "diskAnalyzer", SidebarSection::Tools},
    {SidebarItem::Duplicates, "Duplicates", "duplicates", SidebarSection::Tools},
    {SidebarItem::BulkRename, "Bulk Rename", "bulkRename", SidebarSection::Tools},
    {SidebarItem::Cleanup, "Cleanup", "cleanup", SidebarSection::Tools},
    {SidebarItem::Organizer, "Organizer", "organizer", SidebarSection::Tools},
    {SidebarItem::AppManager, "App Manager", "appManager", SidebarSection::Apps},
}};

const PageRow &row(SidebarItem item)
{
    // There is no range check: SidebarItem::Search casts to 2 and picks the third row.
    return Pages[static_cast<size_t>(item)];
}

} // namespace

namespace SidebarCatalogue {

QList<SidebarItem> allItems()
{
    QList<SidebarItem> items;
    // Items come out in table order, which is also the order of the buttons under each section
    // header.
    for (const auto &page : Pages)
        items.append(page.item);
    return items;
}

QList<SidebarSection> allSections()
{
    // This order sets the order of the section headers in the sidebar.
    return {SidebarSection::Navigation, SidebarSection::Tools, SidebarSection::Apps};
}

QString title(SidebarItem item)
{
    return QString::fromLatin1(row(item).title);
}

QString pageKey(SidebarItem item)
{
    return QString::fromLatin1(row(item).key);
}

SidebarSection section(SidebarItem item)
{
    return row(item).section;
}

QString title(SidebarSection section)
{
    switch (section) {
    case SidebarSection::Navigation:
        return QStringLiteral("Navigation");
    case SidebarSection::Tools:
        return QStringLiteral("Tools");
    case SidebarSection::Apps:
        return QStringLiteral("Apps");
    }
    // Only a value outside the three enumerators reaches this line; it gets an empty title.
    return {};
}

std::optional<SidebarItem> itemFromTitle(const QString &text)
{
    for (const auto &page : Pages) {
        // The comparison is case-sensitive, so "search" finds no page while "Search" finds
        // SidebarItem::Search.
        if (text == QLatin1String(page.title))
            return page.item;
    }
    return std::nullopt;
}

std::optional<SidebarSection> sectionFromTitle(const QString &text)
{
    // Section titles are matched through title(section), so "Tools" matches but the upper-cased
    // "TOOLS" shown as the header does not.
    for (SidebarSection section : allSections()) {
        if (text == title(section))
            return section;
    }
    return std::nullopt;
}

std::optional<SidebarItem> itemFromKey(const QString &key)
{
    for (const auto &page : Pages) {
        // Keys are compared exactly: "bulkRename" matches, "BulkRename" does not.
        if (key == QLatin1String(page.key))
            return page.item;
    }
    return std::nullopt;
}

} // namespace SidebarCatalogue

QString sidebarDisplayName(const QString &key)
{
    const auto item = SidebarCatalogue::itemFromKey(key);
    return SidebarCatalogue::title(item.value_or(SidebarItem::Dashboard));
}
