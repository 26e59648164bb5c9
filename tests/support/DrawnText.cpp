/*
 * Captures drawn text by painting into a device whose engine keeps each text item with its
 * position and drops all other drawing. runs() paints a delegate or a widget into such a device
 * and returns the engine's list; lines() groups those runs by baseline into text lines. The engine
 * follows the painter's transform through state updates, so positions come out in device
 * coordinates.
 */
#include "DrawnText.h"

#include <QAbstractItemDelegate>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace {

class TextRecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating any of them, so text reaches
    // drawTextItem() as text items.
    TextRecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    { }

    QList<DrawnText::Run> runs;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }

    // Only the transform is kept; a painter moved for a child widget reports its new transform
    // here before that child draws.
    void updateState(const QPaintEngineState &state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
    }

    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        // p is in the painter's coordinates; the last transform maps it to the device, so a child
        // at (10, 20) drawing at (5, 12) records (15, 32).
        runs.append({item.text(), m_transform.map(p)});
    }

    // All other drawing is dropped.
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
    void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override { }
    void drawTiledPixmap(const QRectF &, const QPixmap &, const QPointF &) override { }
    void drawPath(const QPainterPath &) override { }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }
    void drawRects(const QRectF *, int) override { }
    void drawLines(const QLineF *, int) override { }
    void drawEllipse(const QRectF &) override { }
    void drawPoints(const QPointF *, int) override { }

private:
    QTransform m_transform;
};

class TextRecordingDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &m_engine; }
    QList<DrawnText::Run> runs() const { return m_engine.runs; }

protected:
    // A 4000 by 4000 pixel device at 96 DPI, large enough that nothing is clipped; 4000 / 96 ×
    // 25.4 ≈ 1058 mm keeps the physical size consistent.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 4000;
        case PdmWidthMM:
        case PdmHeightMM:
            return 1058;
        case PdmNumColors:
            return INT_MAX;
        case PdmDepth:
            return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // The scaled ratio is the scale factor times a ratio of 1.
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        // Every other metric is 0.
        return 0;
    }

private:
    // Mutable because paintEngine() is const but must hand out a non-const engine.
    mutable TextRecordingEngine m_engine;
};

} // namespace

namespace DrawnText {

QList<Run> runs(const QAbstractItemDelegate &delegate, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    TextRecordingDevice device;
    {
        // The painter ends with this block, so its drawing is finished before the runs are read.
        QPainter painter(&device);
        delegate.paint(&painter, option, index);
    }
    return device.runs();
}

QList<Run> runs(QWidget *widget)
{
    TextRecordingDevice device;
    // No offset and no clip region, children included; the window background is not asked for.
    widget->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
    return device.runs();
}

QStringList lines(const QList<Run> &runs)
{
    // Runs of one line may stand a pixel or two apart where a fallback font (an emoji's) centres
    // differently; two lines stand at least a small font's height apart.
    constexpr qreal SameLine = 4;
    // The stable sort keeps drawing order among runs at the same height.
    QList<Run> sorted = runs;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Run &a, const Run &b) { return a.baseline.y() < b.baseline.y(); });
    QList<QList<Run>> grouped;
    for (const Run &run : std::as_const(sorted)) {
        // A new line starts when a run lies more than 4 px below the current line's first run:
        // baselines at 20, 22 and 23 join, 40 starts another. Comparing with the first run keeps
        // small steps from chaining into one long line.
        if (grouped.isEmpty() || run.baseline.y() - grouped.last().first().baseline.y() > SameLine)
            grouped.append(QList<Run>());
        grouped.last().append(run);
    }
    QStringList result;
    for (QList<Run> &line : grouped) {
        // Left to right within a line, joined without a separator, so any space comes from the
        // runs' own text.
        std::stable_sort(line.begin(), line.end(),
                         [](const Run &a, const Run &b) { return a.baseline.x() < b.baseline.x(); });
        QString text;
        for (const Run &run : std::as_const(line))
            text += run.text;
        result.append(text);
    }
    return result;
}

} // namespace DrawnText
