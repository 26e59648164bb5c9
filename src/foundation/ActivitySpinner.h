#pragma once

// A small indeterminate spinner: a turning arc, animated only while visible. Inside a disabled control
// it is drawn at the control's disabled opacity.

#include <QTimer>
#include <QWidget>

class QPainter;

class ActivitySpinner : public QWidget
{
    Q_OBJECT

public:
    explicit ActivitySpinner(int side, const QColor &color, QWidget *parent = nullptr);

    static constexpr int FrameMs = 50;
    static constexpr int StepDegrees = 30;
    // The arc at angle (degrees), for controls that draw the spinner themselves.
    static void paintArc(QPainter &painter, const QRectF &rect, const QColor &color, int angle);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor m_color;
    QTimer m_timer;
    int m_angle = 0;
};
