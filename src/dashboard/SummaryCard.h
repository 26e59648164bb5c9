#pragma once

// One of the Dashboard's four summary cards: an icon tile in the accent colour, a large value, a title
// and a one-line subtitle, on the card look. The whole card is one button. Painted in one pass. GUI thread.

#include <QAbstractButton>
#include <QColor>

class SummaryCard : public QAbstractButton
{
    Q_OBJECT

public:
    SummaryCard(const QString &icon, const QString &title, const QColor &accent, QWidget *parent = nullptr);

    void setValues(const QString &value, const QString &subtitle, const QColor &subtitleColor);
    QString value() const { return m_value; }
    QString title() const { return m_title; }
    QString subtitle() const { return m_subtitle; }
    QColor subtitleColor() const { return m_subtitleColor; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_icon;
    QString m_title;
    QColor m_accent;
    QString m_value;
    QString m_subtitle;
    QColor m_subtitleColor;
};
