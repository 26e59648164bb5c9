#include "RenameText.h"

#include <QList>

#include <algorithm>

namespace {

// Below U+0300 nothing composes, so such text is already in NFC and normalising
// it is wasted work.
bool isTriviallyComposed(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x0300)
            return false;
    }
    return true;
}

// A place where text can be cut so that composing the two sides apart gives the composed whole: the
// offset in text and the matching offset in its NFC form.
struct ComposedCut {
    qsizetype original = 0;
    qsizetype composed = 0;
};

// The cuts of text, first and last included. A cut can only come before a code point of combining class
// 0; whether composition joins it to what precedes (Hangul jamo, a few vowel signs) is tested on the
// stretch up to the next such code point. Should the pieces not add up to composed after all, the whole
// text is one piece.
QList<ComposedCut> composedCuts(const QString &text, const QString &composed)
{
    QList<qsizetype> starters;
    for (qsizetype i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isLowSurrogate())
            continue;
        const char32_t codePoint = c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
                ? QChar::surrogateToUcs4(c, text.at(i + 1))
                : char32_t(c.unicode());
        if (QChar::combiningClass(codePoint) == 0)
            starters.append(i);
    }
    starters.append(text.size());

    QList<ComposedCut> cuts{{0, 0}};
    QString joinedPieces;
    qsizetype start = 0;
    // The composed text of the piece since the last cut, carried from step to step instead of composed again.
    QString head = RenameText::nfc(text.first(starters.first()));
    for (qsizetype k = 0; k + 1 < starters.size(); ++k) {
        const qsizetype at = starters.at(k);
        const qsizetype next = starters.at(k + 1);
        const QString tail = RenameText::nfc(text.mid(at, next - at));
        const QString joined = RenameText::nfc(text.mid(start, next - start));
        if (joined != head + tail) {
            head = joined;
            continue;
        }
        joinedPieces += head;
        cuts.append({at, joinedPieces.size()});
        start = at;
        head = tail;
    }
    joinedPieces += head;
    if (joinedPieces != composed)
        return {{0, 0}, {text.size(), composed.size()}};
    cuts.append({text.size(), composed.size()});
    return cuts;
}

} // namespace

QString RenameText::nfc(const QString &text)
{
    if (isTriviallyComposed(text))
        return text;
    return text.normalized(QString::NormalizationForm_C);
}

bool RenameText::same(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    if (isTriviallyComposed(a) && isTriviallyComposed(b))
        return false;
    return nfc(a) == nfc(b);
}

QString RenameText::replaceAll(const QString &text, const QString &find, const QString &replacement)
{
    const QString sought = nfc(find);
    if (sought.isEmpty())
        return text;
    const QString composed = nfc(text);
    qsizetype at = composed.indexOf(sought);
    if (at < 0)
        return text;
    if (composed == text) {
        QString result = text;
        return result.replace(sought, replacement);
    }

    const QList<ComposedCut> cuts = composedCuts(text, composed);
    // The last cut at or before a composed offset, and the first at or after it.
    const auto cutBefore = [&cuts](qsizetype offset) {
        auto it = std::upper_bound(cuts.cbegin(), cuts.cend(), offset,
                [](qsizetype value, const ComposedCut &cut) { return value < cut.composed; });
        return qsizetype(std::prev(it) - cuts.cbegin());
    };
    const auto cutAfter = [&cuts](qsizetype offset) {
        auto it = std::lower_bound(cuts.cbegin(), cuts.cend(), offset,
                [](const ComposedCut &cut, qsizetype value) { return cut.composed < value; });
        return qsizetype(it - cuts.cbegin());
    };

    QString result;
    qsizetype copied = 0; // in text: everything before it is in result
    while (at >= 0) {
        // One stretch of text between two cuts, holding this match and any other that shares a character
        // with it; inside the stretch the composed form is written.
        const qsizetype first = cutBefore(at);
        qsizetype last = cutAfter(at + sought.size());
        result += QStringView(text).mid(copied, cuts.at(first).original - copied);
        qsizetype written = cuts.at(first).composed;
        for (;;) {
            result += QStringView(composed).mid(written, at - written);
            result += replacement;
            written = at + sought.size();
            at = composed.indexOf(sought, written);
            if (at < 0 || at >= cuts.at(last).composed)
                break;
            last = std::max(last, cutAfter(at + sought.size()));
        }
        result += QStringView(composed).mid(written, cuts.at(last).composed - written);
        copied = cuts.at(last).original;
    }
    result += QStringView(text).mid(copied);
    return result;
}

bool RenameText::codePointLess(const QString &a, const QString &b)
{
    const qsizetype length = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x == y)
            continue;
        // Surrogates stand for code points above U+FFFF: they sort after every
        // other unit.
        const bool xHigh = x >= 0xd800 && x <= 0xdfff;
        const bool yHigh = y >= 0xd800 && y <= 0xdfff;
        if (xHigh != yHigh)
            return xHigh ? false : true;
        return x < y;
    }
    return a.size() < b.size();
}
