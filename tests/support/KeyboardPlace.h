#pragma once

// Where the keyboard rests after a page changed under it, as a screen reader meets it. GUI thread.

#include <QString>
#include <QStringList>

class QWidget;

class KeyboardPlace
{
public:
    // What is wrong with where the keyboard went: nothing (empty) when it is on a control of page that shows, is
    // enabled, Tab stops at and a screen reader names, and heard (the focus a screen reader heard meanwhile, as
    // AccessibleEvents::heardIn gives it) names no object without a name and ends on that control (or the current row
    // of a list); else what is wrong, for a test's message.
    static QString problem(const QWidget *page, const QStringList &heard);
};
