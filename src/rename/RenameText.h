#pragma once

// How Bulk Rename compares names: canonically equivalent texts are equal
// (compared in NFC), and the listing order is by the code points of the NFC
// forms. The names themselves are never rewritten.

#include <QString>

class RenameText
{
public:
    static QString nfc(const QString &text);
    // Equal as Unicode text: the same after canonical composition.
    static bool same(const QString &a, const QString &b);
    // Every occurrence of find in text, sought in NFC from the start without overlaps, replaced by
    // replacement as typed. Outside the matches the text keeps its own code points: a decomposed "e" and
    // accent stay decomposed. A match that covers part of a character the text spells in several code
    // points takes that whole character, written composed. No match: text itself.
    static QString replaceAll(const QString &text, const QString &find, const QString &replacement);
    // Plain code-point order (not UTF-16 units, which put U+10000 and above
    // before U+E000).
    static bool codePointLess(const QString &a, const QString &b);
};
