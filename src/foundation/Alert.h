#pragma once

// Shows a message where the user is. A window-modal sheet blocks every other window of the window it belongs
// to, so a message over that window could be neither read nor answered: the message goes over the window that
// is active (the sheet when one is open), window-modal to it, takes the focus (its default button) and is
// announced to screen readers as an alert. Return and Escape answer it; once it is gone, the window it came
// over is active again, so that window's own keys (a sheet's Escape, the quit key) work at once. GUI thread.

class QDialog;
class QMessageBox;
class QString;
class QWidget;

class Alert
{
public:
    // Opens box, made with its owner (a page, a window) as its parent. Over another window than its owner's it
    // still goes when its owner goes.
    static void open(QMessageBox *box);

    // Once dialog closes or goes, the window under it (over, or what is open over over by then) is active again,
    // so that the control that opened dialog, which that window still holds, takes the keys: a closing window
    // leaves the focus to the window manager, which may give it to no window. Sheets use it too.
    static void giveBackWhenClosed(QDialog *dialog, QWidget *over);

    // Names, paths and results shown as typed: a message box reads its informative text as rich text when it
    // looks like markup.
    static void setPlainInformativeText(QMessageBox *box, const QString &text);

    // The window a message for owner goes over: the open modal window or else the active window, when either
    // belongs to owner's window or to one of its sheets or dialogs; owner's window otherwise. A message box that
    // has its answer and is closing counts as the window under it.
    static QWidget *hostFor(QWidget *owner);
};
