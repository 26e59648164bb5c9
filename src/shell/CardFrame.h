#pragma once

// A card of a sheet: rows stacked without spacing on the card colour, a divider line between every
// two rows, all inside a rounded rectangle with a 1-pixel border.

#include <QWidget>

class QVBoxLayout;

class CardFrame : public QWidget
{
    Q_OBJECT

public:
    explicit CardFrame(qreal cornerRadius = 8, QWidget *parent = nullptr);

    // Adds a divider first when the card already holds a row.
    void addRow(QWidget *row);
    int rowCount() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
    qreal m_radius;
    int m_rows = 0;
};
