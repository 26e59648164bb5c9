#pragma once

// File names a row must still draw on one line (line breaks, carriage returns, tabs, other control
// characters), with a right-to-left and an emoji name beside them, and the checks every row makes of them;
// and the names a walk through a whole page plants, with the check of every text the page shows.

#include "DrawnText.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace OddNames {

// The plain name a row with an odd name is measured against.
QString plainName();
// The table's columns: "name" (most end in "_x.txt") and "shown" (its one-line display form).
void addRows();
// Empty when the row drew every expected text within one of its lines and no more lines than the row of
// a plain name (plainRuns); otherwise what went wrong, with the lines drawn.
QString lineProblem(const QList<DrawnText::Run> &runs, const QList<DrawnText::Run> &plainRuns,
                    const QStringList &expected);
// Whether text holds a character that breaks a line or draws nothing.
bool hasControl(const QString &text);

// The names a page walk plants in a fixture home: files named with a line feed, a carriage return and a tab,
// and a folder named with all three.
QStringList walkFileNames();
QString walkFolderName();
// The display form of each walk name.
QStringList walkShownNames();

// One text a person sees or hears, with where it stands.
struct ShownText {
    QString where;
    QString text;
};
// Every text the visible windows show or say: each widget's tooltip, window title, accessible name and
// description, the tips and spoken texts of every item view's rows, and the lines every window draws (a
// custom-drawn button may keep the real name as its text() when it neither draws nor speaks it).
QList<ShownText> shownTexts();
// Empty when no shown text holds a walk name as it is or broken (a control character dropped, drawn as a gap
// or a space, or breaking the line) and each of mustShow stands in some text; otherwise what went wrong.
QString walkProblem(const QStringList &mustShow);

} // namespace OddNames
