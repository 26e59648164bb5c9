#pragma once

// The form in which a row shows a file name or path: always one line. A Linux name may hold line breaks,
// tabs and other control characters; drawn as they are they break a row in two or vanish, so each is
// shown as a visible mark. Only for drawing and for what a screen reader says: the name itself, and
// every action on it, keep the real characters. Any thread.

#include <QString>

class DisplayName
{
public:
    static constexpr char16_t LineBreakMark = u'\u23CE';      // ⏎ line feed and the Unicode line breaks
    static constexpr char16_t CarriageReturnMark = u'\u21B5'; // ↵
    static constexpr char16_t TabMark = u'\u21E5';            // ⇥
    static constexpr char16_t ControlMark = u'\uFFFD';        // any other control character

    // The name with every control character replaced by its mark; the same string when it holds none.
    static QString of(const QString &name);
};
