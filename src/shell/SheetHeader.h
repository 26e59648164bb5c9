#pragma once

// The fixed bar at the top of a sheet: symbol and title on the left, the sheet's buttons on the
// right, on the card colour with a 1-pixel line along its bottom edge.

#include <QWidget>

class QHBoxLayout;
class QLabel;

class SheetHeader : public QWidget
{
    Q_OBJECT

public:
    SheetHeader(const QString &symbol, int symbolSize, const QString &title, const QFont &titleFont,
                const QMargins &padding, int spacing, QWidget *parent = nullptr);

    // Appended at the right end, after the flexible space.
    void addTrailing(QWidget *widget);
    QLabel *titleLabel() const { return m_title; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QHBoxLayout *m_row;
    QLabel *m_title;
};
