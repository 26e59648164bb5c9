#pragma once

// The right-hand part of the main window: the title bar above exactly one page view.
// The page view is destroyed and built afresh whenever another page is selected.

#include "shell/PageFactory.h"
#include "shell/SidebarItem.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;
class TitleBar;

class MainContentView : public QWidget
{
    Q_OBJECT

public:
    explicit MainContentView(QWidget *parent = nullptr);

    void showPage(SidebarItem item);
    SidebarItem page() const { return m_page; }
    QWidget *pageView() const { return m_pageView; }
    TitleBar *titleBar() const { return m_titleBar; }

Q_SIGNALS:
    void navigateRequested(SidebarItem item);

private:
    TitleBar *m_titleBar;
    QVBoxLayout *m_layout;
    SidebarItem m_page = SidebarItem::Dashboard;
    QPointer<QWidget> m_pageView;
};
