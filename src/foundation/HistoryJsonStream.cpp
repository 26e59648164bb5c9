/*
 * Reads the history array a megabyte at a time and hands on each entry as soon as its object is
 * complete. decode() pulls pieces from the device and feeds them to a Reader. Between entries the
 * Reader walks the bytes through an Expect state; inside an entry it copies bytes and counts
 * brackets that lie outside strings. Each finished object goes to HistoryJson::decodeEntry and
 * then to take, and finish() checks that the array was closed.
 */
#include "HistoryJsonStream.h"

#include "foundation/HistoryJson.h"

#include <QIODevice>

namespace {

// An entry larger than one read spans several pieces, and the Reader joins them.
constexpr qint64 ChunkBytes = 1024 * 1024;

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where the reader stands between the members of the array.
enum class Expect { Open, FirstMember, Member, Separator, Nothing };

class Reader
{
public:
    Reader(const std::function<void(HistoryEntry &&)> &take, QString *error)
        : m_take(take)
        , m_error(error)
    {
    }

    // Reads a piece; false at the first fault.
    bool feed(const QByteArray &piece)
    {
        const qsizetype size = piece.size();
        qsizetype i = 0;
        // A UTF-8 byte order mark is skipped only at the very start of the first piece.
        if (m_atStart && piece.startsWith("\xef\xbb\xbf"))
            i = 3;
        m_atStart = false;
        while (i < size) {
            // Inside an entry, member() consumes bytes up to the closing brace or the end of the
            // piece. Depth and string state carry over to the next piece.
            if (m_depth > 0) {
                i = member(piece, i);
                if (m_depth == 0 && !takeMember())
                    return false;
                continue;
            }
            const char c = piece.at(i);
            if (isJsonSpace(c)) {
                ++i;
                continue;
            }
            switch (m_expect) {
            case Expect::Open:
                if (c != '[')
                    return fail(QStringLiteral("the top level is not an array"));
                m_expect = Expect::FirstMember;
                ++i;
                continue;
            case Expect::FirstMember:
                if (c == ']') {
                    m_expect = Expect::Nothing;
                    ++i;
                    continue;
                }
                break;
            case Expect::Member:
                break;
            case Expect::Separator:
                if (c == ',')
                    m_expect = Expect::Member;
                else if (c == ']')
                    m_expect = Expect::Nothing;
                else
                    return fail(QStringLiteral("not valid JSON: no comma after entry %1").arg(m_index - 1));
                ++i;
                continue;
            case Expect::Nothing:
                return fail(QStringLiteral("not valid JSON: text after the array"));
            }
            // Anything but "{" where an entry should start, including "]" after a comma, is
            // reported as a non-object entry.
            if (c != '{')
                return fail(QStringLiteral("entry %1 is not an object").arg(m_index));
            // The brace is kept because member() starts after it, and decodeEntry needs the whole
            // object.
            m_member = QByteArray(1, c);
            m_depth = 1;
            m_inString = false;
            m_escaped = false;
            ++i;
        }
        return true;
    }

    bool finish()
    {
        // Text that stops before the closing bracket or partway through an entry is refused, and
        // so is empty text.
        if (m_expect != Expect::Nothing || m_depth > 0)
            return fail(QStringLiteral("not valid JSON: the text ends early"));
        return true;
    }

private:
    // Takes the member's bytes from i on up to its closing bracket, or to the end of the piece; where it stopped.
    qsizetype member(const QByteArray &piece, qsizetype i)
    {
        const qsizetype from = i;
        const qsizetype size = piece.size();
        for (; i < size && m_depth > 0; ++i) {
            const char c = piece.at(i);
            // Brackets inside strings are not counted. m_escaped makes the byte after a backslash
            // inert, so \" does not end the string.
            if (m_inString) {
                if (m_escaped)
                    m_escaped = false;
                else if (c == '\\')
                    m_escaped = true;
                else if (c == '"')
                    m_inString = false;
            } else if (c == '"') {
                m_inString = true;
            } else if (c == '{' || c == '[') {
                ++m_depth;
            } else if (c == '}' || c == ']') {
                // Depth reaches 0 at the entry's own closing brace, and the loop's ++i still
                // includes that brace in the copied bytes.
                --m_depth;
            }
        }
        m_member.append(piece.constData() + from, i - from);
        return i;
    }

    bool takeMember()
    {
        HistoryEntry entry;
        if (!HistoryJson::decodeEntry(m_member, m_index, &entry, m_error))
            return false;
        m_take(std::move(entry));
        ++m_index;
        m_member.clear();
        m_expect = Expect::Separator;
        return true;
    }

    bool fail(const QString &reason)
    {
        *m_error = reason;
        return false;
    }

    // Held by reference, so the function given to decode() must outlive the Reader, which it does
    // within that call.
    const std::function<void(HistoryEntry &&)> &m_take;
    QString *m_error;
    Expect m_expect = Expect::Open;
    bool m_atStart = true;
    QByteArray m_member;
    int m_depth = 0;
    bool m_inString = false;
    bool m_escaped = false;
    qsizetype m_index = 0;
};

} // namespace

bool HistoryJsonStream::decode(QIODevice &device, const std::function<void(HistoryEntry &&)> &take, QString *error)
{
    Reader reader(take, error);
    for (;;) {
        const QByteArray piece = device.read(ChunkBytes);
        // An empty read is either the end, where the text must be complete, or a device error.
        if (piece.isEmpty()) {
            if (device.atEnd())
                return reader.finish();
            *error = device.errorString();
            return false;
        }
        if (!reader.feed(piece))
            return false;
    }
}
