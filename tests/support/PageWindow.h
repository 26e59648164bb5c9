#pragma once

// A window that holds a page beside a stand-in for the sidebar, as the main window holds a page: for
// what a page does while the focus rests outside it.

#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <QWidget>

class PageWindow
{
public:
    // Takes the page; shows and activates the window.
    explicit PageWindow(QWidget *page)
        : m_sidebar(new QPushButton(QStringLiteral("Dashboard"), &m_window))
    {
        auto *row = new QHBoxLayout(&m_window);
        row->addWidget(m_sidebar);
        page->setParent(&m_window);
        row->addWidget(page, 1);
        m_window.resize(1100, 700);
        m_window.show();
        activate();
    }

    QWidget *sidebar() const { return m_sidebar; }
    bool activate()
    {
        m_window.activateWindow();
        return QTest::qWaitForWindowActive(&m_window);
    }

private:
    QWidget m_window;
    QPushButton *m_sidebar;
};
