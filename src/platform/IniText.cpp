#include "IniText.h"

#include <QList>
#include <QSet>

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

// One line as QSettings takes it from pos on: blanks and ";" comments before it are passed over; it ends at a line
// break or a ";" outside quotes, and a quoted value or a backslash before a break carries it past that break.
// equals: where its first "=" outside quotes is, or -1.
bool readLine(const QByteArray &text, qsizetype &pos, qsizetype &start, qsizetype &length, qsizetype &equals)
{
    const qsizetype size = text.size();
    bool quoted = false;
    equals = -1;
    start = pos;
    while (start < size && isBlank(text.at(start)))
        ++start;
    qsizetype i = start;
    bool ended = false;
    while (i < size && !ended) {
        const char c = text.at(i++);
        switch (c) {
        case '=':
            if (!quoted && equals < 0)
                equals = i - 1;
            break;
        case '\n':
        case '\r':
            if (i == start + 1)
                ++start;
            else if (!quoted)
                ended = true;
            break;
        case '\\':
            if (i < size) {
                const char next = text.at(i++);
                if (i < size && ((next == '\n' && text.at(i) == '\r') || (next == '\r' && text.at(i) == '\n')))
                    ++i;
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
            }
            break;
        default:
            break;
        }
    }
    if (ended)
        --i;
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

struct Line
{
    qsizetype start = 0;
    qsizetype length = 0;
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
    QList<Line> lines;
    QList<Group> groups;
};

Parsed parse(const QByteArray &text)
{
    Parsed parsed;
    parsed.groups.append(Group());
    qsizetype pos = text.startsWith(ByteOrderMark) ? ByteOrderMark.size() : 0;
    qsizetype start = 0;
    qsizetype length = 0;
    qsizetype equals = -1;
    while (readLine(text, pos, start, length, equals)) {
        Line line{start, length, {}};
        if (text.at(start) == '[') {
            const qsizetype close = text.indexOf(']', start);
            const qsizetype end = close < 0 || close >= start + length ? start + length : close;
            parsed.groups.append(
                {groupPrefix(text.mid(start + 1, end - start - 1).trimmed()), parsed.lines.size(), {}});
        } else if (equals >= 0) {
            line.key = parsed.groups.last().prefix + unescapedKey(text.mid(start, equals - start).trimmed());
            parsed.groups.last().keyLines.append(parsed.lines.size());
        } else {
            // Neither a header nor a key: QSettings passes it over.
            continue;
        }
        parsed.lines.append(line);
    }
    return parsed;
}

// Where the line that holds byte at begins, and where the line that holds byte at ends (past its break).
qsizetype lineBegin(const QByteArray &text, qsizetype at)
{
    while (at > 0 && !isBreak(text.at(at - 1)))
        --at;
    return at;
}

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

struct Edit
{
    qsizetype at = 0;
    qsizetype removed = 0;
    QByteArray inserted;
};

} // namespace

qsizetype IniText::firstForeignLine(const QByteArray &text)
{
    const QByteArray body = text.startsWith(ByteOrderMark) ? text.mid(ByteOrderMark.size()) : text;
    qsizetype number = 0;
    for (const QByteArray &raw : body.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#') || line.contains('=')
            || (line.startsWith('[') && line.endsWith(']')))
            continue;
        return number;
    }
    return 0;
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
            edits.append({line.start, line.length, lines.value(line.key)});
        } else if (lines.contains(line.key) || isRemoved(line.key)) {
            const qsizetype begin = lineBegin(text, line.start);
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
    const QByteArray ending = text.isEmpty() || isBreak(text.back()) ? QByteArray() : QByteArray("\n");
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
                        at = lineBegin(text, line.start);
                        break;
                    }
                }
                QByteArray inserted = lines.value(key) + '\n';
                if (at < 0) {
                    const qsizetype after = found->keyLines.isEmpty() ? found->header : found->keyLines.last();
                    const Line &line = parsed.lines.at(after);
                    at = lineEnd(text, line.start + line.length);
                    if (at == text.size())
                        inserted.prepend(ending);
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
                at = lineBegin(text, parsed.lines.at(candidate.header).start);
                break;
            }
        }
        if (at >= 0)
            block += '\n';
        else if (!text.trimmed().isEmpty())
            block.prepend(ending + '\n');
        edits.append({at < 0 ? text.size() : at, 0, block});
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
