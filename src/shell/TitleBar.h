#pragma once

// The strip above every page: the search pill at its right end, and Ctrl+K, both opening Search.

#include <QWidget>

class SearchPill;

class TitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBar(QWidget *parent = nullptr);

    SearchPill *searchPill() const { return m_pill; }

Q_SIGNALS:
    void searchRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SearchPill *m_pill;
};
