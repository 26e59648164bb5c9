#pragma once

// What screen readers speak where the focus is not: a widget given the alert role is spoken when it shows, as a
// message box is, and again when announce() says what it shows changed. It is named by its accessible name, else
// by a label's text. GUI thread.

class QWidget;

class Announcement
{
public:
    // Gives widget the alert role for its life. In its constructor: the accessible interface is kept once made.
    static void makeAlert(QWidget *widget);
    // Has screen readers speak a shown widget now (it appeared, or what it says changed); a hidden one says nothing.
    static void announce(QWidget *widget);
};
