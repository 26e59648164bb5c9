/*
 * Swaps each control character of a name for a visible mark and makes a new string only when a
 * mark is needed.
 */
#include "DisplayName.h"

namespace {

// The mark of c, or 0 when c is drawn as it is.
char16_t displayNameMark(char16_t c)
{
    switch (c) {
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\u0085':
    case u'\u2028':
    case u'\u2029':
        return DisplayName::LineBreakMark;
    case u'\r':
        return DisplayName::CarriageReturnMark;
    case u'\t':
        return DisplayName::TabMark;
    default:
        break;
    }
    // C0 controls below space and C1 controls 0x7f to 0x9f that the cases above did not match get
    // the generic mark.
    if (c < 0x20 || (c >= 0x7f && c < 0xa0))
        return DisplayName::ControlMark;
    return 0;
}

} // namespace

QString DisplayName::of(const QString &name)
{
    qsizetype first = 0;
    // Finds the first marked character, so names without one return as they are; for "a\tb" the
    // scan stops at 1.
    while (first < name.size() && displayNameMark(name.at(first).unicode()) == 0)
        ++first;
    if (first == name.size())
        return name;
    QString shown = name;
    for (qsizetype i = first; i < shown.size(); ++i) {
        if (const char16_t mark = displayNameMark(shown.at(i).unicode()))
            shown[i] = QChar(mark);
    }
    return shown;
}
