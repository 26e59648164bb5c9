#pragma once

// Linux file names are bytes, not text. These convert between the bytes and QString without loss:
// valid UTF-8 decodes as usual, and every byte that is not part of valid UTF-8 becomes one lone
// surrogate U+DC80..U+DCFF, which encode() turns back into that byte. Qt's own QFile::encodeName
// would replace such bytes, so a name like "caf\xe9" could never be opened again.
// Every path handed to a system call or a child process goes through encode().

#include <QByteArray>
#include <QString>
#include <QUrl>

class FileName
{
public:
    static QString decode(const QByteArray &bytes);
    static QString decode(const char *bytes, qsizetype length);
    static QByteArray encode(const QString &name);

    // A file URL carrying the path's exact bytes (QUrl::fromLocalFile would re-encode undecodable ones).
    static QUrl toFileUrl(const QString &path);

    // True when the text holds a byte that is not valid UTF-8 (shown to people as a replacement glyph).
    static bool hasUndecodableBytes(const QString &name);
};
