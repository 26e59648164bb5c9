#include "platform/DesktopEntry.h"

#include "platform/DirectoryReader.h"
#include "platform/FileName.h"
#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"

#include <QDir>
#include <QRegularExpression>

namespace {

constexpr int MaxFolderDepth = 4;

// The format's escapes of string values: \s, \n, \t, \r and \\; any other pair stays as it is.
QString unescaped(const QString &raw)
{
    QString text;
    text.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != u'\\' || i + 1 == raw.size()) {
            text.append(c);
            continue;
        }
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

void collectIds(const QString &folder, const QString &prefix, int depth, QList<DesktopEntry::Listed> &ids)
{
    const std::optional<QList<DirectoryEntry>> entries = DirectoryReader::read(folder, false);
    if (!entries)
        return;
    for (const DirectoryEntry &entry : *entries) {
        if (entry.status.isDirectory()) {
            if (depth < MaxFolderDepth)
                collectIds(folder + u'/' + entry.name, prefix + entry.name + u'-', depth + 1, ids);
            continue;
        }
        if (entry.name.endsWith(QLatin1String(".desktop")) && entry.name.size() > 8)
            ids.append({prefix + entry.name.chopped(8), folder + u'/' + entry.name});
    }
}

QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// "NAME=value" as env takes it.
bool isSetting(const QString &argument)
{
    const qsizetype equals = argument.indexOf(u'=');
    return equals > 0 && !argument.left(equals).contains(u'/');
}

// "NAME=value" as a shell takes it before a command: NAME a shell variable name.
bool isAssignment(const QString &word)
{
    const qsizetype equals = word.indexOf(u'=');
    if (equals <= 0)
        return false;
    for (qsizetype i = 0; i < equals; ++i) {
        const char16_t c = word.at(i).unicode();
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Programs that run the command after their own options (and a fixed number of their own arguments).
struct Wrapper {
    const char *name;
    const char *valueOptions; // the options whose value is the next word, each between spaces
    int arguments; // taskset's mask, chrt's priority, timeout's duration
};
const Wrapper Wrappers[] = {
    {"env", " -u --unset -C --chdir -S --split-string ", 0},
    {"exec", " -a ", 0},
    {"nice", " -n --adjustment ", 0},
    {"ionice", " -c --class -n --classdata -p --pid -P --pgid -u --uid ", 0},
    {"taskset", "", 1},
    {"chrt", " -T --sched-runtime -P --sched-period -D --sched-deadline ", 1},
    {"nohup", "", 0},
    {"setsid", "", 0},
    {"stdbuf", " -i --input -o --output -e --error ", 0},
    {"timeout", " -s --signal -k --kill-after ", 1},
    {"firejail", "", 0},
    {"gamemoderun", "", 0},
    {"prime-run", "", 0},
    {"optirun", "", 0},
    {"primusrun", "", 0},
};

const Wrapper *wrapperNamed(const QString &name)
{
    for (const Wrapper &wrapper : Wrappers) {
        if (name == QLatin1String(wrapper.name))
            return &wrapper;
    }
    return nullptr;
}

bool isShell(const QString &name)
{
    for (const char *shell : {"sh", "bash", "dash", "zsh", "ksh", "mksh"}) {
        if (name == QLatin1String(shell))
            return true;
    }
    return false;
}

// Shell commands inside shell commands are followed this deep.
constexpr int MaxShellDepth = 4;

struct ShellWord {
    QString text;
    bool isOperator = false; // ";", "&", "|", "&&", "||", "(", ")"; a new line is ";"
};

// A command line as sh splits it: quotes and backslashes undone, operators as words of their own, redirections
// left out. Expansions stay as written. Nothing when a quote is not closed.
std::optional<QList<ShellWord>> shellWords(const QString &line)
{
    QList<ShellWord> words;
    QString current;
    bool inWord = false;
    bool dropNext = false; // the target of a redirection
    const auto finish = [&] {
        if (inWord && !dropNext)
            words.append({current, false});
        if (inWord)
            dropNext = false;
        current.clear();
        inWord = false;
    };
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == u'\'') {
            const qsizetype end = line.indexOf(u'\'', i + 1);
            if (end < 0)
                return std::nullopt;
            current += line.mid(i + 1, end - i - 1);
            inWord = true;
            i = end;
        } else if (c == u'"') {
            qsizetype j = i + 1;
            for (; j < line.size() && line.at(j) != u'"'; ++j) {
                if (line.at(j) == u'\\' && j + 1 < line.size() && QStringView(u"$`\"\\\n").contains(line.at(j + 1))) {
                    if (line.at(++j) == u'\n')
                        continue;
                }
                current += line.at(j);
            }
            if (j >= line.size())
                return std::nullopt;
            inWord = true;
            i = j;
        } else if (c == u'\\') {
            if (i + 1 < line.size() && line.at(++i) != u'\n') {
                current += line.at(i);
                inWord = true;
            }
        } else if (c == u' ' || c == u'\t') {
            finish();
        } else if (c == u'>' || c == u'<' || (c == u'&' && i + 1 < line.size() && line.at(i + 1) == u'>')) {
            // "2>&1", ">/dev/null", "&>log": a descriptor number before it goes with it.
            bool number = inWord && !current.isEmpty();
            for (QChar d : std::as_const(current))
                number = number && d.isDigit();
            if (number) {
                current.clear();
                inWord = false;
            } else {
                finish();
            }
            while (i + 1 < line.size() && QStringView(u"<>&|-").contains(line.at(i + 1)))
                ++i;
            // "2>&1" names a descriptor, no file: the digits after "&" are dropped with it.
            dropNext = true;
        } else if (c == u'\n' || c == u';' || c == u'&' || c == u'|' || c == u'(' || c == u')') {
            finish();
            dropNext = false;
            QString op = c == u'\n' ? QStringLiteral(";") : QString(c);
            if ((c == u'&' || c == u'|' || c == u';') && i + 1 < line.size() && line.at(i + 1) == c)
                op += line.at(++i);
            words.append({op, true});
        } else if (c == u'#' && !inWord) {
            const qsizetype end = line.indexOf(u'\n', i);
            if (end < 0)
                break;
            i = end - 1;
        } else {
            current += c;
            inWord = true;
        }
    }
    finish();
    return words;
}

// A path as a command names it: a relative one with a "/" is taken in folder when a "cd" said where that is.
QString inFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty() || !path.contains(u'/'))
        return path;
    if (path.startsWith(u'/') || DesktopEntry::withHome(path, QStringLiteral("/")) != path)
        return QDir::cleanPath(path);
    return folder.isEmpty() ? path : QDir::cleanPath(folder + u'/' + path);
}

// The folder a "cd TARGET" (or env's -C) leads to from folder; empty when nobody can tell ("cd -", a relative
// target from a folder not known).
QString changedFolder(const QString &target, const QString &folder)
{
    if (target == QLatin1String("-") || target.isEmpty())
        return QString();
    if (target.startsWith(u'/') || DesktopEntry::withHome(target, QStringLiteral("/")) != target)
        return QDir::cleanPath(target);
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + u'/' + target);
}

struct Command {
    QString program; // as written, or in the folder a leading "cd" named
    QStringList arguments;
};

std::optional<Command> shellCommand(const QList<ShellWord> &words, QString folder, int depth);

// The command that words run, past assignments and the wrappers that run a command of their own, and into
// "sh -c".
std::optional<Command> commandOf(QStringList words, QString folder, int depth)
{
    qsizetype at = 0;
    // Each turn consumes at least one word; env -S adds some back, bounded by the turns.
    for (int turns = 0; at < words.size() && turns < 256; ++turns) {
        const QString &word = words.at(at);
        if (isAssignment(word)) {
            ++at;
            continue;
        }
        const QString name = fileNameOf(word);
        if (const Wrapper *wrapper = wrapperNamed(name)) {
            const bool env = name == QLatin1String("env");
            ++at;
            while (at < words.size()) {
                const QString option = words.at(at);
                if (option == QLatin1String("--")) {
                    ++at;
                    break;
                }
                if (env && isSetting(option)) {
                    ++at;
                    continue;
                }
                if (!option.startsWith(u'-') || option.size() < 2)
                    break;
                const bool takesValue = QLatin1String(wrapper->valueOptions).contains(u' ' + option + u' ');
                const QString value = takesValue && at + 1 < words.size() ? words.at(at + 1) : QString();
                if (env && (option == QLatin1String("-C") || option == QLatin1String("--chdir")))
                    folder = changedFolder(value, folder);
                else if (env && option.startsWith(QLatin1String("--chdir=")))
                    folder = changedFolder(option.mid(8), folder);
                if (env
                    && (option == QLatin1String("-S") || option == QLatin1String("--split-string")
                        || option.startsWith(QLatin1String("--split-string="))
                        || option.startsWith(QLatin1String("-S")))) {
                    // env -S "A=1 prog args": the string's words take its place.
                    QString split = takesValue ? value : option.mid(option.startsWith(QLatin1String("-S")) ? 2 : 15);
                    const QStringList more =
                        split.split(QRegularExpression(QStringLiteral("[ \t]+")), Qt::SkipEmptyParts);
                    words = words.mid(0, at) + more + words.mid(at + (takesValue ? 2 : 1));
                    continue;
                }
                at += takesValue ? 2 : 1;
            }
            at += wrapper->arguments;
            continue;
        }
        if (isShell(name)) {
            // "sh -c 'command'", "bash -lc 'command'": the command string is the first word after the options.
            bool command = false;
            qsizetype j = at + 1;
            while (j < words.size() && (words.at(j).startsWith(u'-') || words.at(j).startsWith(u'+'))) {
                const QString option = words.at(j);
                if (option == QLatin1String("--") || option == QLatin1String("-")) {
                    ++j;
                    break;
                }
                if (!option.startsWith(QLatin1String("--")) && option.mid(1).contains(u'c'))
                    command = true;
                const bool named = option.size() == 2 && (option.at(1) == u'o' || option.at(1) == u'O');
                j += named ? 2 : 1;
            }
            if (command && j < words.size() && depth < MaxShellDepth) {
                const std::optional<QList<ShellWord>> inner = shellWords(words.at(j));
                return inner ? shellCommand(*inner, folder, depth + 1) : std::nullopt;
            }
        }
        return Command{inFolder(word, folder), words.mid(at + 1)};
    }
    return std::nullopt;
}

// The first command of a shell's command line that runs a program, past a leading "cd DIR &&" (or ";").
std::optional<Command> shellCommand(const QList<ShellWord> &words, QString folder, int depth)
{
    qsizetype at = 0;
    while (at < words.size()) {
        if (words.at(at).isOperator) {
            if (words.at(at).text != QLatin1String("(") && words.at(at).text != QLatin1String(";"))
                return std::nullopt;
            ++at;
            continue;
        }
        QStringList simple;
        qsizetype end = at;
        while (end < words.size() && !words.at(end).isOperator)
            simple.append(words.at(end++).text);
        const QString next = end < words.size() ? words.at(end).text : QString();
        const bool cd = simple.first() == QLatin1String("cd");
        if (cd && (next == QLatin1String("&&") || next == QLatin1String(";"))) {
            QString target = QStringLiteral("~");
            for (qsizetype i = 1; i < simple.size(); ++i) {
                if (simple.at(i) == QLatin1String("--"))
                    continue;
                if (simple.at(i).startsWith(u'-') && simple.at(i).size() > 1)
                    continue;
                target = simple.at(i);
                break;
            }
            folder = changedFolder(target, folder);
            at = end + 1;
            continue;
        }
        return commandOf(simple, folder, depth);
    }
    return std::nullopt;
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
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
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QByteArray key = line.left(equals).trimmed();
        // Localized values ("Name[de]") are left out: the program shows the untranslated ones.
        if (key.isEmpty() || key.contains('['))
            continue;
        const QString name = FileName::decode(key);
        if (entry.m_values.contains(name))
            continue;
        QByteArray raw = line.mid(equals + 1);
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
    for (const QString &part : value(QStringLiteral("Categories")).split(u';')) {
        const QString category = part.trimmed();
        if (!category.isEmpty())
            list.append(category);
    }
    return list;
}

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
    if (quoted)
        return {};
    if (inArgument)
        arguments.append(current);
    return arguments;
}

QString DesktopEntry::program() const
{
    const std::optional<Command> command = commandOf(execArguments(), QString(), 0);
    if (!command)
        return QString();
    const QString first = fileNameOf(command->program);
    if (first == QLatin1String("flatpak")) {
        for (const QString &argument : command->arguments) {
            if (argument.startsWith(QLatin1String("--command=")))
                return fileNameOf(argument.mid(10));
        }
        return QString();
    }
    return first;
}

QString DesktopEntry::programPath() const
{
    const std::optional<Command> command = commandOf(execArguments(), QString(), 0);
    if (!command || fileNameOf(command->program) == QLatin1String("flatpak"))
        return QString();
    return command->program;
}

QString DesktopEntry::withHome(const QString &path, const QString &home)
{
    for (const char *prefix : {"~", "$HOME", "${HOME}"}) {
        const QLatin1String start(prefix);
        if (path == start || (path.startsWith(start) && path.at(start.size()) == u'/'))
            return home.isEmpty() ? QString() : QDir::cleanPath(home + path.mid(start.size()));
    }
    return path;
}

QStringList DesktopEntry::idsIn(const QString &applicationsFolder)
{
    QStringList ids;
    for (const Listed &listed : listIn(applicationsFolder))
        ids.append(listed.id);
    return ids;
}

QList<DesktopEntry::Listed> DesktopEntry::listIn(const QString &applicationsFolder)
{
    QList<Listed> listed;
    collectIds(applicationsFolder, QString(), 0, listed);
    return listed;
}
