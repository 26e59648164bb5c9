#include "apps/AppBundle.h"

#include "platform/FileStatus.h"
#include "platform/LocalFiles.h"
#include "platform/PropertyListReader.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr qint64 MaxIconBytes = qint64(16) << 20;

} // namespace

std::optional<AppBundle> AppBundle::open(const QString &path)
{
    if (!FileStatus::ofTarget(path).isDirectory())
        return std::nullopt;
    AppBundle bundle;
    bundle.m_path = path;
    if (std::optional<QHash<QString, QString>> values =
            PropertyListReader::readStrings(path + QLatin1String("/Contents/Info.plist")))
        bundle.m_values = std::move(*values);
    return bundle;
}

QString AppBundle::fileBaseName() const
{
    const QString name = m_path.mid(m_path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

QString AppBundle::displayName() const
{
    if (const std::optional<QString> name = value(QStringLiteral("CFBundleName")))
        return *name;
    if (const std::optional<QString> name = value(QStringLiteral("CFBundleDisplayName")))
        return *name;
    return fileBaseName();
}

std::optional<QString> AppBundle::value(const QString &key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend())
        return std::nullopt;
    return found.value();
}

QImage AppBundle::loadIcon() const
{
    QString file = value(QStringLiteral("CFBundleIconFile")).value_or(QString());
    if (file.isEmpty() || file.contains(u'/') || file == QLatin1String("..") || file == QLatin1String("."))
        return {};
    if (!file.contains(u'.'))
        file += QLatin1String(".icns");
    // Read as a regular file with a bound: a FIFO or a huge file in its place must not hang or fill memory.
    const std::optional<QByteArray> data =
        LocalFiles::readRegularFilePrefix(m_path + QLatin1String("/Contents/Resources/") + file, MaxIconBytes + 1);
    if (!data || data->isEmpty() || data->size() > MaxIconBytes)
        return {};
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > IconSide || size.height() > IconSide))
        reader.setScaledSize(size.scaled(IconSide, IconSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > IconSide || image.height() > IconSide))
        image = image.scaled(IconSide, IconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
