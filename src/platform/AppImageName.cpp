#include "platform/AppImageName.h"

#include <QList>

#include <algorithm>

namespace {

// Words of a release's file name that say which system and processor it is built for, never what it is.
// "x86_64" and "x86-64" are two pieces "x86" and "64" once split at "-" and "_".
bool isPlatformWord(QStringView word)
{
    static const char *const Words[] = {"linux", "linux64", "linux32", "x86",   "x64",    "x86_64",  "amd64",
                                        "arm64", "aarch64", "armhf",   "armel", "armv7l", "armv7",   "armv6l",
                                        "i386",  "i486",    "i586",    "i686",  "ia32",   "ppc64le", "riscv64"};
    for (const char *known : Words) {
        if (word.compare(QLatin1String(known), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A piece that starts a version: a digit, or "v" and a digit.
bool isVersionStart(QStringView piece)
{
    return (!piece.isEmpty() && isDigit(piece.front()))
        || (piece.size() > 1 && (piece.front() == u'v' || piece.front() == u'V') && isDigit(piece.at(1)));
}

struct Piece {
    qsizetype start = 0; // where its leading separator is, or 0 for the first piece
    qsizetype from = 0; // its first character
    qsizetype to = 0; // past its last character
    bool platform = false;
};

} // namespace

bool AppImageName::isAppImage(const QString &fileName)
{
    for (const char *extension : {".AppImage", ".appimage"}) {
        if (fileName.endsWith(QLatin1String(extension)) && fileName.size() > qsizetype(qstrlen(extension)))
            return true;
    }
    return false;
}

AppImageName::Parts AppImageName::parse(const QString &fileName)
{
    QString stem = fileName;
    if (isAppImage(fileName))
        stem.chop(int(qstrlen(".AppImage")));
    // "Tool.x86_64": a processor after a dot ends the name too (dots otherwise belong to versions).
    const qsizetype dot = stem.lastIndexOf(u'.');
    if (dot > 0) {
        const QString tail = stem.mid(dot + 1);
        if (isPlatformWord(tail) || isPlatformWord(QString(tail).replace(u'-', u'_')))
            stem.truncate(dot);
    }

    // The pieces between "-" and "_"; empty ones (a doubled separator) are none.
    QList<Piece> pieces;
    qsizetype separator = -1;
    for (qsizetype i = 0; i <= stem.size(); ++i) {
        if (i < stem.size() && stem.at(i) != u'-' && stem.at(i) != u'_')
            continue;
        const qsizetype from = separator + 1;
        if (i > from || pieces.isEmpty())
            pieces.append({std::max<qsizetype>(separator, 0), from, i, false});
        separator = i;
    }
    for (qsizetype p = 0; p < pieces.size(); ++p) {
        Piece &piece = pieces[p];
        const QStringView word = QStringView(stem).sliced(piece.from, piece.to - piece.from);
        if (isPlatformWord(word)) {
            piece.platform = true;
            // "x86" "64" (x86-64, x86_64): the pair is one word.
            if (word.compare(QLatin1String("x86"), Qt::CaseInsensitive) == 0 && p + 1 < pieces.size()
                && QStringView(stem).sliced(pieces.at(p + 1).from, pieces.at(p + 1).to - pieces.at(p + 1).from)
                    == QLatin1String("64"))
                pieces[p + 1].platform = true;
        }
    }

    // The first piece is always the name's ("3D-Viewer"); the name ends at the first version or platform word,
    // and the version is what follows from its first piece on, without the platform words.
    qsizetype nameEnd = 1;
    while (nameEnd < pieces.size() && !pieces.at(nameEnd).platform
           && !isVersionStart(QStringView(stem).sliced(pieces.at(nameEnd).from)))
        ++nameEnd;
    Parts parts;
    parts.name = stem.left(pieces.at(nameEnd - 1).to);
    if (parts.name.isEmpty())
        return {stem, QString()};
    qsizetype versionStart = nameEnd;
    while (versionStart < pieces.size() && !isVersionStart(QStringView(stem).sliced(pieces.at(versionStart).from)))
        ++versionStart;
    for (qsizetype p = versionStart; p < pieces.size(); ++p) {
        const Piece &piece = pieces.at(p);
        if (piece.platform)
            continue;
        // The version's own separators stay ("2.0-beta1"); the first piece's leading one goes.
        const qsizetype from = parts.version.isEmpty() ? piece.from : piece.start;
        parts.version += stem.mid(from, piece.to - from);
    }
    return parts;
}
