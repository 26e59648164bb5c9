#pragma once

// What screen readers speak where the focus is not: a line or banner that says how something went. Such a widget
// is a notification to them, spoken when it comes to show (Orca does so for a notification of any toolkit; an
// alert inside a window it speaks for GTK programs only), and again when announce() says that what it shows
// changed. It is named by its accessible name, else by a label's text. GUI thread.

class QString;
class QWidget;

class Announcement
{
public:
    // Makes widget such a line for its life; best in its constructor.
    static void makeAlert(QWidget *widget);
    // Has screen readers speak a shown widget now (it appeared, or what it says changed); a hidden one says
    // nothing, and one shown in this same turn of the event loop is spoken once, by its showing.
    static void announce(QWidget *widget);
    // Announces widget when what it says, told by said (its text, or which outcome it shows), is not what it
    // said last; while hidden it only notes it, as it is spoken when it shows. Empty says nothing.
    static void announceChange(QWidget *widget, const QString &said);
    // Has screen readers speak text now, as what the user just did did: a line of where's that shows nothing to the
    // eye (the page shows it its own way) and is spoken each time, the same text again too. It leaves with where,
    // and is not spoken again when where shows again.
    static void say(QWidget *where, const QString &text);
};
