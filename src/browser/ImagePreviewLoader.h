#pragma once

// Decodes the preview panel's image on the blocking pool, never larger than the box it is asked to
// fit, and hands the result back on the GUI thread. Only the newest request publishes. Lives on the
// GUI thread; the decode itself holds nothing of it.

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

class ImagePreviewLoader : public QObject
{
    Q_OBJECT

public:
    explicit ImagePreviewLoader(QObject *parent = nullptr);

    // Starts decoding path to fit within bound (pixels); an earlier request's result is dropped.
    void load(const QString &path, const QSize &bound);
    // Drops the result of the request under way.
    void cancel();
    bool isLoading() const { return m_loading; }

    // The decode, on the caller's thread: the image fitted within bound with its aspect ratio kept and
    // never enlarged; a null image when path is not a regular file holding a decodable image.
    static QImage decode(const QString &path, const QSize &bound);

Q_SIGNALS:
    // A null image: the file holds no image that could be decoded.
    void loaded(const QString &path, const QImage &image);

private:
    quint64 m_generation = 0;
    bool m_loading = false;
};
