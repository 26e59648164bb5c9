#include "platform/ShellCommand.h"

#include "platform/FlatpakInstallation.h"
#include "platform/ProgramSearchPath.h"
#include "platform/UniqueStringList.h"

#include <QDir>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Shell commands inside shell commands are read this deep.
constexpr int MaxShellDepth = 4;
// Words of one command, env -S adding some: a real launcher has a few dozen.
constexpr qsizetype MaxCommandWords = 256;

QString fileNameOfWord(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// "NAME=value" as a shell takes it before a command, and env among its arguments: NAME a shell variable name.
bool isShellAssignment(const QString &word)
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

bool isShellProgram(const QString &name)
{
    static const QSet<QString> Shells{QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("dash"),
                                      QStringLiteral("zsh"), QStringLiteral("ksh"),  QStringLiteral("mksh")};
    return Shells.contains(name);
}

// The shell's own language: reserved words and the builtins a launcher uses. They name no program of anyone's.
bool isShellLanguage(const QString &word)
{
    static const QSet<QString> Words{
        QStringLiteral("!"),        QStringLiteral("{"),       QStringLiteral("}"),     QStringLiteral("["),
        QStringLiteral("]"),        QStringLiteral("[["),      QStringLiteral("]]"),    QStringLiteral("."),
        QStringLiteral(":"),        QStringLiteral("if"),      QStringLiteral("then"),  QStringLiteral("else"),
        QStringLiteral("elif"),     QStringLiteral("fi"),      QStringLiteral("for"),   QStringLiteral("in"),
        QStringLiteral("while"),    QStringLiteral("until"),   QStringLiteral("do"),    QStringLiteral("done"),
        QStringLiteral("case"),     QStringLiteral("esac"),    QStringLiteral("cd"),    QStringLiteral("exec"),
        QStringLiteral("export"),   QStringLiteral("unset"),   QStringLiteral("set"),   QStringLiteral("test"),
        QStringLiteral("true"),     QStringLiteral("false"),   QStringLiteral("eval"),  QStringLiteral("exit"),
        QStringLiteral("return"),   QStringLiteral("source"),  QStringLiteral("wait"),  QStringLiteral("trap"),
        QStringLiteral("readonly"), QStringLiteral("local"),   QStringLiteral("echo"),  QStringLiteral("printf"),
        QStringLiteral("read"),     QStringLiteral("command"), QStringLiteral("shift"), QStringLiteral("ulimit"),
        QStringLiteral("umask"),    QStringLiteral("function")};
    return Words.contains(word);
}

struct ShellWord
{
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

bool isHomePath(const QString &path)
{
    return ShellCommand::withHome(path, QStringLiteral("/")) != path;
}

// The folder a "cd TARGET" (or env's -C) leads to from folder; empty when nobody can tell ("cd -", a relative
// target from a folder not known).
QString changedFolder(const QString &target, const QString &folder)
{
    if (target == QLatin1String("-") || target.isEmpty())
        return QString();
    if (target.startsWith(u'/') || isHomePath(target))
        return QDir::cleanPath(target);
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + u'/' + target);
}

// env's own options: those that take the next word as their value.
bool isEnvValueOption(const QString &option)
{
    for (const char *name : {"-u", "--unset", "-C", "--chdir", "-S", "--split-string"}) {
        if (option == QLatin1String(name))
            return true;
    }
    return false;
}

// One "flatpak run [options] REF" among the words.
struct FlatpakRun
{
    qsizetype ref = -1; // the word naming the app
    QString id;
    QString program; // what --command= runs inside, when it says
};

QList<FlatpakRun> flatpakRuns(const QList<ShellCommand::Word> &words)
{
    QList<FlatpakRun> runs;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (fileNameOfWord(words.at(i).text) != QLatin1String("flatpak"))
            continue;
        FlatpakRun run;
        bool isRun = false;
        for (qsizetype j = i + 1; j < words.size() && words.at(j).command == words.at(i).command; ++j) {
            const QString &word = words.at(j).text;
            if (word.startsWith(QLatin1String("--command=")))
                run.program = fileNameOfWord(word.mid(10));
            if (word.startsWith(u'-'))
                continue;
            if (!isRun) {
                // flatpak's own options come before its command; anything but "run" runs no app.
                if (word != QLatin1String("run"))
                    break;
                isRun = true;
                continue;
            }
            // "ID", "ID//BRANCH", "ID/ARCH/BRANCH" or "app/ID/ARCH/BRANCH".
            const QString id = (word.startsWith(QLatin1String("app/")) ? word.mid(4) : word).section(u'/', 0, 0);
            if (FlatpakInstallation::isValidId(id)) {
                run.ref = j;
                run.id = id;
                runs.append(run);
            }
            break;
        }
    }
    return runs;
}

} // namespace

// Walks the words of a command line, command by command, into a ShellCommand's words.
class ShellCommandReader
{
public:
    QList<ShellCommand::Word> words;

    // One simple command's words in folder, a shell string among them read in place.
    void readCommand(QStringList command, QString folder, int depth)
    {
        const int index = m_commands++;
        for (qsizetype at = 0; at < command.size() && at < MaxCommandWords; ++at) {
            const QString word = command.at(at);
            const QString name = fileNameOfWord(word);
            add(word, folder, index);
            if (name == QLatin1String("env")) {
                at = readEnvOptions(command, at + 1, folder, index) - 1;
                continue;
            }
            if (!isShellProgram(name))
                continue;
            // "sh -c 'command'", "bash -lc 'command'": the command string is the first word after the options.
            bool hasCommand = false;
            qsizetype j = at + 1;
            while (j < command.size() && (command.at(j).startsWith(u'-') || command.at(j).startsWith(u'+'))) {
                const QString option = command.at(j);
                add(option, folder, index);
                if (option == QLatin1String("--") || option == QLatin1String("-")) {
                    ++j;
                    break;
                }
                if (!option.startsWith(QLatin1String("--")) && option.mid(1).contains(u'c'))
                    hasCommand = true;
                // "-o pipefail": the shell's own option, no word of anyone's.
                const bool named = option.size() == 2 && (option.at(1) == u'o' || option.at(1) == u'O');
                j += named ? 2 : 1;
            }
            at = j - 1;
            if (!hasCommand || j >= command.size())
                continue;
            // The string's own words take its place; one that cannot be read names nothing.
            if (depth < MaxShellDepth) {
                if (const std::optional<QList<ShellWord>> inner = shellWords(command.at(j)))
                    readList(*inner, folder, depth + 1);
            }
            at = j;
        }
    }

    // A shell's command list: each simple command read, a "cd" changing the folder of those after it.
    void readList(const QList<ShellWord> &tokens, QString folder, int depth)
    {
        qsizetype at = 0;
        while (at < tokens.size()) {
            if (tokens.at(at).isOperator) {
                ++at;
                continue;
            }
            QStringList simple;
            while (at < tokens.size() && !tokens.at(at).isOperator)
                simple.append(tokens.at(at++).text);
            // Assignments before the command are the shell's, not words of the program.
            qsizetype first = 0;
            while (first < simple.size() && isShellAssignment(simple.at(first)))
                ++first;
            if (first < simple.size() && simple.at(first) == QLatin1String("cd")) {
                QString target = QStringLiteral("~");
                for (qsizetype i = first + 1; i < simple.size(); ++i) {
                    if (simple.at(i) == QLatin1String("--")
                        || (simple.at(i).startsWith(u'-') && simple.at(i).size() > 1))
                        continue;
                    target = simple.at(i);
                    break;
                }
                folder = changedFolder(target, folder);
                continue;
            }
            readCommand(simple, folder, depth);
        }
    }

private:
    void add(const QString &text, const QString &folder, int command) { words.append({text, folder, command}); }

    // env's options, settings and split strings from at on; the index of the first word past them.
    qsizetype readEnvOptions(QStringList &command, qsizetype at, QString &folder, int index)
    {
        while (at < command.size() && command.size() < MaxCommandWords) {
            const QString option = command.at(at);
            if (option == QLatin1String("--")) {
                add(option, folder, index);
                return at + 1;
            }
            if (isShellAssignment(option)) {
                add(option, folder, index);
                ++at;
                continue;
            }
            if (!option.startsWith(u'-') || option.size() < 2)
                return at;
            const bool takesValue = isEnvValueOption(option);
            const QString value = takesValue && at + 1 < command.size() ? command.at(at + 1) : QString();
            QString split;
            bool splits = false;
            if (option == QLatin1String("-C") || option == QLatin1String("--chdir"))
                folder = changedFolder(value, folder);
            else if (option.startsWith(QLatin1String("--chdir=")))
                folder = changedFolder(option.mid(8), folder);
            else if (option == QLatin1String("-S") || option == QLatin1String("--split-string"))
                split = value, splits = true;
            else if (option.startsWith(QLatin1String("--split-string=")))
                split = option.mid(15), splits = true;
            else if (option.startsWith(QLatin1String("-S")))
                split = option.mid(2), splits = true;
            add(option, folder, index);
            if (splits) {
                // env -S "A=1 prog args": the string's words take its place.
                static const QRegularExpression blanks(QStringLiteral("[ \t]+"));
                const QStringList more = split.split(blanks, Qt::SkipEmptyParts);
                command = command.mid(0, at) + more + command.mid(at + (takesValue ? 2 : 1));
                continue;
            }
            at += takesValue ? 2 : 1;
        }
        return at;
    }

    int m_commands = 0;
};

ShellCommand ShellCommand::fromArguments(const QStringList &arguments, const QString &folder)
{
    ShellCommandReader reader;
    // An argument vector runs no shell of its own: its words are one command, whatever they look like.
    if (!arguments.isEmpty())
        reader.readCommand(arguments, folder.startsWith(u'/') ? QDir::cleanPath(folder) : QString(), 0);
    ShellCommand command;
    command.m_words = std::move(reader.words);
    return command;
}

std::optional<ShellCommand> ShellCommand::parse(const QString &line, const QString &folder)
{
    const std::optional<QList<ShellWord>> tokens = shellWords(line);
    if (!tokens)
        return std::nullopt;
    ShellCommandReader reader;
    reader.readList(*tokens, folder.startsWith(u'/') ? QDir::cleanPath(folder) : QString(), 0);
    ShellCommand command;
    command.m_words = std::move(reader.words);
    return command;
}

bool ShellCommand::isPlainWord(const QString &word)
{
    if (word.isEmpty() || word.startsWith(u'-') || word.startsWith(u'+') || word.startsWith(u'%')
        || word.startsWith(u'@') || isShellAssignment(word) || isShellLanguage(word)
        || word.contains(QLatin1String("://")))
        return false;
    // Only home may be expanded, at the start; anything else is known only when the shell runs.
    const QString expanded = withHome(word, QStringLiteral("/"));
    for (const QChar c : expanded) {
        if (c == u'$' || c == u'`' || c == u'*' || c == u'?' || c == u'[' || c == u'\n')
            return false;
    }
    return std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isLetter(); });
}

QStringList ShellCommand::names() const
{
    UniqueStringList names;
    const QList<FlatpakRun> runs = flatpakRuns(m_words);
    QSet<qsizetype> refs;
    for (const FlatpakRun &run : runs)
        refs.insert(run.ref);
    for (qsizetype i = 0; i < m_words.size(); ++i) {
        // The app a "flatpak run" names is an id, told by flatpakApps(), no name.
        if (!refs.contains(i) && isPlainWord(m_words.at(i).text))
            names.add(fileNameOfWord(m_words.at(i).text));
    }
    // "flatpak run --command=krita org.kde.krita" runs krita inside the sandbox.
    for (const FlatpakRun &run : runs)
        names.add(run.program);
    return names.list();
}

QStringList ShellCommand::paths(const QString &home, bool bareWords) const
{
    UniqueStringList paths;
    for (const Word &word : m_words) {
        if (!isPlainWord(word.text) || (!bareWords && !word.text.contains(u'/')))
            continue;
        QString path = withHome(word.text, home);
        // A home path without a home, or a relative one from a folder nobody knows, names nothing known.
        if (path.isEmpty() || (!path.startsWith(u'/') && word.folder.isEmpty()))
            continue;
        paths.add(QDir::cleanPath(path.startsWith(u'/') ? path : word.folder + u'/' + path));
    }
    return paths.list();
}

QStringList ShellCommand::programs(const ProgramSearchPath &search, const QString &home) const
{
    UniqueStringList programs(paths(home));
    for (const Word &word : m_words) {
        if (word.text.contains(u'/') || !isPlainWord(word.text))
            continue;
        programs.add(search.find(word.text));
    }
    return programs.list();
}

QStringList ShellCommand::flatpakApps() const
{
    UniqueStringList apps;
    for (const FlatpakRun &run : flatpakRuns(m_words))
        apps.add(run.id);
    return apps.list();
}

QString ShellCommand::withHome(const QString &path, const QString &home)
{
    for (const char *prefix : {"~", "$HOME", "${HOME}"}) {
        const QLatin1String start(prefix);
        if (path == start || (path.startsWith(start) && path.at(start.size()) == u'/'))
            return home.isEmpty() ? QString() : QDir::cleanPath(home + path.mid(start.size()));
    }
    return path;
}
