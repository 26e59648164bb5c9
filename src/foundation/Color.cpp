/*
 * Parses a colour text in three steps: punctuation at both ends is trimmed, the rest is scanned as
 * hexadecimal, and the number of characters left picks the layout (8 as AARRGGBB, 6 as RRGGBB, any
 * other count opaque black).
 */
#include "Color.h"

#include <QTextBoundaryFinder>

namespace {

QString stripToAlphanumerics(const QString &text)
{
    // Trims the ends only; punctuation inside the text stays and stops the hex scan there.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetterOrNumber())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetterOrNumber())
        --end;
    return text.mid(begin, end - begin);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Reads like a hexadecimal scanner: optional "0x", then digits up to the first non-digit; none gives 0.
quint64 scanHex(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The prefix is skipped only when a character follows the "0".
    if (i + 1 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X'))
        i += 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int digit = hexDigit(text.at(i));
        if (digit < 0)
            break;
        // One more shift of four bits would lose the top digit, so the value saturates to all
        // ones.
        if (value > (~quint64(0) >> 4))
            return ~quint64(0);
        value = (value << 4) | quint64(digit);
    }
    return value;
}

qsizetype characterCount(const QString &text)
{
    // Counts graphemes, not UTF-16 units, so a character built of several code units counts once
    // toward the 6 or 8.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0)
        ++count;
    return count;
}

} // namespace

QColor Color::fromHex(const QString &text)
{
    const QString stripped = stripToAlphanumerics(text);
    const quint64 value = scanHex(stripped);
    int alpha = 255;
    int red = 0;
    int green = 0;
    int blue = 0;
    // For example, "#1a2b3c;" trims to "1a2b3c", six characters, giving red 26, green 43, blue 60
    // at alpha 255. "12zz56" also counts six, but the scan stops at "z" with 0x12, so red and
    // green are 0 and blue is 18.
    switch (characterCount(stripped)) {
    case 8:
        alpha = int((value >> 24) & 0xFF);
        red = int((value >> 16) & 0xFF);
        green = int((value >> 8) & 0xFF);
        blue = int(value & 0xFF);
        break;
    case 6:
        red = int((value >> 16) & 0xFF);
        green = int((value >> 8) & 0xFF);
        blue = int(value & 0xFF);
        break;
    default:
        break;
    }
    return QColor(red, green, blue, alpha);
}

QColor Color::withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return color;
}
