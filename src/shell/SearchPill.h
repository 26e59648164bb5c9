#pragma once

// The title bar's search field look-alike: one button whose whole rectangle opens Search. Tab
// reaches it; Space presses it.

#include <QAbstractButton>

class SearchPill : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SearchPill(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};
