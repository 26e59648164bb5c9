#include "LinuxSystemInfo.h"

#include <QFile>

namespace {

// Firmware and device-tree files are a few bytes; anything longer is not a model name.
constexpr qint64 MaxModelBytes = 4096;
constexpr qint64 MaxOsReleaseBytes = 64 * 1024;

// One os-release value as the shell would read it: in double quotes a backslash escapes only
// $ " \ and `, in single quotes nothing, unquoted any character.
QString unquote(QStringView raw)
{
    QString text;
    QChar quote;
    qsizetype i = 0;
    if (raw.startsWith(u'"') || raw.startsWith(u'\'')) {
        quote = raw.front();
        i = 1;
    }
    for (; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (!quote.isNull() && c == quote)
            break;
        if (c == u'\\' && quote != u'\'' && i + 1 < raw.size()) {
            const QChar next = raw.at(i + 1);
            if (quote.isNull() || QStringView(u"$\"\\`").contains(next)) {
                text.append(next);
                ++i;
                continue;
            }
        }
        text.append(c);
    }
    return text;
}

QHash<QString, QString> parseOsRelease(const QString &content)
{
    QHash<QString, QString> fields;
    const QStringList lines = content.split(u'\n');
    for (const QString &rawLine : lines) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        // Later assignments win, as when the shell sources the file.
        fields.insert(line.left(equals).trimmed(), unquote(QStringView(line).mid(equals + 1)));
    }
    return fields;
}

} // namespace

LinuxSystemInfo::LinuxSystemInfo()
    : LinuxSystemInfo({QStringLiteral("/sys/class/dmi/id/product_name"),
                       QStringLiteral("/proc/device-tree/model")},
                      {QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")})
{
}

LinuxSystemInfo::LinuxSystemInfo(const QStringList &modelFiles, const QStringList &osReleaseFiles)
    : m_modelFiles(modelFiles)
    , m_osReleaseFiles(osReleaseFiles)
{
}

QString LinuxSystemInfo::machineModel() const
{
    for (const QString &path : m_modelFiles) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString model = QString::fromUtf8(file.read(MaxModelBytes));
        // Device-tree strings end in NUL; firmware strings in a newline.
        const qsizetype nul = model.indexOf(QChar(0));
        if (nul >= 0)
            model.truncate(nul);
        model = model.trimmed();
        if (!model.isEmpty())
            return model;
    }
    return {};
}

QString LinuxSystemInfo::osName() const
{
    return readOsRelease().value(QStringLiteral("NAME"));
}

QString LinuxSystemInfo::osVersion() const
{
    const QHash<QString, QString> fields = readOsRelease();
    const QString versionId = fields.value(QStringLiteral("VERSION_ID"));
    if (!versionId.isEmpty())
        return versionId;
    return fields.value(QStringLiteral("VERSION"));
}

QHash<QString, QString> LinuxSystemInfo::readOsRelease() const
{
    for (const QString &path : m_osReleaseFiles) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            return parseOsRelease(QString::fromUtf8(file.read(MaxOsReleaseBytes)));
    }
    return {};
}
