/*
 * Paints a rounded inset box with a 1-pixel border. With an image set, the box fixes its size to
 * the scaled image and the image is clipped to the rounded shape. With no image, the shape is
 * filled with the theme background behind any children.
 */
#include "PreviewBox.h"

#include "foundation/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal Radius = 6;
}

PreviewBox::PreviewBox(QWidget *parent)
    : QWidget(parent)
{
}

void PreviewBox::setImage(const QImage &image, const QSize &maxSize)
{
    m_image = image;
    // Scaled to fit maxSize with the ratio kept, never below 1×1. A 4000×1000 image into 280×240
    // gives 280×70. A null image leaves the size invalid, and the fixed size is not touched.
    m_imageSize = image.isNull() ? QSize() : image.size().scaled(maxSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    if (m_imageSize.isValid())
        setFixedSize(m_imageSize);
    updateGeometry();
    update();
}

QSize PreviewBox::sizeHint() const
{
    return m_imageSize.isValid() ? m_imageSize : QWidget::sizeHint();
}

void PreviewBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Inset by half a pixel so the 1-pixel border falls on whole pixels.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, Radius, Radius);
    if (!m_image.isNull()) {
        painter.save();
        painter.setClipPath(shape);
        painter.drawImage(QRectF(rect()), m_image);
        painter.restore();
    } else {
        painter.fillPath(shape, Theme::background());
    }
    painter.setPen(QPen(Theme::border(), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

#include "moc_PreviewBox.cpp"
