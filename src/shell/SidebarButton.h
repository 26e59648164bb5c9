#pragma once

// One page row of the sidebar: selection mark, symbol, title and, for Duplicates, a count badge.
// The whole row is the click target; Tab reaches it and Space presses it. The selected row is the
// checked one of the sidebar's auto-exclusive rows, so its state reaches screen readers.

#include "shell/SidebarItem.h"

#include <QAbstractButton>

class SidebarButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SidebarButton(SidebarItem item, QWidget *parent = nullptr);

    SidebarItem item() const { return m_item; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // Empty: no badge. spoken is what the badge means, said after the title ("Duplicates, 9 copies").
    QString badgeText() const { return m_badge; }
    void setBadgeText(const QString &text, const QString &spoken = {});

    static QString symbolName(SidebarItem item);

    QSize sizeHint() const override;

protected:
    // A click asks for the page; the sidebar then checks the row (setSelected).
    void nextCheckState() override {}
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SidebarItem m_item;
    bool m_hovered = false;
    QString m_badge;
};
