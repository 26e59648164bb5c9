#pragma once

// A Dashboard card: the card colour inside a rounded rectangle with a 1-pixel border, painted by the
// card itself so a change inside it repaints only what changed. Children are laid out with the given
// padding and not clipped, so they keep clear of the corners by that padding.

#include <QWidget>

class QVBoxLayout;

class DashboardCard : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal CornerRadius = 10;

    DashboardCard(int padding, int spacing, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_column;
};
