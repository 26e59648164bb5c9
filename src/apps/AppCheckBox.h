#pragma once

// The App Manager's square check box: filled blue with a check mark when ticked, an outlined dark square
// when not. Checkable for assistive tools; the owner sets the state from its record after each click.

#include <QAbstractButton>

class AppCheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    AppCheckBox(int side, bool small, const QString &accessibleName, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_side;
    bool m_small;
};
