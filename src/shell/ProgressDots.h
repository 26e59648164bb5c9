#pragma once

// A row of small round dots, one per page, the current one in the accent colour.

#include <QWidget>

class ProgressDots : public QWidget
{
    Q_OBJECT

public:
    explicit ProgressDots(int count, QWidget *parent = nullptr);

    int count() const { return m_count; }
    int current() const { return m_current; }
    void setCurrent(int index);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_current = 0;
};
