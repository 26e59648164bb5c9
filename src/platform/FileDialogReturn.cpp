#include "FileDialogReturn.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileDialog>
#include <QWindow>

void FileDialogReturn::settle(QFileDialog &dialog, QWidget *opener)
{
    for (QCompleter *completer : dialog.findChildren<QCompleter *>()) {
        if (QAbstractItemView *list = completer->popup(); list && list->isVisible())
            list->hide();
    }
    QWidget *window = opener ? opener->window() : nullptr;
    if (!window || !window->isVisible() || QApplication::activeWindow() == window)
        return;
    // The window system gave the window the focus while the list was open, and will not give it again.
    if (QGuiApplication::focusWindow() == window->windowHandle())
        QApplication::setActiveWindow(window);
    else
        window->activateWindow();
}
