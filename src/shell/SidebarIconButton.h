#pragma once

// A 28 × 28 symbol button of the sidebar footer, framed like a small card. Tab reaches it; Space
// presses it.

#include <QAbstractButton>

class SidebarIconButton : public QAbstractButton
{
    Q_OBJECT

public:
    SidebarIconButton(const QString &symbol, const QString &accessibleName, const QString &toolTip,
                      QWidget *parent = nullptr);

    QString symbol() const { return m_symbol; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbol;
};
