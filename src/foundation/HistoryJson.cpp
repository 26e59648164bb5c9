/*
 * Turns a list of history entries into the file's JSON text and back. encode() checks each entry's
 * id and time, writes the indented text by hand through appendMember and appendString, and returns
 * it as UTF-8 bytes. decode() and decodeEntry() let QJsonDocument parse the text, then hand each
 * object to an EntryReader. The reader checks every key in turn and stops at the first fault, with
 * a message that names the entry's index. parseId and parseTimestamp accept only the shapes the
 * writer produces, so a decoded list can always be encoded again.
 */
#include "HistoryJson.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QTimeZone>

namespace {

void appendHex4(QString &out, char16_t unit)
{
    out += QStringLiteral("\\u%1").arg(uint(unit), 4, 16, QLatin1Char('0'));
}

// A JSON string as the file writes it: slashes escaped, control characters escaped, every other
// character as UTF-8. Lone surrogates (undecodable bytes of a file name) become \udcXX escapes, which
// the reader turns back into the same characters, so such paths survive a restart.
void appendString(QString &out, const QString &text)
{
    out += QLatin1Char('"');
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        switch (u) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'/':
            out += QLatin1String("\\/");
            continue;
        case u'\b':
            out += QLatin1String("\\b");
            continue;
        case u'\f':
            out += QLatin1String("\\f");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        if (u < 0x20) {
            appendHex4(out, u);
        } else if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            out += c;
            out += text.at(++i);
        } else if (c.isSurrogate()) {
            appendHex4(out, u);
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
}

void appendMember(QString &out, const char *key, int indent)
{
    // The key goes out unescaped; callers pass plain ASCII names. The caller writes the value and
    // the trailing comma.
    out += QString(indent, QLatin1Char(' '));
    out += QLatin1Char('"');
    out += QLatin1String(key);
    out += QLatin1String("\" : ");
}

bool writableTimestamp(const QDateTime &timestamp)
{
    if (!timestamp.isValid())
        return false;
    // Checked in UTC because timestampText() writes UTC, and the four-digit yyyy of that format
    // holds only years 1 to 9999.
    const int year = timestamp.toUTC().date().year();
    return year >= 1 && year <= 9999;
}

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// 8-4-4-4-12 hexadecimal digits of either case, nothing around them.
bool parseId(const QString &text, QUuid *id)
{
    if (text.size() != 36)
        return false;
    // Checks every position, dashes at 8, 13, 18 and 23 and hex digits elsewhere, so braces or a
    // missing dash are refused before QUuid sees the text.
    for (int i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text.at(i) != u'-' : !isHexDigit(text.at(i)))
            return false;
    }
    *id = QUuid::fromString(text);
    // QUuid::fromString gives the nil UUID for text it cannot parse, so a nil result is accepted
    // only when the text really is all zeros; read() then refuses it with its own message.
    return !id->isNull() || text == QLatin1String("00000000-0000-0000-0000-000000000000");
}

bool readDigits(const QString &text, qsizetype at, int count, int *value)
{
    int result = 0;
    for (int i = 0; i < count; ++i) {
        const QChar c = text.at(at + i);
        if (c < u'0' || c > u'9')
            return false;
        // At most four digits are read, so result cannot overflow an int.
        result = result * 10 + (c.unicode() - u'0');
    }
    *value = result;
    return true;
}

// An internet date-time in whole seconds: "YYYY-MM-DDTHH:MM:SS" then "Z" or "+HH:MM" / "-HH:MM".
// A fraction of a second is refused, as the store only ever writes whole seconds.
bool parseTimestamp(const QString &text, QDateTime *timestamp)
{
    // 20 characters for the Z form and 25 for a ±HH:MM offset. Any other length, a fraction for
    // example, is refused before any index is read.
    if (text.size() != 20 && text.size() != 25)
        return false;
    int year, month, day, hour, minute, second;
    if (!readDigits(text, 0, 4, &year) || text.at(4) != u'-' || !readDigits(text, 5, 2, &month) || text.at(7) != u'-'
        || !readDigits(text, 8, 2, &day) || text.at(10) != u'T' || !readDigits(text, 11, 2, &hour)
        || text.at(13) != u':' || !readDigits(text, 14, 2, &minute) || text.at(16) != u':'
        || !readDigits(text, 17, 2, &second))
        return false;
    int offsetSeconds = 0;
    if (text.size() == 20) {
        if (text.at(19) != u'Z')
            return false;
    } else {
        int offsetHours, offsetMinutes;
        const QChar sign = text.at(19);
        if ((sign != u'+' && sign != u'-') || !readDigits(text, 20, 2, &offsetHours) || text.at(22) != u':'
            || !readDigits(text, 23, 2, &offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return false;
        // "+02:00" gives 7200 and "-05:30" gives -19800.
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (sign == u'-' ? -1 : 1);
    }
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    // QDate and QTime reject out-of-range parts such as month 13, April 31 or hour 24; year 0 is
    // refused separately.
    if (year < 1 || !date.isValid() || !time.isValid())
        return false;
    *timestamp = QDateTime(date, time, QTimeZone::utc()).addSecs(-offsetSeconds);
    return timestamp->isValid();
}

// Integral and within 64 bits; 5.0 counts as 5, 5.5 and 1e300 do not.
bool readInteger(const QJsonValue &value, qint64 *result)
{
    if (!value.isDouble())
        return false;
    // toInteger returns the given default when the double is not integral or does not fit in
    // qint64, so the two defaults disagree only in that case. 5.5 yields 0 and 1, while 5.0 yields
    // 5 both times.
    const qint64 low = value.toInteger(0);
    if (low != value.toInteger(1))
        return false;
    *result = low;
    return true;
}

// A value from the file for a log line, cut short: a broken file may hold texts of any length.
QString quoted(const QString &value)
{
    constexpr qsizetype Limit = 80;
    // A 100-character value is logged as its first 80 characters followed by "...", inside quotes.
    return QLatin1Char('"') + (value.size() > Limit ? value.left(Limit) + QStringLiteral("...") : value)
        + QLatin1Char('"');
}

// Reads one entry object into a HistoryEntry and keeps the first fault as "entry <index>:
// <reason>" for error(). m_object is held by reference, so the object must outlive the reader, as
// the locals in decode() and decodeEntry() do.
class EntryReader
{
public:
    EntryReader(const QJsonObject &object, qsizetype index)
        : m_object(object)
        , m_index(index)
    {
    }

    // Returns false with a "missing" message only when the key is absent. A present null is still
    // returned, and the type check after it rejects the null.
    bool required(const char *key, QJsonValue *value)
    {
        const auto found = m_object.constFind(QLatin1String(key));
        if (found == m_object.constEnd())
            return fail(QStringLiteral("missing \"%1\"").arg(QLatin1String(key)));
        *value = found.value();
        return true;
    }

    bool wrongType(const char *key, const char *expected)
    {
        return fail(QStringLiteral("\"%1\" is not %2").arg(QLatin1String(key), QLatin1String(expected)));
    }

    bool fail(const QString &reason)
    {
        m_error = QStringLiteral("entry %1: %2").arg(m_index).arg(reason);
        return false;
    }

    // Keys are checked in the writer's order, and the first fault stops the read with entry partly
    // filled. Keys the reader does not know are ignored.
    bool read(HistoryEntry *entry)
    {
        QJsonValue value;
        if (!required("bytesAffected", &value))
            return false;
        if (!readInteger(value, &entry->bytesAffected))
            return wrongType("bytesAffected", "a 64-bit integer");

        // detail is the only optional key. An absent or null value leaves entry->detail as it was,
        // and any other non-string value fails.
        const QJsonValue detail = m_object.value(QLatin1String("detail"));
        if (detail.isString())
            entry->detail = detail.toString();
        else if (!detail.isUndefined() && !detail.isNull())
            return wrongType("detail", "a string");

        if (!required("id", &value))
            return false;
        if (!value.isString())
            return wrongType("id", "a string");
        if (!parseId(value.toString(), &entry->id))
            return fail(QStringLiteral("\"id\" is not a UUID: %1").arg(quoted(value.toString())));
        // What the writer cannot write back would stop every later save.
        if (entry->id.isNull())
            return fail(QStringLiteral("\"id\" is the nil UUID"));

        if (!required("kind", &value))
            return false;
        if (!value.isString())
            return wrongType("kind", "a string");
        const std::optional<HistoryEntry::Kind> kind = HistoryEntry::kindFromRawValue(value.toString());
        if (!kind)
            return fail(QStringLiteral("unknown kind %1").arg(quoted(value.toString())));
        entry->kind = *kind;

        if (!required("paths", &value))
            return false;
        if (!value.isArray())
            return wrongType("paths", "an array");
        const QJsonArray paths = value.toArray();
        entry->paths.reserve(paths.size());
        // Every element must be a string; an empty array gives an empty list, as encode() writes
        // "[]".
        for (const QJsonValue &path : paths) {
            if (!path.isString())
                return wrongType("paths", "an array of strings");
            entry->paths.append(path.toString());
        }

        if (!required("success", &value))
            return false;
        if (!value.isBool())
            return wrongType("success", "true or false");
        entry->success = value.toBool();

        if (!required("timestamp", &value))
            return false;
        if (!value.isString())
            return wrongType("timestamp", "a string");
        if (!parseTimestamp(value.toString(), &entry->timestamp))
            return fail(
                QStringLiteral("\"timestamp\" is not a date-time in whole seconds: %1").arg(quoted(value.toString())));
        // An offset can carry a time past the years the writer can write.
        if (!writableTimestamp(entry->timestamp))
            return fail(QStringLiteral("\"timestamp\" lies outside the years 1 to 9999 in UTC: %1")
                            .arg(quoted(value.toString())));

        if (!required("title", &value))
            return false;
        if (!value.isString())
            return wrongType("title", "a string");
        entry->title = value.toString();
        return true;
    }

    const QString &error() const { return m_error; }

private:
    const QJsonObject &m_object;
    qsizetype m_index;
    QString m_error;
};

} // namespace

// Converted to UTC with whole seconds only, so milliseconds are dropped and the result matches
// what parseTimestamp reads back.
QString HistoryJson::timestampText(const QDateTime &timestamp)
{
    return timestamp.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

QString HistoryJson::idText(const QUuid &id)
{
    // Upper-case with no braces; parseId accepts either case.
    return id.toString(QUuid::WithoutBraces).toUpper();
}

bool HistoryJson::encode(const QList<HistoryEntry> &entries, QByteArray *text, QString *error)
{
    // An empty list is the two bytes "[]" with no newline, unlike the indented form below.
    if (entries.isEmpty()) {
        *text = QByteArrayLiteral("[]");
        return true;
    }
    QString out;
    // 400 characters per entry is only a starting capacity; the string grows past it as needed.
    out.reserve(entries.size() * 400);
    out += QLatin1String("[\n");
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const HistoryEntry &entry = entries.at(i);
        // Checked before this entry's output, and the whole call fails. *text is assigned only at
        // the end, so a failure leaves the caller's text as it was.
        if (entry.id.isNull()) {
            *error = QStringLiteral("entry %1 has no id").arg(i);
            return false;
        }
        if (!writableTimestamp(entry.timestamp)) {
            *error = QStringLiteral("entry %1 has no time that the file can hold").arg(i);
            return false;
        }
        // Keys in byte order: bytesAffected, detail, id, kind, paths, success, timestamp, title.
        out += QLatin1String("  {\n");
        appendMember(out, "bytesAffected", 4);
        out += QString::number(entry.bytesAffected);
        out += QLatin1String(",\n");
        // Written only when detail holds a value; decode reads an absent key back as no value, so
        // both forms round-trip.
        if (entry.detail) {
            appendMember(out, "detail", 4);
            appendString(out, *entry.detail);
            out += QLatin1String(",\n");
        }
        appendMember(out, "id", 4);
        appendString(out, idText(entry.id));
        out += QLatin1String(",\n");
        appendMember(out, "kind", 4);
        appendString(out, HistoryEntry::rawValue(entry.kind));
        out += QLatin1String(",\n");
        appendMember(out, "paths", 4);
        if (entry.paths.isEmpty()) {
            out += QLatin1String("[]");
        } else {
            out += QLatin1String("[\n");
            for (qsizetype p = 0; p < entry.paths.size(); ++p) {
                out += QLatin1String("      ");
                appendString(out, entry.paths.at(p));
                // Paths go one per line at six spaces, with no comma after the last, and the
                // closing bracket sits at four.
                out += p + 1 < entry.paths.size() ? QLatin1String(",\n") : QLatin1String("\n");
            }
            out += QLatin1String("    ]");
        }
        out += QLatin1String(",\n");
        appendMember(out, "success", 4);
        out += entry.success ? QLatin1String("true") : QLatin1String("false");
        out += QLatin1String(",\n");
        appendMember(out, "timestamp", 4);
        appendString(out, timestampText(entry.timestamp));
        out += QLatin1String(",\n");
        appendMember(out, "title", 4);
        appendString(out, entry.title);
        out += QLatin1String("\n  }");
        out += i + 1 < entries.size() ? QLatin1String(",\n") : QLatin1String("\n");
    }
    out += QLatin1Char(']');
    *text = out.toUtf8();
    return true;
}

bool HistoryJson::decode(const QByteArray &text, QList<HistoryEntry> *entries, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // offset is the position in text where QJsonDocument stopped.
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("not valid JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
        return false;
    }
    if (!document.isArray()) {
        *error = QStringLiteral("the top level is not an array");
        return false;
    }
    const QJsonArray array = document.array();
    // Entries gather in a local list and reach *entries only after all of them have been read, so
    // a failure leaves the caller's list unchanged.
    QList<HistoryEntry> decoded;
    decoded.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        const QJsonValue value = array.at(i);
        if (!value.isObject()) {
            *error = QStringLiteral("entry %1 is not an object").arg(i);
            return false;
        }
        const QJsonObject object = value.toObject();
        EntryReader reader(object, i);
        HistoryEntry entry;
        if (!reader.read(&entry)) {
            *error = reader.error();
            return false;
        }
        decoded.append(std::move(entry));
    }
    *entries = std::move(decoded);
    return true;
}

bool HistoryJson::decodeEntry(const QByteArray &objectText, qsizetype index, HistoryEntry *entry, QString *error)
{
    QJsonParseError parseError;
    // Parses one object on its own, as the stream reader cuts it from the array. Unlike decode(),
    // a failure here may leave *entry partly filled.
    const QJsonDocument document = QJsonDocument::fromJson(objectText, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = QStringLiteral("entry %1 is not valid JSON: %2").arg(index).arg(parseError.errorString());
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("entry %1 is not an object").arg(index);
        return false;
    }
    const QJsonObject object = document.object();
    EntryReader reader(object, index);
    if (!reader.read(entry)) {
        *error = reader.error();
        return false;
    }
    return true;
}
