#pragma once

// The program's one main window: 1280 × 800 by default, never smaller than 1100 × 700, holding
// ContentView and the menu bar. Closing it ends the program. GUI thread.

#include "shell/ContentView.h"
#include "shell/SidebarItem.h"

#include <QMainWindow>

class AppCommands;

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);

    ContentView *contentView() const { return m_content; }
    AppCommands *commands() const { return m_commands; }

    SidebarItem currentPage() const { return m_content->selectedItem(); }
    void selectPage(SidebarItem item) { m_content->setSelectedItem(item); }
    // Selects the page named by an exact page key; false when the key names no page.
    bool selectPageByKey(const QString &key);

Q_SIGNALS:
    void aboutRequested();
    void terminationRequested();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool rescanCurrentPage();

    ContentView *m_content;
    AppCommands *m_commands;
};
