#pragma once

// Builds the view of one page, afresh each time the page is selected. The shell is the only place
// that knows every page; pages never include one another.

#include "shell/SidebarItem.h"

#include <functional>

class QWidget;

class PageFactory
{
public:
    struct Context {
        // Lets a page (the Dashboard) select another page.
        std::function<void(SidebarItem)> navigateTo;
    };

    using Builder = std::function<QWidget *(SidebarItem, const Context &, QWidget *)>;

    static QWidget *create(SidebarItem item, const Context &context, QWidget *parent);

    // Tests put stand-in pages in place of the real ones; an empty builder restores them.
    static void setBuilderForTesting(Builder builder);
};
