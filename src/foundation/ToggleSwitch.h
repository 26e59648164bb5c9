#pragma once

// A small on/off switch (a rounded track with a sliding knob), checkable like a check box. Space, a
// click and the accessible press or toggle action all flip it; every change of state, whatever
// caused it, emits toggled(bool), so owners store on toggled. GUI thread.

#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton
{
    Q_OBJECT

public:
    explicit ToggleSwitch(const QString &accessibleName, QWidget *parent = nullptr);

    // The track's colour while on; blue unless set.
    void setTint(const QColor &tint);

    QSize sizeHint() const override { return {26, 15}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_tint;
};
