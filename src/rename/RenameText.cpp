#include "RenameText.h"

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
