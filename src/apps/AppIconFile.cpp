#include "apps/AppIconFile.h"

#include "platform/LocalFiles.h"

#include <QBuffer>
#include <QImageReader>

QImage AppIconFile::load(const QString &path)
{
    // A FIFO or a huge file in its place must not hang or fill memory.
    const std::optional<QByteArray> data = LocalFiles::readRegularFilePrefix(path, MaxFileBytes + 1);
    if (!data || data->isEmpty() || data->size() > MaxFileBytes)
        return {};
    QByteArray bytes = *data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // Vector images report their natural size; they are drawn straight at the size wanted.
    if (size.isValid() && (size.width() > Side || size.height() > Side || reader.format() == "svg"))
        reader.setScaledSize(size.scaled(Side, Side, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && (image.width() > Side || image.height() > Side))
        image = image.scaled(Side, Side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}
