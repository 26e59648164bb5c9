#pragma once

// Colour texts of the program: "RRGGBB" or "AARRGGBB", with stray punctuation at either end
// ignored. Anything else is opaque black, never an error.

#include <QColor>
#include <QString>

class Color
{
public:
    static QColor fromHex(const QString &text);
    // The colour at the given opacity (0 to 1).
    static QColor withAlpha(QColor color, qreal alpha);
};
