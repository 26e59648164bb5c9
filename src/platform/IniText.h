#pragma once

// The text of a settings file as QSettings reads its INI form, line by line: which lines are settings, which key
// each line sets, and the text with some keys changed and every other byte as it was (a hand edit, a comment, a key
// whose name or value is not valid UTF-8). Keeps no state; any thread.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class IniText
{
public:
    // The first line (counted from 1) that is none of a "[group]" (whatever follows it on its line), a "key=value",
    // a ";" or "#" comment or blank: writing the file back would lose it. Lines are taken as QSettings takes them: a
    // value continued with a backslash, or quoted, past a line break is one line. 0 when every line is one of those.
    static qsizetype firstForeignLine(const QByteArray &text);

    // The values the text holds, by key, exactly as QSettings reads them from a file holding it (a text, a byte
    // array, a list, what "@Variant(…)" and its kin stand for); read from the text alone, no file is opened. A streamed
    // value that cannot be read bounded (StreamedVariant) reads as no value.
    static QVariantMap values(const QByteArray &text);
    struct Read
    {
        QVariantMap values;
        // Why each value that reads as none could not be read bounded, by key.
        QMap<QString, QString> unreadable;
        // writtenValues() of the same text.
        QMap<QString, QString> written;
    };
    static Read read(const QByteArray &text);
    // Each key values() names, with its value's text as its line writes it: escapes, quotes and a line carried on
    // undone, but not yet taken for what "@…" stands for, so a value that equals nothing (NaN) is still the same
    // text. Two texts hold the same values where these are the same.
    static QMap<QString, QString> writtenValues(const QByteArray &text);

    // The line of each key the text sets, as QSettings names keys ("group/key", a key of [General] alone), the
    // last one where a key is set twice, without its line break; with the header of the key's group in headers.
    static QMap<QString, QByteArray> keyLines(const QByteArray &text, QMap<QString, QByteArray> *headers = nullptr);

    // text with the keys of lines set to those lines (each a key line as keyLines() gives it, in a group whose
    // header headers give, written in QSettings' order where the key is new) and the keys of removed gone, with
    // every key below them. A key the text sets keeps its own spelling (a key of [General] holding a slash, escapes)
    // and takes the new value; a new line never joins a line left open at the end (a backslash, a quote). Every
    // other byte stays as it was.
    static QByteArray edited(const QByteArray &text, const QMap<QString, QByteArray> &lines,
                             const QMap<QString, QByteArray> &headers, const QStringList &removed);
};
