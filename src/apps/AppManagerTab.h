#pragma once

// One tab of the App Manager's tab bar: the whole half of the bar is the button, its symbol and title
// centred, with room beside them for the count badge and the export button (children that take their
// own clicks). Checkable and auto-exclusive with its sibling, so a click, Space, an arrow key or a screen
// reader's press on the other tab switches to it. Only the active tab is a Tab stop, as in a tab list;
// screen readers meet it as a page tab that says whether it is selected. GUI thread.

#include <QAbstractButton>

class QHBoxLayout;
class QLabel;

class AppManagerTab : public QAbstractButton
{
    Q_OBJECT

public:
    AppManagerTab(const QString &title, const QString &symbol, QWidget *parent = nullptr);

    // Where the page adds the badge and the export button, after the title.
    QHBoxLayout *row() const { return m_row; }
    // Active: checked, selected for screen readers, the Tab stop, tinted background and teal content.
    void setActive(bool active);
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    QLabel *m_symbol;
    QLabel *m_title;
    QHBoxLayout *m_row;
    bool m_active = false;
};
