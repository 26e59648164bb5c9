#pragma once

// Context menus from the keyboard, the same on every control: Shift+F10 opens the focused control's menu as the Menu
// key does (many keyboards have no Menu key), and a menu opened by either key has its first item highlighted, so the
// keyboard and a screen reader are on an item at once. The control's own handling of the key comes first; the menu
// event follows only when it left the key alone (a menu event the window system sends for the Menu key then finds
// the menu open and does nothing). Installed once on the application; GUI thread.

#include <QObject>

class ContextMenuKeys : public QObject
{
    Q_OBJECT

public:
    // Once per process; later calls do nothing.
    static void install();
    // For a test: installed on the application by hand, gone with the object.
    explicit ContextMenuKeys(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Delivers event to receiver as Qt would, then highlights the first item of a menu it opened.
    void deliver(QObject *receiver, QEvent *event);

    int m_delivering = 0;
};
