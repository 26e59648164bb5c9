#pragma once

// One tile of the About window: a symbol above a short label on a rounded card that lights up while
// the pointer is over it. Stretches to the width it is given.

#include <QAbstractButton>

class AboutButton : public QAbstractButton
{
    Q_OBJECT

public:
    AboutButton(const QString &icon, const QString &label, QWidget *parent = nullptr);

    QString icon() const { return m_icon; }
    bool isHovering() const { return m_hovering; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QString m_icon;
    bool m_hovering = false;
};
