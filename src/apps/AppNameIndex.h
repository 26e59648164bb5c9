#pragma once

// The installed apps' names prepared for the resemblance of a leftover: each name as its words (compared whole,
// never as pieces of a longer word) and its words joined ("tiny rdm" and "tinyrdm"), looked up by word. A name is
// also read with its words split where a capital letter or a digit begins one ("FlClash" is "fl" + "clash"), so a
// leftover named after a word of it relates too. Words that say nothing of which app a name is (desktop, app,
// client, linux, gnome, ...) never make two names alike. Names are compared without case. Built once per scan or
// per removal and read by one thread at a time.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

class AppNameIndex
{
public:
    // Names as the apps give them, their case kept: it tells where their words begin.
    explicit AppNameIndex(const QSet<QString> &names = {});

    // The lower-cased words of a name or id: the runs of letters and digits.
    static QStringList words(const QString &text);
    // The same, each run also split where a capital letter follows a small one or begins a word after capitals
    // ("KDEConnect" is "kde" + "connect"), or where a digit follows a letter ("Qt6" is "qt" + "6"). A run stays
    // whole when it is a generic word as it stands ("GitHub") or would fall into generic words alone ("WebApp").
    static QStringList caseWords(const QString &text);
    // A word that names no app in particular: a kind of program, a platform or toolkit, a shared namespace, a
    // release channel, or a command that runs other programs. A number is one too.
    static bool isGenericWord(const QString &word);
    // Whether every word of words is generic (true for none).
    static bool allGeneric(const QStringList &words);

    // Whether text is an installed name other than except's (lower-cased names), as it stands or with its words
    // joined; a name of generic words alone is none.
    bool isName(const QString &text, const QSet<QString> &except = {}) const;
    // Whether some installed name other than except's holds text's words in a row, or text holds the name's, or the
    // one's words joined are a word of the other: "notes" and "notes pro", "tiny rdm" and "tinyrdm app", "clash"
    // and "FlClash", never "darktable" and "ark". The words held must not all be generic. Either side is read both
    // ways: by its runs and by its case words.
    bool relatesByWords(const QString &text, const QSet<QString> &except = {}) const;
    // Whether text holds, anywhere, an installed name other than except's that is a program's hyphenated name of
    // six characters or more ("usebruno-tauri" holds "bruno-tauri").
    bool holdsHyphenatedName(const QString &text, const QSet<QString> &except = {}) const;

private:
    struct Name
    {
        QString text; // lower-cased
        QStringList words;
        QString joined;
    };
    void add(const QString &text, const QStringList &words);
    bool isOther(int index, const QSet<QString> &except) const;
    bool relatesByWords(const QStringList &own, const QSet<QString> &except) const;

    QList<Name> m_names;
    QHash<QString, QList<int>> m_byForm; // a name and its joined words → names
    QHash<QString, QList<int>> m_byWord; // each word → names holding it
    QList<int> m_hyphenated;
};
