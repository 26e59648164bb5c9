#pragma once

// The program's one main window: 1280 × 800 by default, never smaller than 1100 × 700.
// Lives on the GUI thread; owns the page shown in it.

#include "shell/SidebarItem.h"

#include <QMainWindow>
#include <QPointer>

class QLabel;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    SidebarItem currentPage() const { return m_page; }
    void selectPage(SidebarItem item);
    // Selects the page named by an exact page key; false when the key names no page.
    bool selectPageByKey(const QString &key);

Q_SIGNALS:
    void pageChanged(SidebarItem item);

private:
    void showPage();

    SidebarItem m_page = SidebarItem::Dashboard;
    QPointer<QWidget> m_pageWidget;
};
