#pragma once

// The sidebar card's capsule bar: used over total, blue to purple, red past 85 %.

#include <QWidget>

class UsageBar : public QWidget
{
    Q_OBJECT

public:
    explicit UsageBar(QWidget *parent = nullptr);

    void setUsage(qint64 used, qint64 total);
    // 0 when the total is 0: an unreadable volume gives an empty bar, never a NaN width.
    double fraction() const;
    bool isAlarm() const { return fraction() > 0.85; }
    static double fractionOf(qint64 used, qint64 total);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qint64 m_used = 0;
    qint64 m_total = 0;
};
