#include "ImagePreviewLoader.h"

#include "platform/JobPools.h"
#include "platform/LocalFiles.h"
#include "platform/MainThread.h"

#include <QFile>
#include <QImageReader>

ImagePreviewLoader::ImagePreviewLoader(QObject *parent)
    : QObject(parent)
{
}

void ImagePreviewLoader::load(const QString &path, const QSize &bound)
{
    const quint64 generation = ++m_generation;
    m_loading = true;
    const QPointer<ImagePreviewLoader> self = MainThread::guard(this);
    JobPools::blocking().start([self, path, bound, generation] {
        const QImage image = decode(path, bound);
        MainThread::post(self, [path, image, generation](ImagePreviewLoader *loader) {
            if (generation != loader->m_generation)
                return;
            loader->m_loading = false;
            Q_EMIT loader->loaded(path, image);
        });
    });
}

void ImagePreviewLoader::cancel()
{
    ++m_generation;
    m_loading = false;
}

QImage ImagePreviewLoader::decode(const QString &path, const QSize &bound)
{
    if (bound.isEmpty())
        return {};
    // A FIFO or device named like an image would block the reader for good.
    QFile file;
    if (!LocalFiles::openRegularFile(path, file))
        return {};
    QImageReader reader(&file);
    reader.setAutoTransform(true);
    // Decoders that can (JPEG) decode straight to the small size; the others scale as they read, and
    // the reader's allocation limit refuses images too large to decode at all.
    const QSize full = reader.size();
    if (full.isValid() && (full.width() > bound.width() || full.height() > bound.height()))
        reader.setScaledSize(full.scaled(bound, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    QImage image = reader.read();
    // A rotated photo, or a format that ignores the scaled size, is fitted once more.
    if (!image.isNull() && (image.width() > bound.width() || image.height() > bound.height()))
        image = image.scaled(bound, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

#include "moc_ImagePreviewLoader.cpp"
