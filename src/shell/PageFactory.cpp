#include "PageFactory.h"

#include "shell/EmptyPageView.h"

QWidget *PageFactory::create(SidebarItem item, const Context &context, QWidget *parent)
{
    Q_UNUSED(context);
    return new EmptyPageView(SidebarCatalogue::title(item), parent);
}
