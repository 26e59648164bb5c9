#pragma once

// The way back from a modal file dialog to the window it was opened over, with the keyboard. Qt 6.4 closes the
// dialog on Return before the list of its path completer, and keeps that list open as a popup of a dialog gone: the
// window's activation, which the window system hands back meanwhile, is dropped in popup mode, and nothing activates
// the window after, which then has no focused control until the user switches windows. GUI thread.

class QFileDialog;
class QWidget;

class FileDialogReturn
{
public:
    // Right after dialog's exec(): closes what of it is still open and gives the keyboard back to opener's window.
    static void settle(QFileDialog &dialog, QWidget *opener);
};
