#pragma once

// One page row of the sidebar: selection mark, symbol, title and, for Duplicates, a count badge.
// The whole row is the click target.

#include "shell/SidebarItem.h"

#include <QAbstractButton>

class SidebarButton : public QAbstractButton
{
    Q_OBJECT

public:
    explicit SidebarButton(SidebarItem item, QWidget *parent = nullptr);

    SidebarItem item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Empty: no badge.
    QString badgeText() const { return m_badge; }
    void setBadgeText(const QString &text);

    static QString symbolName(SidebarItem item);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SidebarItem m_item;
    bool m_selected = false;
    bool m_hovered = false;
    QString m_badge;
};
