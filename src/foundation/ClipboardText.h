#pragma once

// The one way pages put text on the clipboard: clear it first, then set the text. GUI thread only.

#include <QString>

class ClipboardText
{
public:
    static void copy(const QString &text);
};
