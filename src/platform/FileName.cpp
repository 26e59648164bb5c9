/*
 * Converts between raw file-name bytes and QString without loss. decode() turns each valid UTF-8
 * sequence into its code point and each other byte into U+DC00 plus that byte. encode() walks the
 * text, passes runs of ordinary text through toUtf8 and turns each unit in U+DC80..U+DCFF back
 * into one byte. hasUndecodableBytes does the same scan as encode, and toFileUrl percent-encodes
 * encode()'s bytes.
 */
#include "FileName.h"

#include <algorithm>

namespace {

constexpr char16_t EscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at data[i], or 0 when the byte there starts none; its code
// point goes to *codePoint.
int validSequenceLength(const unsigned char *data, qsizetype length, qsizetype i, char32_t *codePoint)
{
    const unsigned char lead = data[i];
    // Every ASCII byte is a whole sequence on its own, so an escape is always for a byte of 0x80
    // or more.
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    int need = 0;
    char32_t minimum = 0;
    char32_t value = 0;
    // Leads 0xC0 and 0xC1 are left out: they could only start overlong two-byte forms, so they are
    // escaped.
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        minimum = 0x80;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        minimum = 0x800;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        minimum = 0x10000;
        value = lead & 0x07;
    } else {
        return 0;
    }
    // Every continuation byte must lie before length. For example, lead 0xE2 at i = length - 2 has
    // only one byte after it, so it is escaped and decoding goes on with the next byte.
    if (i + need >= length)
        return 0;
    for (int k = 1; k <= need; ++k) {
        const unsigned char next = data[i + k];
        if ((next & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Rejects overlong forms (below minimum), values past U+10FFFF that lead 0xF4 can reach, and
    // encoded surrogates, so surrogate bytes are escaped one by one and never look like an escape.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return need + 1;
}

} // namespace

QString FileName::decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

QString FileName::decode(const char *bytes, qsizetype length)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    // Most paths are ASCII, which decodes byte for byte.
    if (std::all_of(data, data + length, [](unsigned char byte) { return byte < 0x80; }))
        return QString::fromLatin1(bytes, length);
    QString text;
    text.reserve(length);
    qsizetype i = 0;
    while (i < length) {
        char32_t codePoint = 0;
        const int sequence = validSequenceLength(data, length, i, &codePoint);
        if (sequence == 0) {
            // For example, byte 0xE9 becomes U+DCE9, which encode() turns back into 0xE9.
            text.append(QChar(char16_t(EscapeBase + data[i])));
            ++i;
            continue;
        }
        // The code point itself, never QString::fromUtf8: that drops a byte-order mark at the start of
        // its input, and two names would then decode alike.
        if (QChar::requiresSurrogates(codePoint)) {
            text.append(QChar(QChar::highSurrogate(codePoint)));
            text.append(QChar(QChar::lowSurrogate(codePoint)));
        } else {
            text.append(QChar(char16_t(codePoint)));
        }
        i += sequence;
    }
    return text;
}

QByteArray FileName::encode(const QString &name)
{
    QByteArray bytes;
    const qsizetype length = name.size();
    qsizetype runStart = 0;
    auto flush = [&](qsizetype end) {
        if (end > runStart)
            bytes.append(QStringView(name).mid(runStart, end - runStart).toUtf8());
    };
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = name.at(i).unicode();
        // A valid surrogate pair is a character above U+FFFF and is never an escape, so both units
        // stay in the run.
        if (QChar::isHighSurrogate(unit) && i + 1 < length && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        // Ends the text run before the escape and writes its byte alone; for example, U+DCE9 gives
        // 0xE9.
        if (unit >= 0xDC80 && unit <= 0xDCFF) {
            flush(i);
            bytes.append(char(unit - EscapeBase));
            runStart = i + 1;
        }
    }
    // Nothing escaped: the whole name in one conversion.
    if (runStart == 0)
        return name.toUtf8();
    flush(length);
    return bytes;
}

bool FileName::hasUndecodableBytes(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name.at(i).unicode();
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && QChar::isLowSurrogate(name.at(i + 1).unicode())) {
            ++i;
            continue;
        }
        if (unit >= 0xDC80 && unit <= 0xDCFF)
            return true;
    }
    return false;
}

QUrl FileName::toFileUrl(const QString &path)
{
    // '/' stays literal so the folders remain. Every byte that is not unreserved, including each
    // escaped byte, becomes %XX.
    return QUrl::fromEncoded("file://" + encode(path).toPercentEncoding("/"));
}
