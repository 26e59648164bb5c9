#pragma once

// One line of text that gives up its middle (or end) with "…" when it is too wide, so a long path
// keeps its beginning and end. The full text stays readable through text() and the tooltip. GUI thread.

#include <QColor>
#include <QWidget>

class ElidedLabel : public QWidget
{
    Q_OBJECT

public:
    ElidedLabel(const QFont &font, const QColor &color, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    void setColor(const QColor &color);
    void setElideMode(Qt::TextElideMode mode);
    void setAlignment(Qt::Alignment alignment);
    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    Qt::TextElideMode m_mode = Qt::ElideMiddle;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
};
