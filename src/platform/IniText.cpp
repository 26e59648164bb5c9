#include "IniText.h"

#include "platform/HexDigit.h"
#include "platform/StreamedVariant.h"

#include <QDataStream>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QStringDecoder>

#include <algorithm>

namespace {

const QByteArray ByteOrderMark("\xef\xbb\xbf");
const QByteArray GeneralHeader("[General]");

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isBreak(char c)
{
    return c == '\n' || c == '\r';
}

// How a line as QSettings takes it ended: at a line break or a ";" (what follows starts anew), or at the end of the
// text, where text appended must first close it: plainly, right after a backslash that carries it past its last
// break, at a backslash that is its last byte, or inside quotes, which nothing appended can close.
enum class Ending { Break, Semicolon, End, EscapedBreak, Backslash, Quoted };

// One line as QSettings takes it from pos on: blanks and ";" comments before it are passed over; it ends at a line
// break or a ";" outside quotes, and a quoted value or a backslash before a break carries it past that break.
// equals: where its first "=" outside quotes is, or -1.
bool readLine(const QByteArray &text, qsizetype &pos, qsizetype &start, qsizetype &length, qsizetype &equals,
              Ending *ending = nullptr)
{
    const qsizetype size = text.size();
    bool quoted = false;
    bool escapedBreak = false;
    bool loneBackslash = false;
    Ending endedBy = Ending::End;
    equals = -1;
    start = pos;
    while (start < size && isBlank(text.at(start)))
        ++start;
    qsizetype i = start;
    bool ended = false;
    while (i < size && !ended) {
        const char c = text.at(i++);
        escapedBreak = false;
        switch (c) {
        case '=':
            if (!quoted && equals < 0)
                equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == start + 1) {
                ++start;
            } else if (!quoted) {
                ended = true;
                endedBy = Ending::Break;
            }
            break;
        case '\\':
            if (i < size) {
                const char next = text.at(i++);
                escapedBreak = isBreak(next);
                if (i < size && ((next == '\n' && text.at(i) == '\r') || (next == '\r' && text.at(i) == '\n')))
                    ++i;
            } else {
                loneBackslash = true;
            }
            break;
        case '"':
            quoted = !quoted;
            break;
        case ';':
            if (i == start + 1) {
                while (i < size && !isBreak(text.at(i)))
                    ++i;
                while (i < size && isBlank(text.at(i)))
                    ++i;
                start = i;
            } else if (!quoted) {
                ended = true;
                endedBy = Ending::Semicolon;
            }
            break;
        default:
            break;
        }
    }
    if (ended)
        --i;
    else if (quoted)
        endedBy = Ending::Quoted;
    else if (loneBackslash)
        endedBy = Ending::Backslash;
    else if (escapedBreak)
        endedBy = Ending::EscapedBreak;
    if (ending)
        *ending = endedBy;
    pos = i;
    length = i - start;
    return length > 0;
}

// A key's name as QSettings decodes it: UTF-8, "\" for "/", "%XX" and "%UXXXX" for any other character.
QString unescapedKey(const QByteArray &bytes)
{
    const QString decoded = QString::fromUtf8(bytes);
    const qsizetype size = decoded.size();
    QString result;
    result.reserve(size);
    qsizetype i = 0;
    while (i < size) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            result += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i == size - 1) {
            result += c;
            ++i;
            continue;
        }
        const bool wide = decoded.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const int digits = wide ? 4 : 2;
        bool ok = false;
        const ushort code = first + digits <= size ? QStringView(decoded).sliced(first, digits).toUShort(&ok, 16) : 0;
        if (!ok) {
            result += u'%';
            ++i;
            continue;
        }
        result += QChar(code);
        i = first + digits;
    }
    return result;
}

// The prefix a group gives its keys: none for [General], "%General" names a group called General.
QString groupPrefix(const QByteArray &name)
{
    if (name.compare("general", Qt::CaseInsensitive) == 0)
        return {};
    if (name.compare("%general", Qt::CaseInsensitive) == 0)
        return QString::fromLatin1(name.mid(1)) + u'/';
    return unescapedKey(name) + u'/';
}

// A value's text as QSettings reads it: escapes ("\n", "\x41", "\101", a backslash before a line break that carries
// the line on), quotes that keep spaces and commas, and commas outside quotes that make it a list. Blanks around each
// item go, unless quoted or escaped. The bytes between are UTF-8, decoded as one stream.
struct ValueText
{
    bool isList = false;
    QString text;
    QStringList items;
};

char escaped(char c)
{
    switch (c) {
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    case '"':
    case '?':
    case '\'':
    case '\\':
        return c;
    default:
        return 0;
    }
}

void chopBlanks(QString &text, qsizetype keep)
{
    qsizetype end = text.size();
    while (end > keep && (text.at(end - 1) == u' ' || text.at(end - 1) == u'\t'))
        --end;
    text.truncate(end);
}

ValueText valueText(QByteArrayView bytes)
{
    ValueText value;
    QStringDecoder utf8(QStringDecoder::Utf8);
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    bool quoted = false;
    bool itemQuoted = false;
    // Blanks from here on may go at the item's end: an escape or a closing quote moves it on.
    qsizetype keep = 0;
    // An escape the text ends in leaves the blanks before it.
    bool endsInEscape = false;
    const auto skipBlanks = [&] {
        while (i < size && (bytes.at(i) == ' ' || bytes.at(i) == '\t'))
            ++i;
        keep = value.text.size();
    };
    skipBlanks();
    while (i < size) {
        const char c = bytes.at(i);
        if (c == '\\') {
            if (++i >= size) {
                endsInEscape = true;
                break;
            }
            const char next = bytes.at(i++);
            if (const char plain = escaped(next)) {
                value.text += QLatin1Char(plain);
            } else if (next == 'x' || (next >= '0' && next <= '7')) {
                const int base = next == 'x' ? 16 : 8;
                char16_t code = next == 'x' ? 0 : char16_t(next - '0');
                bool digits = next != 'x';
                if (next == 'x' && i >= size) {
                    endsInEscape = true;
                    break;
                }
                for (int digit; i < size && (digit = HexDigit::value(bytes.at(i))) >= 0 && digit < base; ++i) {
                    code = char16_t(code * base + digit);
                    digits = true;
                }
                if (digits)
                    value.text += QChar(code);
                if (digits && i >= size) {
                    endsInEscape = true;
                    break;
                }
            } else if (next == '\n' || next == '\r') {
                // A line carried on: a break of the other kind right after belongs to it.
                if (i < size && (bytes.at(i) == '\n' || bytes.at(i) == '\r') && bytes.at(i) != next)
                    ++i;
            }
            keep = value.text.size();
        } else if (c == '"') {
            ++i;
            itemQuoted = true;
            quoted = !quoted;
            if (!quoted)
                skipBlanks();
        } else if (c == ',' && !quoted) {
            if (!itemQuoted)
                chopBlanks(value.text, keep);
            value.isList = true;
            value.items.append(value.text);
            value.text.clear();
            itemQuoted = false;
            ++i;
            skipBlanks();
        } else {
            qsizetype end = i + 1;
            while (end < size && bytes.at(end) != '\\' && bytes.at(end) != '"' && bytes.at(end) != ',')
                ++end;
            value.text += utf8(bytes.sliced(i, end - i));
            i = end;
        }
    }
    if (!itemQuoted && !endsInEscape)
        chopBlanks(value.text, keep);
    if (value.isList)
        value.items.append(value.text);
    return value;
}

// The numbers of "@Rect(1 2 3 4)" and its kin, from the parenthesis at open on: each space parts them, and the
// closing parenthesis ends one.
QStringList arguments(const QString &text, qsizetype open)
{
    QStringList parts;
    QString part;
    for (qsizetype i = open + 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u')') {
            parts.append(part);
        } else if (c == u' ') {
            parts.append(part);
            part.clear();
        } else {
            part += c;
        }
    }
    return parts;
}

// What a value's text stands for: "@ByteArray(…)", "@String(…)", a streamed "@Variant(…)" or "@DateTime(…)",
// "@Rect(…)", "@Size(…)", "@Point(…)", "@Invalid()"; "@@" for a text that starts with "@"; else the text itself. A
// streamed value that cannot be read bounded is none, with why.
QVariant variantOf(const QString &text, QString *why)
{
    if (!text.startsWith(u'@'))
        return text;
    if (text.endsWith(u')')) {
        if (text.startsWith(QLatin1String("@ByteArray(")))
            return QStringView(text).sliced(11).chopped(1).toLatin1();
        if (text.startsWith(QLatin1String("@String(")))
            return QStringView(text).sliced(8).chopped(1).toString();
        const bool dateTime = text.startsWith(QLatin1String("@DateTime("));
        if (dateTime || text.startsWith(QLatin1String("@Variant("))) {
            const QByteArray streamed = QStringView(text).sliced(dateTime ? 10 : 9).toLatin1();
            return StreamedVariant::read(streamed, dateTime ? QDataStream::Qt_5_6 : QDataStream::Qt_4_0, why)
                .value_or(QVariant());
        }
        if (text.startsWith(QLatin1String("@Rect("))) {
            const QStringList parts = arguments(text, 5);
            if (parts.size() == 4)
                return QRect(parts.at(0).toInt(), parts.at(1).toInt(), parts.at(2).toInt(), parts.at(3).toInt());
        } else if (text.startsWith(QLatin1String("@Size("))) {
            const QStringList parts = arguments(text, 5);
            if (parts.size() == 2)
                return QSize(parts.at(0).toInt(), parts.at(1).toInt());
        } else if (text.startsWith(QLatin1String("@Point("))) {
            const QStringList parts = arguments(text, 6);
            if (parts.size() == 2)
                return QPoint(parts.at(0).toInt(), parts.at(1).toInt());
        } else if (text == QLatin1String("@Invalid()")) {
            return QVariant();
        }
    }
    if (text.startsWith(QLatin1String("@@")))
        return text.mid(1);
    return text;
}

// A list: its texts, with "@@" read as "@"; once an item stands for something else ("@" not doubled), a list of what
// each stands for.
QVariant listOf(const QStringList &items, QString *why)
{
    QStringList texts = items;
    for (QString &item : texts) {
        if (!item.startsWith(u'@'))
            continue;
        if (item.size() < 2 || item.at(1) != u'@') {
            QVariantList variants;
            for (const QString &each : items) {
                variants.append(variantOf(each, why));
                if (!why->isEmpty())
                    return QVariant();
            }
            return variants;
        }
        item.remove(0, 1);
    }
    return texts;
}

// A key as QSettings looks it up: no empty part between slashes, none at either end.
QString lookedUpKey(const QString &key)
{
    return key.split(u'/', Qt::SkipEmptyParts).join(u'/');
}

// A key's name as its line spells it. QSettings reads [General]'s lines from the very first byte, byte order mark
// and all, so the first line's name keeps the blanks between the mark and it (decoding then drops the mark).
QByteArray keyBytes(const QByteArray &text, qsizetype body, qsizetype start, qsizetype equals, bool firstLine)
{
    const QByteArrayView skipped = QByteArrayView(text).sliced(body, start - body);
    const bool fromMark = firstLine && body > 0 && std::none_of(skipped.begin(), skipped.end(), isBreak);
    return fromMark ? text.first(equals).trimmed() : text.mid(start, equals - start).trimmed();
}

// Where the line that holds byte at begins (never before body, past a byte order mark).
qsizetype lineBegin(const QByteArray &text, qsizetype at, qsizetype body)
{
    while (at > body && !isBreak(text.at(at - 1)))
        --at;
    return at;
}

struct Line
{
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    Ending ending = Ending::Break;
    // The key it sets ("group/key"); empty for a group's header.
    QString key;
};

struct Group
{
    QString prefix;
    // Its header's line; -1 for the lines before any header, which belong to [General].
    qsizetype header = -1;
    QList<qsizetype> keyLines;
};

struct Parsed
{
    // Where the lines begin: past a byte order mark.
    qsizetype body = 0;
    QList<Line> lines;
    QList<Group> groups;
    // How the text's last line ended, whatever it was: a line QSettings passes over counts as well.
    Ending lastEnding = Ending::Break;
    // The first line is a key whose name is read from the first byte, with the byte order mark (see keyBytes).
    bool keyFromMark = false;
};

Parsed parse(const QByteArray &text)
{
    Parsed parsed;
    parsed.groups.append(Group());
    parsed.body = text.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
    qsizetype pos = parsed.body;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    Ending ending = Ending::Break;
    for (bool first = true; readLine(text, pos, start, length, equals, &ending); first = false) {
        parsed.lastEnding = ending;
        Line line{start, length, equals, ending, {}};
        if (text.at(start) == '[') {
            const qsizetype close = text.indexOf(']', start);
            const qsizetype end = close < 0 || close >= start + length ? start + length : close;
            parsed.groups.append(
                {groupPrefix(text.mid(start + 1, end - start - 1).trimmed()), parsed.lines.size(), {}});
        } else if (equals >= 0) {
            line.key = parsed.groups.last().prefix + unescapedKey(keyBytes(text, parsed.body, start, equals, first));
            parsed.keyFromMark =
                parsed.keyFromMark || (first && parsed.body > 0 && lineBegin(text, start, parsed.body) == parsed.body);
            parsed.groups.last().keyLines.append(parsed.lines.size());
        } else {
            // Neither a header nor a key: QSettings passes it over.
            continue;
        }
        parsed.lines.append(line);
    }
    return parsed;
}

// Where the line that holds byte at ends (past its break).
qsizetype lineEnd(const QByteArray &text, qsizetype at)
{
    while (at < text.size() && !isBreak(text.at(at)))
        ++at;
    if (at < text.size() && text.at(at) == '\r')
        ++at;
    if (at < text.size() && text.at(at) == '\n')
        ++at;
    return at;
}

QString groupOf(const QString &key)
{
    const qsizetype slash = key.indexOf(u'/');
    return slash < 0 ? QString() : key.left(slash + 1);
}

// What text appended at the end of text must begin with to start a line of its own; false when nothing can: the
// last line runs on inside quotes to the end.
bool closingAtEnd(const QByteArray &text, const Parsed &parsed, QByteArray *prefix)
{
    switch (parsed.lastEnding) {
    case Ending::Quoted:
        return false;
    case Ending::Backslash:
        // The backslash carries the line past the first break; the second ends it.
        *prefix = "\n\n";
        return true;
    case Ending::EscapedBreak:
        // A lone CR carried on takes a LF right after it as part of its break.
        *prefix = text.endsWith("\\\r") ? "\n\n" : "\n";
        return true;
    case Ending::End:
        *prefix = "\n";
        return true;
    case Ending::Break:
    case Ending::Semicolon:
        break;
    }
    *prefix = text.isEmpty() || isBreak(text.back()) ? QByteArray() : QByteArray("\n");
    return true;
}

// Where new lines go right after line, with what they must begin with; -1 when they cannot follow it.
qsizetype placeAfter(const QByteArray &text, const Parsed &parsed, const Line &line, QByteArray *prefix)
{
    if (line.ending == Ending::Break || line.ending == Ending::Semicolon) {
        const qsizetype at = lineEnd(text, line.start + line.length);
        *prefix = at == text.size() && !isBreak(text.at(at - 1)) ? QByteArray("\n") : QByteArray();
        return at;
    }
    return closingAtEnd(text, parsed, prefix) ? text.size() : -1;
}

// The key as the line spells it, with the value of line (a key line as QSettings writes it) after it: the line's key
// keeps its own form (a key of [General] that holds a slash, escapes, spacing) and its place.
QByteArray withValueOf(const QByteArray &text, const Line &line, const QByteArray &written)
{
    return text.mid(line.start, line.equals - line.start).trimmed() + written.mid(written.indexOf('='));
}

struct Edit
{
    qsizetype at = 0;
    qsizetype removed = 0;
    QByteArray inserted;
};

} // namespace

qsizetype IniText::firstForeignLine(const QByteArray &text)
{
    qsizetype pos = text.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    while (readLine(text, pos, start, length, equals)) {
        // A group's header (QSettings passes over what follows it on its line), a key or a "#" comment, each as
        // QSettings reads lines: a value continued or quoted past a break is one line.
        const char first = text.at(start);
        if (first == '[' || first == '#' || equals >= 0)
            continue;
        const QByteArrayView before = QByteArrayView(text).first(start);
        qsizetype number = 1;
        for (qsizetype i = 0; i < before.size(); ++i) {
            if (before.at(i) == '\n' || (before.at(i) == '\r' && (i + 1 == before.size() || before.at(i + 1) != '\n')))
                ++number;
        }
        return number;
    }
    return 0;
}

namespace {

// Each key's value bytes, as QSettings gathers the lines: see IniText::values.
QMap<QString, QByteArray> valueBytes(const QByteArray &text)
{
    // The groups first, each with the lines that belong to it wherever it appears, as QSettings gathers them; then
    // each group's keys in the order of the groups' names, a later line of a key over an earlier one.
    QMap<QString, QByteArray> groups;
    QString group;
    // Headers are looked for past a byte order mark, but [General]'s lines begin at the first byte (see keyBytes).
    qsizetype groupStart = 0;
    qsizetype pos = text.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    const auto gather = [&](qsizetype end) {
        QByteArray &lines = groups[group];
        if (!lines.isEmpty())
            lines += '\n';
        lines += QByteArrayView(text).sliced(groupStart, std::max<qsizetype>(end - groupStart, 0));
    };
    while (readLine(text, pos, start, length, equals)) {
        if (text.at(start) != '[')
            continue;
        gather(start);
        const qsizetype close = text.indexOf(']', start);
        const qsizetype end = close < 0 || close >= start + length ? start + length : close;
        group = groupPrefix(text.mid(start + 1, end - start - 1).trimmed());
        groupStart = pos;
    }
    gather(text.size());

    QMap<QString, QByteArray> written;
    for (auto lines = groups.cbegin(); lines != groups.cend(); ++lines) {
        const QByteArray &bytes = lines.value();
        qsizetype at = 0;
        while (readLine(bytes, at, start, length, equals)) {
            if (equals < 0)
                continue;
            const QString key = lines.key() + unescapedKey(bytes.mid(start, equals - start).trimmed());
            written.insert(key, bytes.mid(equals + 1, start + length - equals - 1));
        }
    }
    return written;
}

} // namespace

namespace {

// A list and a text apart, the items of a list apart: no text can hold the character that parts them.
QString writtenText(const ValueText &value)
{
    return value.isList ? u'L' + value.items.join(QChar(0xfffe)) : u'T' + value.text;
}

} // namespace

QMap<QString, QString> IniText::writtenValues(const QByteArray &text)
{
    const QMap<QString, QByteArray> bytes = valueBytes(text);
    QMap<QString, QString> written;
    for (auto line = bytes.cbegin(); line != bytes.cend(); ++line)
        written.insert(line.key(), writtenText(valueText(line.value())));
    return written;
}

IniText::Read IniText::read(const QByteArray &text)
{
    const QMap<QString, QByteArray> bytes = valueBytes(text);
    QMap<QString, QVariant> decoded;
    Read read;
    for (auto line = bytes.cbegin(); line != bytes.cend(); ++line) {
        const ValueText value = valueText(line.value());
        read.written.insert(line.key(), writtenText(value));
        QString why;
        decoded.insert(line.key(), value.isList ? listOf(value.items, &why) : variantOf(value.text, &why));
        if (!why.isEmpty())
            read.unreadable.insert(line.key(), why);
    }
    // Each key with what QSettings gives when asked for it by that name: nothing for the empty name, but "/" is looked
    // up as the empty key.
    for (auto value = decoded.cbegin(); value != decoded.cend(); ++value) {
        const QString asked = lookedUpKey(value.key());
        read.values.insert(value.key(), value.key().isEmpty() ? QVariant() : decoded.value(asked));
    }
    return read;
}

QVariantMap IniText::values(const QByteArray &text)
{
    return read(text).values;
}

QMap<QString, QByteArray> IniText::keyLines(const QByteArray &text, QMap<QString, QByteArray> *headers)
{
    const Parsed parsed = parse(text);
    QMap<QString, QByteArray> lines;
    for (const Group &group : parsed.groups) {
        const QByteArray header = group.header < 0
            ? GeneralHeader
            : text.mid(parsed.lines.at(group.header).start, parsed.lines.at(group.header).length);
        for (const qsizetype index : group.keyLines) {
            const Line &line = parsed.lines.at(index);
            lines.insert(line.key, text.mid(line.start, line.length).trimmed());
            if (headers)
                headers->insert(line.key, header);
        }
    }
    return lines;
}

QByteArray IniText::edited(const QByteArray &text, const QMap<QString, QByteArray> &lines,
                           const QMap<QString, QByteArray> &headers, const QStringList &removed)
{
    const Parsed parsed = parse(text);
    const auto isRemoved = [&removed](const QString &key) {
        return std::any_of(removed.cbegin(), removed.cend(),
                           [&key](const QString &name) { return key == name || key.startsWith(name + u'/'); });
    };
    QHash<QString, qsizetype> lastLineOf;
    for (qsizetype i = 0; i < parsed.lines.size(); ++i) {
        if (!parsed.lines.at(i).key.isEmpty())
            lastLineOf.insert(parsed.lines.at(i).key, i);
    }

    QList<Edit> edits;
    QSet<qsizetype> dropped;
    for (qsizetype i = 0; i < parsed.lines.size(); ++i) {
        const Line &line = parsed.lines.at(i);
        if (line.key.isEmpty())
            continue;
        if (lines.contains(line.key) && lastLineOf.value(line.key) == i) {
            edits.append({line.start, line.length, withValueOf(text, line, lines.value(line.key))});
        } else if (lines.contains(line.key) || isRemoved(line.key)) {
            const qsizetype begin = lineBegin(text, line.start, parsed.body);
            edits.append({begin, lineEnd(text, line.start + line.length) - begin, {}});
            dropped.insert(i);
        }
    }

    // New keys go where QSettings would write them: in the last group of their name, before the first key that
    // sorts after them; a new group before the first group that sorts after it.
    QMap<QString, QStringList> newKeys;
    for (auto line = lines.cbegin(); line != lines.cend(); ++line) {
        if (!lastLineOf.contains(line.key()))
            newKeys[groupOf(line.key())].append(line.key());
    }
    for (auto group = newKeys.cbegin(); group != newKeys.cend(); ++group) {
        const QString &prefix = group.key();
        const Group *found = nullptr;
        for (const Group &candidate : parsed.groups) {
            if (candidate.prefix == prefix && (candidate.header >= 0 || !candidate.keyLines.isEmpty()))
                found = &candidate;
        }
        if (found) {
            for (const QString &key : group.value()) {
                const QString name = key.mid(prefix.size());
                qsizetype at = -1;
                for (const qsizetype index : found->keyLines) {
                    const Line &line = parsed.lines.at(index);
                    if (!dropped.contains(index) && line.key.mid(prefix.size()) > name) {
                        at = lineBegin(text, line.start, parsed.body);
                        break;
                    }
                }
                QByteArray inserted = lines.value(key) + '\n';
                if (at < 0) {
                    const qsizetype after = found->keyLines.isEmpty() ? found->header : found->keyLines.last();
                    const Line &line = parsed.lines.at(after);
                    QByteArray before;
                    at = placeAfter(text, parsed, line, &before);
                    inserted.prepend(before);
                    // Nothing can follow a value left open in quotes at the end: the key goes before it, in its group.
                    if (at < 0)
                        at = lineBegin(text, line.start, parsed.body);
                }
                edits.append({at, 0, inserted});
            }
            continue;
        }
        QByteArray block = headers.value(group.value().first(), GeneralHeader) + '\n';
        for (const QString &key : group.value())
            block += lines.value(key) + '\n';
        qsizetype at = -1;
        for (const Group &candidate : parsed.groups) {
            if (candidate.header >= 0 && candidate.prefix > prefix) {
                at = lineBegin(text, parsed.lines.at(candidate.header).start, parsed.body);
                break;
            }
        }
        QByteArray before;
        if (at >= 0) {
            block += '\n';
        } else if (closingAtEnd(text, parsed, &before)) {
            at = text.size();
            if (!text.trimmed().isEmpty())
                block.prepend(before + '\n');
        } else if (parsed.groups.size() > 1) {
            // The text ends inside quotes: the group goes before the last group's header.
            at = lineBegin(text, parsed.lines.at(parsed.groups.last().header).start, parsed.body);
            block += '\n';
        } else {
            // ... or first of all, the lines that follow staying in [General].
            at = parsed.body;
            block += '\n' + GeneralHeader + '\n';
        }
        edits.append({at, 0, block});
    }

    // Nothing goes between the byte order mark and a first key whose name is read with it: that name would change
    // (the mark would then begin a line of its own and be dropped with it). It goes before the mark.
    if (parsed.keyFromMark) {
        for (Edit &edit : edits) {
            if (edit.removed == 0 && edit.at == parsed.body)
                edit.at = 0;
        }
    }
    // Insertions before removals at the same place, each kind in the order made.
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        return a.at != b.at ? a.at < b.at : (a.removed == 0) > (b.removed == 0);
    });
    QByteArray result;
    result.reserve(text.size() + 256);
    qsizetype copied = 0;
    for (const Edit &edit : std::as_const(edits)) {
        if (edit.at < copied)
            continue;
        result += QByteArrayView(text).sliced(copied, edit.at - copied);
        result += edit.inserted;
        copied = edit.at + edit.removed;
    }
    result += QByteArrayView(text).sliced(copied);
    return result;
}
