#pragma once

// A command as a POSIX shell would read it, without running or expanding anything: its words split and
// unquoted, its lists ("&&", "||", ";", "|", "&") taken apart, the command strings of "sh -c" and of env's -S
// read in place, and the folder each word's command runs in as a "cd", env's -C or the caller said. Which word
// is the program is not guessed: every word that can name a file is a candidate, and every plain word a name.
// A plain value; safe from any thread.

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class ProgramSearchPath;

class ShellCommand
{
public:
    struct Word
    {
        QString text; // quotes and escapes undone, expansions as written
        QString folder; // the folder its command runs in, absolute; empty when nobody can tell
        int command = 0; // the simple command it belongs to, counted from 0 in reading order
    };

    // An argument vector, such as a desktop entry's Exec with its own quoting undone, run in folder (the
    // entry's Path=) when one is given.
    static ShellCommand fromArguments(const QStringList &arguments, const QString &folder = QString());
    // A command line as "sh -c" takes it; nothing when a quote is not closed.
    static std::optional<ShellCommand> parse(const QString &line, const QString &folder = QString());

    const QList<Word> &words() const { return m_words; }

    // A word that can name a program or a file: no option ("-x", "--x=y"), no "NAME=value" assignment, no field
    // code of a desktop entry ("%U", "@@u"), no URL, no expansion or pattern besides a leading "~" or "$HOME", at
    // least one letter, and no word of the shell's own language ("cd", "exec", "export", "test", "if", ...).
    static bool isPlainWord(const QString &word);
    // The names the command goes by: the file name of each plain word (but the app a "flatpak run" names, an id)
    // and the program a "flatpak run --command=" names, each once, in order.
    QStringList names() const;
    // The files the words may name, cleaned, each once: each plain word that is an absolute path (a leading "~"
    // or "$HOME" put as home), and each other plain word taken in its command's folder when that is known; without
    // bareWords only the words written as paths (with a "/"). Nothing is looked at.
    QStringList paths(const QString &home, bool bareWords = true) const;
    // Every file the command may run: paths() and each plain word without a "/" that search finds.
    QStringList programs(const ProgramSearchPath &search, const QString &home) const;
    // The Flatpak app ids each "flatpak run [options] REF" runs, each once.
    QStringList flatpakApps() const;

    // path with a leading "~", "$HOME" or "${HOME}" put as home; path unchanged without one, empty when home is.
    static QString withHome(const QString &path, const QString &home);

private:
    friend class ShellCommandReader;

    QList<Word> m_words;
};
