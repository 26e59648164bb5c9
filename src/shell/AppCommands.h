#pragma once

// The menu bar: every item but "About Quillmere" and "Quit" only posts a notification.
// Linux has no application menu, so About goes to Help and Settings… and Quit to File.
// Alt with a title's underlined letter opens that menu, F10 the first one; with a menu open, Left and Right
// open the menu beside it, and Up, Down, Home and End move along its items, leaving the page's focus, and the
// window's activation, where they are.

#include <QObject>

#include <functional>

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;

class AppCommands : public QObject
{
    Q_OBJECT

public:
    struct Handlers {
        std::function<void()> openAbout;
        std::function<void()> quit;
        // Ctrl+R: the current page's own rescan when it has one; false lets the menu post "Quillmere.rescan".
        std::function<bool()> rescanCurrentPage;
    };

    AppCommands(QMainWindow *window, Handlers handlers);

    // The action of a menu item by its title ("Refresh Current View"), for tests.
    QAction *action(const QString &title) const;
    // F10: opens the first menu.
    QAction *openMenuBarAction() const { return m_openMenuBar; }

    static void postAppNotification(const QString &name);
    static void postNavigate(const QString &pageKey);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *addItem(QMenu *menu, const QString &title, const QKeySequence &shortcut,
                     std::function<void()> trigger);
    // The menu bar's next title with a menu from the open one, step titles along, round the ends.
    QAction *menuBeside(const QMenu *menu, int step) const;
    // The menu's next item that can be chosen from from (none: from before the first, or after the last), step
    // items along, round the ends.
    static QAction *itemBeside(const QMenu *menu, const QAction *from, int step);

    Handlers m_handlers;
    QMenuBar *m_bar = nullptr;
    QList<QAction *> m_actions;
    QAction *m_openMenuBar = nullptr;
};
