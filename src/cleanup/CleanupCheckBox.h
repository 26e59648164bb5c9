#pragma once

// The square check box of a cleanup card: a rounded box, filled amber with a white check mark while
// checked, drawn at 40 % opacity while disabled (a category locked for review). Checkable, so screen
// readers read its state; the owner sets the state from the model and handles clicked(). GUI thread.

#include <QAbstractButton>

class CleanupCheckBox : public QAbstractButton
{
    Q_OBJECT

public:
    explicit CleanupCheckBox(int side, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    // The owner decides the state from the model: a click only reports itself.
    void nextCheckState() override {}

private:
    int m_side;
};
