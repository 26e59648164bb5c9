#pragma once

// File names a row must still draw on one line (line breaks, carriage returns, tabs, other control
// characters), with a right-to-left and an emoji name beside them, and the checks every row makes of them.

#include "DrawnText.h"

#include <QString>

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

} // namespace OddNames
