/*
 * Reads one key-file from disk within MaxFileBytes and parses the chosen group into a map of
 * unlocalized keys to values with escapes undone; the accessors read that map, so a missing key
 * gives an empty string. read checks the size and then hands the bytes to parse. Apart from that,
 * listIn walks an applications folder through collectIds and names each entry by its desktop id,
 * and idsIn keeps only those ids.
 */
#include "platform/DesktopEntry.h"

#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/ShellCommand.h"

namespace {

// The deepest folder level collectIds still lists: the applications folder is depth 0, so entries
// up to four sub-folders down are found.
constexpr int MaxFolderDepth = 4;

// The format's escapes of string values: \s, \n, \t, \r and \\; any other pair stays as it is.
QString unescaped(const QString &raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        // A backslash as the last character has nothing to escape and stays as it is: "a\" stays
        // "a\".
        if (c != u'\\' || i + 1 == raw.size()) {
            text.append(c);
            continue;
        }
        // i moves past the escaped character, so the next pass starts after the pair: "a\sb" gives
        // "a b", and "\x" keeps both characters.
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': text.append(u' '); break;
        case 'n': text.append(u'\n'); break;
        case 't': text.append(u'\t'); break;
        case 'r': text.append(u'\r'); break;
        case '\\': text.append(u'\\'); break;
        default:
            text.append(c);
            text.append(next);
        }
    }
    return text;
}

// Each level adds the folder's name and '-' to prefix: kde/foo.desktop under the applications
// folder gives "kde-foo". A folder that cannot be read adds nothing. Dot names are never listed,
// and statuses are no-follow, so a link to a folder is not entered.
void collectIds(const QString &folder, const QString &prefix, int depth, int maxDepth, QList<DesktopEntry::Listed> &ids)
{
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, false);
    if (!entries)
        return;
    for (const DirectoryEntry &entry : *entries) {
        if (entry.status.isDirectory()) {
            if (depth < maxDepth)
                collectIds(folder + u'/' + entry.name, prefix + entry.name + u'-', depth + 1, maxDepth, ids);
            continue;
        }
        // The length test leaves out a name that is only ".desktop"; chopped(8) drops the suffix.
        if (entry.name.endsWith(QLatin1String(".desktop")) && entry.name.size() > 8)
            ids.append({prefix + entry.name.chopped(8), folder + u'/' + entry.name});
    }
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    // Asking for one byte more than the bound tells a file of exactly MaxFileBytes from a longer
    // one.
    const std::optional<QByteArray> data = LocalFiles::readRegularFilePrefix(path, MaxFileBytes + 1);
    if (!data || data->size() > MaxFileBytes)
        return std::nullopt;
    return parse(*data);
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &data)
{
    return parse(data, "Desktop Entry");
}

std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray &data, QByteArrayView group)
{
    DesktopEntry entry;
    bool inGroup = false;
    bool found = false;
    // A UTF-8 byte-order mark some editors write is no part of the first line.
    const QByteArrayView text =
        QByteArrayView(data).startsWith("\xEF\xBB\xBF") ? QByteArrayView(data).sliced(3) : QByteArrayView(data);
    // A trailing '\r' is dropped, so files with CRLF line ends parse the same.
    for (QByteArray line : text.toByteArray().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const QByteArray trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith('#'))
            continue;
        if (trimmed.startsWith('[') && trimmed.endsWith(']')) {
            // Only the first group of that name counts; a repeated one is ignored.
            inGroup = !found && QByteArrayView(trimmed).sliced(1, trimmed.size() - 2) == group;
            found = found || inGroup;
            continue;
        }
        if (!inGroup)
            continue;
        // A line with no '=', or one that starts with '=', has no key and is passed over.
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        // Localized values ("Name[de]") are left out: the program shows the untranslated ones.
        if (key.isEmpty() || key.contains('['))
            continue;
        const QString name = FileName::decode(key);
        // The first value of a repeated key wins.
        if (entry.m_values.contains(name))
            continue;
        QByteArray raw = line.mid(equals + 1);
        // Only the leading blanks are removed; trailing ones stay. Escapes are undone afterwards,
        // so a leading "\s" keeps its space.
        while (!raw.isEmpty() && (raw.front() == ' ' || raw.front() == '\t'))
            raw.remove(0, 1);
        entry.m_values.insert(name, unescaped(FileName::decode(raw)));
    }
    if (!found)
        return std::nullopt;
    return entry;
}

QStringList DesktopEntry::categories() const
{
    QStringList list;
    // "A;B;;" gives A and B: empty parts are dropped.
    for (const QString &part : value(QStringLiteral("Categories")).split(u';')) {
        const QString category = part.trimmed();
        if (!category.isEmpty())
            list.append(category);
    }
    return list;
}

// Blanks outside quotes end an argument. A quote opens a quoted stretch inside the current
// argument, so a"b c"d is the single argument "ab cd". Inside quotes a backslash takes the next
// character as it is. "" gives one empty argument.
QStringList DesktopEntry::execArguments() const
{
    const QString exec = value(QStringLiteral("Exec"));
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == u'"') {
                quoted = false;
            } else if (c == u'\\' && i + 1 < exec.size()) {
                current.append(exec.at(++i));
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == u' ' || c == u'\t') {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            continue;
        }
        inArgument = true;
        if (c == u'"')
            quoted = true;
        else
            current.append(c);
    }
    // An unclosed quote gives nothing, as a missing Exec does.
    if (quoted)
        return {};
    if (inArgument)
        arguments.append(current);
    return arguments;
}

ShellCommand DesktopEntry::command() const
{
    return ShellCommand::fromArguments(execArguments(), value(QStringLiteral("Path")));
}

QStringList DesktopEntry::idsIn(const QString &applicationsFolder)
{
    QStringList ids;
    for (const Listed &listed : listIn(applicationsFolder))
        ids.append(listed.id);
    return ids;
}

QList<DesktopEntry::Listed> DesktopEntry::listIn(const QString &applicationsFolder, bool subFolders)
{
    QList<Listed> listed;
    // Without subFolders the depth bound is 0, so collectIds never enters a sub-folder.
    collectIds(applicationsFolder, QString(), 0, subFolders ? MaxFolderDepth : 0, listed);
    return listed;
}
