#pragma once

// One tab of the App Manager's tab bar: the whole half of the bar is the button, its symbol and title
// centred, with room beside them for the count badge and the export button (children that take their
// own clicks). Checkable; the page keeps the two tabs in an exclusive group, so a click, Space or a
// screen reader's press or toggle on the other tab all switch to it. GUI thread.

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
    // Active: checked, tinted background and teal content.
    void setActive(bool active);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_symbolName;
    QLabel *m_symbol;
    QLabel *m_title;
    QHBoxLayout *m_row;
};
