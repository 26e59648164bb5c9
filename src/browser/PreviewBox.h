#pragma once

// A rounded box of the preview panel: the inset background with a 1-point border, around its child
// widgets or around an image scaled into it. GUI thread.

#include <QImage>
#include <QWidget>

class PreviewBox : public QWidget
{
    Q_OBJECT

public:
    explicit PreviewBox(QWidget *parent = nullptr);

    // The image fills the box, which takes the image's aspect ratio within maxSize.
    void setImage(const QImage &image, const QSize &maxSize);
    QImage image() const { return m_image; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
    QSize m_imageSize;
};
