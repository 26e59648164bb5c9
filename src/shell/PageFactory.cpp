/*
 * Builds a new view for a sidebar item, parented to the given widget, each time it is asked. While
 * a test builder is set, it answers for every item. Otherwise each known item gets its own view,
 * and any other item gets an empty page. The context is handed only to the test builder.
 */
#include "PageFactory.h"

#include "apps/AppManagerView.h"
#include "browser/FileBrowserView.h"
#include "browser/SearchView.h"
#include "cleanup/SmartCleanupView.h"
#include "dashboard/DashboardView.h"
#include "dashboard/DiskAnalyzerView.h"
#include "duplicates/DuplicateFinderView.h"
#include "organizer/FileOrganizerView.h"
#include "rename/BulkRenameView.h"
#include "shell/EmptyPageView.h"

namespace {

// A function-local static, built on first use. An empty std::function means no builder is set.
PageFactory::Builder &testBuilder()
{
    static PageFactory::Builder builder;
    return builder;
}

} // namespace

QWidget *PageFactory::create(SidebarItem item, const Context &context, QWidget *parent)
{
    // A set builder takes every item, with no fall-back to the real views.
    if (testBuilder())
        return testBuilder()(item, context, parent);
    switch (item) {
    case SidebarItem::Dashboard:
        return new DashboardView(parent);
    case SidebarItem::FileBrowser:
        return new FileBrowserView(parent);
    case SidebarItem::Search:
        return new SearchView(parent);
    case SidebarItem::Organizer:
        return new FileOrganizerView(parent);
    case SidebarItem::BulkRename:
        return new BulkRenameView(parent);
    case SidebarItem::DiskAnalyzer:
        return new DiskAnalyzerView(parent);
    case SidebarItem::Cleanup:
        return new SmartCleanupView(parent);
    case SidebarItem::Duplicates:
        return new DuplicateFinderView(parent);
    case SidebarItem::AppManager:
        return new AppManagerView(parent);
    default:
        break;
    }
    // Any item not matched above gets an empty page headed by its catalogue title.
    return new EmptyPageView(SidebarCatalogue::title(item), parent);
}

void PageFactory::setBuilderForTesting(Builder builder)
{
    // Moving in an empty builder makes the check in create() false, which brings the real views
    // back.
    testBuilder() = std::move(builder);
}
