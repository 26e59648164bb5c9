#include "platform/AppImageName.h"

#include <QRegularExpression>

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
    static const QRegularExpression architecture(
        QStringLiteral("[-_.](x86[-_]64|amd64|x64|aarch64|arm64|armhf|armv7l|i[3-6]86|x86)$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = architecture.match(stem);
    if (match.hasMatch() && match.capturedStart() > 0)
        stem.truncate(match.capturedStart());

    const auto isDigit = [&stem](qsizetype at) { return at < stem.size() && stem.at(at) >= u'0' && stem.at(at) <= u'9'; };
    // The first piece is always part of the name, whatever it starts with ("3D-Viewer").
    for (qsizetype i = 1; i < stem.size() - 1; ++i) {
        const QChar c = stem.at(i);
        if (c != u'-' && c != u'_')
            continue;
        const QChar next = stem.at(i + 1);
        if (isDigit(i + 1) || ((next == u'v' || next == u'V') && isDigit(i + 2)))
            return {stem.left(i), stem.mid(i + 1)};
    }
    return {stem, QString()};
}
